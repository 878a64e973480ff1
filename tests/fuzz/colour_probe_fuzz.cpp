// The colour probe on any bytes from the terminal, split into reads any
// way, and the choice of colours made of them. The input: a byte that seeds
// the reads' lengths, a byte whose low three bits pick the terminal
// database's palette for TERM (TERM_PALETTES) and the next two COLORTERM
// (COLORTERMS), then the terminal's bytes.
//
// The answers are the same whatever the split; DA1's answer, and only it,
// ends the probe; the palette is never negative; a forced choice stands and
// the terminal's answers never lower the choice made without them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/colour_probe.h"
#include "console/renderer.h"

namespace {

using console::Colours;

// A failed check names its line before the abort that the fuzzer reports.
void check(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "check failed at line %d of %s\n", line, __FILE__);
    std::abort();
}

constexpr int TERM_PALETTES[8] = {0, 8, 16, 88, 256, 16777216, -1, 255};
constexpr const char* COLORTERMS[4] = {nullptr, "truecolor", "24bit", "yes"};

struct Said {
    bool done, direct;
    int palette;
    friend bool operator==(const Said&, const Said&) = default;
};

Said said(const console::ColourProbe& p) {
    return {p.done(), p.direct(), p.palette()};
}

// DA1's answer anywhere in the bytes: ESC [ ? then parameters and
// intermediates, then c.
bool has_attributes(std::string_view bytes) {
    for (std::size_t at = bytes.find("\x1b[?"); at != std::string_view::npos;
         at = bytes.find("\x1b[?", at + 1)) {
        std::size_t i = at + 3;
        while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x3F) ++i;
        if (i < bytes.size() && bytes[i] == 'c') return true;
    }
    return false;
}

// How many colours a choice sends, to order them.
int rank(Colours c) {
    switch (c) {
        case Colours::ansi16:
            return 1;
        case Colours::palette256:
            return 2;
        case Colours::truecolor:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    const int term_palette = TERM_PALETTES[data[1] & 7];
    const char* const colorterm = COLORTERMS[(data[1] >> 3) & 3];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    console::ColourProbe whole;
    whole.feed(bytes);
    const Said answers = said(whole);

    console::ColourProbe split;
    for (size_t at = 0; at < bytes.size();) {
        seed = seed * 1103515245u + 12345u;
        const size_t n = std::min<size_t>(1 + (seed >> 16) % 16, bytes.size() - at);
        split.feed(bytes.substr(at, n));
        at += n;
    }
    check(said(split) == answers);

    console::ColourProbe single;
    for (char c : bytes) single.feed(std::string_view(&c, 1));
    check(said(single) == answers);

    check(answers.done == has_attributes(bytes));
    // No bound but int's own: a terminal saying colors=2147483647 is taken
    // at its word. Only whether it is 256 or more counts.
    check(answers.palette >= 0);
    if (answers.direct || answers.palette > 0)
        check(bytes.find("\x1bP1") != std::string_view::npos);

    for (Colours asked : {Colours::ansi16, Colours::palette256, Colours::truecolor})
        check(console::choose_colours(asked, colorterm, term_palette, &whole) == asked);
    const Colours chosen =
        console::choose_colours(Colours::automatic, colorterm, term_palette, &whole);
    const Colours unasked =
        console::choose_colours(Colours::automatic, colorterm, term_palette, nullptr);
    check(rank(chosen) > 0 && rank(unasked) > 0);
    check(rank(chosen) >= rank(unasked));
    if (answers.direct) check(chosen == Colours::truecolor);
    if (answers.palette >= 256) check(rank(chosen) >= rank(Colours::palette256));
    if (chosen == Colours::ansi16) check(!answers.direct && answers.palette < 256);
    return 0;
}
