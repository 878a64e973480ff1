#include "console/colour_probe.h"

#include <charconv>
#include <vector>

#include "console/escapes.h"

namespace console {

namespace {

// A longer answer is none of ours: it is read to its end and dropped.
constexpr std::size_t MAX_ANSWER = 256;

// The direct colour 1, 2, 3 (a value no program sets by chance) is set,
// read back and reset.
constexpr auto QUERY = esc::join("\x1b[38;2;1;2;3m", esc::DECRQSS_SGR, esc::SGR0,
                                 esc::XTGETTCAP_RGB, esc::XTGETTCAP_TC, esc::XTGETTCAP_COLORS);

std::string from_hex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        unsigned v = 0;
        const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
        if (ec != std::errc{} || end != hex.data() + i + 2) return {};
        out += static_cast<char>(v);
    }
    return out;
}

std::vector<std::string_view> split(std::string_view s, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || separators.find(s[i]) != std::string_view::npos) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// SGR parameters that hold the foreground 1, 2, 3 as a direct colour:
// 38;2;1;2;3, 38:2:1:2:3 or 38:2::1:2:3 (with an empty colour space).
bool holds_direct_probe(std::string_view params) {
    const std::vector<std::string_view> p = split(params, ";:");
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
    for (char b : bytes) byte(b);
}

void ColourProbe::byte(char b) {
    switch (state_) {
        case State::ground:
            if (b == '\x1b') state_ = State::esc;
            return;
        case State::esc:
            seq_.clear();
            state_ = b == '[' ? State::csi : b == 'P' ? State::dcs : State::ground;
            if (b == '\x1b') state_ = State::esc;
            return;
        case State::csi:
            if (b >= 0x40 && b <= 0x7E) {
                // DA1's answer: CSI ? attributes c.
                if (b == 'c' && seq_.starts_with('?')) done_ = true;
                state_ = State::ground;
            } else if (b >= 0x20 && b <= 0x3F) {
                if (seq_.size() < MAX_ANSWER) seq_ += b;
            } else {
                state_ = b == '\x1b' ? State::esc : State::ground;
            }
            return;
        case State::dcs:
            if (b == '\x1b') {
                state_ = State::dcs_esc;
            } else if (seq_.size() < MAX_ANSWER) {
                seq_ += b;
            }
            return;
        case State::dcs_esc:
            if (b == '\\') {
                if (seq_.size() < MAX_ANSWER) dcs_string(seq_);
                state_ = State::ground;
            } else {
                state_ = State::esc;
                byte(b);
            }
            return;
    }
}

// "1$r" and the SGR parameters in force; "1+r" and name=value pairs in hex,
// ';' between them; "0$r" or "0+r" for a question the terminal cannot answer.
void ColourProbe::dcs_string(std::string_view s) {
    if (s.starts_with("1$r") && s.ends_with('m')) {
        if (holds_direct_probe(s.substr(3, s.size() - 4))) direct_ = true;
        return;
    }
    if (!s.starts_with("1+r")) return;
    for (std::string_view entry : split(s.substr(3), ";")) {
        const std::size_t eq = entry.find('=');
        const std::string name = from_hex(entry.substr(0, eq));
        if (name == "RGB" || name == "Tc") direct_ = true;
        if ((name == "colors" || name == "Co") && eq != std::string_view::npos) {
            const std::string value = from_hex(entry.substr(eq + 1));
            int n = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec == std::errc{} && end == value.data() + value.size() && n > 0) palette_ = n;
        }
    }
}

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
