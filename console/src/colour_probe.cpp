#include "console/colour_probe.h"

#include <charconv>
#include <string>
#include <variant>
#include <vector>

#include "console/escapes.h"

namespace console {

namespace {

// A longer answer, its framing included, is none of ours.
constexpr std::size_t MAX_ANSWER = 260;
// An answer not complete within so many bytes is none.
constexpr std::size_t MAX_PENDING = 4096;

// The direct colour 1, 2, 3 is set, read back and reset.
constexpr auto QUERY = esc::join(esc::SGR_DIRECT_PROBE, esc::DECRQSS_SGR, esc::SGR0,
                                 esc::XTGETTCAP_RGB, esc::XTGETTCAP_TC, esc::XTGETTCAP_COLORS);

// SGR parameters that hold the foreground 1, 2, 3 as a direct colour:
// 38;2;1;2;3, 38:2:1:2:3 or 38:2::1:2:3 (with an empty colour space).
bool holds_direct_probe(std::string_view params) {
    const std::vector<std::string_view> p = reply::fields(params, ";:");
    for (std::size_t i = 0; i + 4 < p.size(); ++i) {
        if (p[i] != "38" || p[i + 1] != "2") continue;
        std::size_t at = i + 2;
        if (p.size() > at + 3 && p[at].empty()) ++at;
        if (at + 2 < p.size() && p[at] == "1" && p[at + 1] == "2" && p[at + 2] == "3") return true;
    }
    return false;
}

}  // namespace

std::string_view ColourProbe::query() {
    return QUERY;
}

void ColourProbe::feed(std::string_view bytes) {
    for (char b : bytes) {
        if (pending_.empty() && b != '\x1b') continue;  // keys typed meanwhile
        pending_ += b;
        read_pending();
    }
}

// What is in hand from its ESC is an answer, taken whole; or the start of
// one, waited for; or no answer, whose ESC is dropped and the rest read
// again from the next ESC.
void ColourProbe::read_pending() {
    while (!pending_.empty()) {
        std::size_t length = 1;
        reply::Reply r;
        const reply::Verdict v = reply::recognise(pending_, length, r);
        if (v == reply::Verdict::not_yet && pending_.size() < MAX_PENDING) return;
        if (v == reply::Verdict::yes) {
            take(r, length);
        } else {
            length = 1;
        }
        const std::size_t next = pending_.find('\x1b', length);
        pending_.erase(0, next == std::string::npos ? pending_.size() : next);
    }
}

// DECRQSS gives the SGR parameters in force; XTGETTCAP the names it knows,
// "colors" (or its short form "Co") with the palette's size.
void ColourProbe::take(const reply::Reply& r, std::size_t length) {
    if (std::holds_alternative<reply::DeviceAttributes>(r)) {
        done_ = true;
        return;
    }
    if (length >= MAX_ANSWER) return;
    if (const auto* status = std::get_if<reply::StatusString>(&r)) {
        const std::string_view s = status->setting;
        if (status->valid && s.ends_with('m') && holds_direct_probe(s.substr(0, s.size() - 1)))
            direct_ = true;
        return;
    }
    const auto* caps = std::get_if<reply::Capabilities>(&r);
    if (caps == nullptr || !caps->known) return;
    for (const reply::Capabilities::Entry& e : caps->entries) {
        if (e.name == "RGB" || e.name == "Tc") direct_ = true;
        if ((e.name == "colors" || e.name == "Co") && e.value) {
            const std::string& value = *e.value;
            int n = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec == std::errc{} && end == value.data() + value.size() && n > 0) palette_ = n;
        }
    }
}

// The first source that settles it wins. Both pointers may be null, and a palette below 256, such
// as 88, falls through to 16 colours.
Colours choose_colours(Colours asked, const char* colorterm, int term_palette,
                       const ColourProbe* answers) {
    if (asked != Colours::automatic) return asked;
    if (colorterm != nullptr) {
        const std::string_view c(colorterm);
        if (c == "truecolor" || c == "24bit") return Colours::truecolor;
    }
    if (answers != nullptr && answers->direct()) return Colours::truecolor;
    if (answers != nullptr && answers->palette() >= 256) return Colours::palette256;
    if (term_palette >= 256) return Colours::palette256;
    return Colours::ansi16;
}

}  // namespace console
