#include "stroller2/pc/term/term_probe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ranges>
#include <variant>
#include <vector>

#include "console/escapes.h"
#include "console/replies.h"

namespace pc::term {

namespace esc = console::esc;
namespace reply = console::reply;

namespace {

// Kitty's graphics query asks of image 31 (escapes.h); a terminal that
// speaks the protocol answers it so.
constexpr std::string_view KITTY_ID = "i=31";
// The device attribute of a terminal that draws sixel.
constexpr int SIXEL_ATTRIBUTE = 4;
// XTSMGRAPHICS' item for the sixel geometry, and its status for no error.
constexpr int SIXEL_GEOMETRY = 2;
constexpr int READ_WITHOUT_ERROR = 0;
// Names, as XTVERSION gives them, of terminals that take kitty's graphics.
constexpr std::array<std::string_view, 3> KITTY_GRAPHICS_TERMINALS = {"kitty", "wezterm",
                                                                      "ghostty"};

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
    if (!forced && !mux) q += env.kitty_by_name() ? esc::KITTY_GRAPHICS_QUERY : esc::XTVERSION;
    // Pixels place kitty's and sixel's pictures, and shape the symbols' one.
    if (!pixels_known) q += esc::XTWINOPS_CELL_SIZE;
    // kitty draws no sixel; tmux inside it may.
    const bool sixel_possible = forced ? *forced == Protocol::sixel : mux || !env.kitty_by_name();
    if (sixel_possible) q += esc::XTSMGRAPHICS_SIXEL_GEOMETRY;
    if (!mux) q += esc::KITTY_KEYS_QUERY;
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
    return std::string(esc::KITTY_GRAPHICS_QUERY);
}

void ProbeAnswers::take(const console::Terminal::Answers& answers) {
    for (const std::string& reply : answers.replies) feed(reply);
    if (answers.device_attributes) feed(*answers.device_attributes);
}

namespace {

// What each kind of answer tells; answers to other questions tell nothing.
struct Reading {
    ProbeAnswers& a;

    void operator()(const reply::DeviceAttributes& da) const {
        a.answered = true;
        // The first number is the terminal's class, not an attribute.
        const std::vector<int>& n = da.numbers;
        if (n.size() > 1 && std::find(n.begin() + 1, n.end(), SIXEL_ATTRIBUTE) != n.end())
            a.sixel = true;
    }
    void operator()(const reply::KittyGraphics& k) const {
        if (std::ranges::count(k.keys, KITTY_ID) > 0 && k.message.starts_with("OK")) a.kitty = true;
    }
    void operator()(const reply::Version& v) const { a.version = v.text; }
    void operator()(const reply::KeyFlags&) const { a.key_reports = true; }
    void operator()(const reply::Graphics& g) const {
        const std::vector<int>& wh = g.values;
        if (g.item != SIXEL_GEOMETRY || g.status != READ_WITHOUT_ERROR || wh.size() != 2 ||
            wh[0] <= 0 || wh[1] <= 0)
            return;
        // A limit beyond SIXEL_MOST is taken as SIXEL_MOST.
        a.sixel_max_w = std::min(wh[0], SIXEL_MOST);
        a.sixel_max_h = std::min(wh[1], SIXEL_MOST);
    }
    void operator()(const reply::CellSize& c) const {
        // A cell no font has is no answer.
        if (!plausible_cell(c.width, c.height)) return;
        a.cell_h = c.height;
        a.cell_w = c.width;
    }
    void operator()(const auto&) const {}
};

}  // namespace

void ProbeAnswers::feed(std::string_view answer) {
    // A reply comes from the key decoder whole from its ESC, in its 7-bit
    // form; bytes that begin otherwise answer nothing asked.
    if (!answer.starts_with('\x1b')) return;
    if (const std::optional<reply::Reply> r = reply::whole(answer)) std::visit(Reading{*this}, *r);
}

Protocol ProbeAnswers::protocol() const {
    if (kitty) return Protocol::kitty;
    if (sixel) return Protocol::sixel;
    return Protocol::symbols;
}

}  // namespace pc::term
