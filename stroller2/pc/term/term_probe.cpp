#include "stroller2/pc/term/term_probe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <vector>

namespace pc::term {

namespace {

// Kitty's graphics query: image 31, one pixel of RGB, asked (a=q) and never
// kept or shown. A terminal that speaks the protocol answers i=31;OK.
constexpr std::string_view KITTY_QUERY = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view KITTY_REPLY_START = "\x1b_G";
constexpr std::string_view KITTY_ID = "i=31";
// The terminal's name and version, answered DCS > | name ST.
constexpr std::string_view VERSION_QUERY = "\x1b[>0q";
constexpr std::string_view VERSION_REPLY_START = "\x1bP>|";
constexpr std::string_view ST = "\x1b\\";
// One cell's size in pixels, answered CSI 6 ; h ; w t.
constexpr std::string_view CELL_SIZE_QUERY = "\x1b[16t";
// The sixel geometry as it stands, answered CSI ? 2 ; 0 ; w ; h S (0: no
// error).
constexpr std::string_view SIXEL_GEOMETRY_QUERY = "\x1b[?2;1;0S";
// The kitty keyboard protocol's flags, answered CSI ? flags u.
constexpr std::string_view KEY_FLAGS_QUERY = "\x1b[?u";
constexpr std::string_view CSI = "\x1b[";
// The device attribute of a terminal that draws sixel.
constexpr int SIXEL_ATTRIBUTE = 4;
// Names, as XTVERSION gives them, of terminals that take kitty's graphics.
constexpr std::array<std::string_view, 3> KITTY_GRAPHICS_TERMINALS = {"kitty", "wezterm",
                                                                      "ghostty"};

// The numbers of "a;b;c"; nothing when one is no number.
std::optional<std::vector<int>> numbers(std::string_view text) {
    std::vector<int> out;
    while (true) {
        const std::size_t end = text.find(';');
        const std::string_view part = text.substr(0, end);
        int n = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        if (ec != std::errc{} || ptr != part.data() + part.size()) return std::nullopt;
        out.push_back(n);
        if (end == std::string_view::npos) return out;
        text.remove_prefix(end + 1);
    }
}

bool starts_with_word(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    // "kitty(0.35.2)", "WezTerm 20240203", not "kittyish".
    return text.size() == word.size() ||
           !std::isalnum(static_cast<unsigned char>(text[word.size()]));
}

bool names_kitty_graphics(std::string_view version) {
    return std::ranges::any_of(KITTY_GRAPHICS_TERMINALS, [&](std::string_view name) {
        return starts_with_word(version, name);
    });
}

}  // namespace

std::optional<std::string> first_questions(const Environment& env, std::optional<Protocol> forced,
                                           bool pixels_known) {
    // Only the attributes, which say whether sixel is drawn; and nothing
    // when the protocol is chosen already.
    if (env.linux_console() || env.gnu_screen()) {
        if (forced) return std::nullopt;
        return std::string();
    }
    const bool mux = env.multiplexer();
    std::string q;
    if (!forced && !mux) q += env.kitty_by_name() ? KITTY_QUERY : VERSION_QUERY;
    // Pixels place kitty's and sixel's pictures, and shape the symbols' one.
    if (!pixels_known) q += CELL_SIZE_QUERY;
    // kitty draws no sixel; tmux inside it may.
    const bool sixel_possible = forced ? *forced == Protocol::sixel : mux || !env.kitty_by_name();
    if (sixel_possible) q += SIXEL_GEOMETRY_QUERY;
    if (!mux) q += KEY_FLAGS_QUERY;
    if (forced && q.empty()) return std::nullopt;
    return q;
}

std::string second_questions(const Environment& env, std::optional<Protocol> forced,
                             const ProbeAnswers& first) {
    // Whatever the first round's answers say, a terminal that was asked no
    // name gets no APC string.
    if (forced || env.multiplexer() || env.linux_console() || env.gnu_screen() ||
        env.kitty_by_name() || !first.answered)
        return {};
    if (!names_kitty_graphics(first.version)) return {};
    return std::string(KITTY_QUERY);
}

void ProbeAnswers::take(const console::Terminal::Answers& answers) {
    for (const std::string& reply : answers.replies) feed(reply);
    if (answers.device_attributes) feed(*answers.device_attributes);
}

void ProbeAnswers::feed(std::string_view reply) {
    if (reply.starts_with(KITTY_REPLY_START)) {
        // ESC _ G <keys> ; <message> ESC \ .
        std::string_view body = reply.substr(KITTY_REPLY_START.size());
        const std::size_t semicolon = body.find(';');
        if (semicolon == std::string_view::npos) return;
        const std::string_view keys = body.substr(0, semicolon);
        const std::string_view message = body.substr(semicolon + 1);
        bool ours = false;
        for (std::size_t at = 0; at <= keys.size();) {
            const std::size_t comma = std::min(keys.find(',', at), keys.size());
            if (keys.substr(at, comma - at) == KITTY_ID) ours = true;
            at = comma + 1;
        }
        if (ours && message.starts_with("OK")) kitty = true;
        return;
    }
    if (reply.starts_with(VERSION_REPLY_START) && reply.ends_with(ST)) {
        version = reply.substr(VERSION_REPLY_START.size(),
                               reply.size() - VERSION_REPLY_START.size() - ST.size());
        return;
    }
    if (!reply.starts_with(CSI) || reply.size() < CSI.size() + 1) return;
    const char final_byte = reply.back();
    std::string_view params = reply.substr(CSI.size(), reply.size() - CSI.size() - 1);
    const bool private_reply = params.starts_with('?');
    if (private_reply) params.remove_prefix(1);
    if (final_byte == 'c' && private_reply) {
        answered = true;
        if (const auto attributes = numbers(params))
            for (std::size_t i = 1; i < attributes->size(); ++i)
                if ((*attributes)[i] == SIXEL_ATTRIBUTE) sixel = true;
        return;
    }
    if (final_byte == 'u' && private_reply) {
        if (numbers(params)) key_reports = true;
        return;
    }
    if (final_byte == 'S' && private_reply) {
        // 2: the sixel geometry; 0: read without error.
        const auto n = numbers(params);
        // A limit beyond SIXEL_MOST is taken as SIXEL_MOST.
        if (n && n->size() == 4 && (*n)[0] == 2 && (*n)[1] == 0 && (*n)[2] > 0 && (*n)[3] > 0) {
            sixel_max_w = std::min((*n)[2], SIXEL_MOST);
            sixel_max_h = std::min((*n)[3], SIXEL_MOST);
        }
        return;
    }
    if (final_byte == 't' && !private_reply) {
        const auto n = numbers(params);
        // A cell no font has is no answer.
        if (n && n->size() == 3 && (*n)[0] == 6 && plausible_cell((*n)[2], (*n)[1])) {
            cell_h = (*n)[1];
            cell_w = (*n)[2];
        }
    }
}

Protocol ProbeAnswers::protocol() const {
    if (kitty) return Protocol::kitty;
    if (sixel) return Protocol::sixel;
    return Protocol::symbols;
}

}  // namespace pc::term
