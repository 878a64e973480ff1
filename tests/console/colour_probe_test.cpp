#include "console/colour_probe.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using console::ColourProbe;
using console::Colours;

namespace {

// A device attributes reply with a long parameter list; the shorter replies in the tables must be
// recognised just as well.
constexpr char DA1[] = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

struct AnswerCase {
    const char* name;
    std::string answers;
    // Set by the device attributes reply alone: answers_without_da1 already has direct true but is
    // still not done.
    bool done;
    bool direct;
    // Stays 0 when no count was reported or its digits could not be read.
    int palette;
};

// GoogleTest finds this by argument-dependent lookup, so a failure prints the case name instead of
// escape bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class Answers : public testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, SayWhatTheTerminalTakes) {
    const AnswerCase& c = GetParam();
    // Whole, and split after every byte: a read may end anywhere.
    ColourProbe whole, bytewise;
    whole.feed(c.answers);
    // One-byte pieces force the parser to carry its state from call to call, even between the ESC
    // and the backslash that close a reply.
    for (char b : c.answers) bytewise.feed(std::string(1, b));
    for (const ColourProbe* p : {&whole, &bytewise}) {
        EXPECT_EQ(p->done(), c.done);
        EXPECT_EQ(p->direct(), c.direct);
        EXPECT_EQ(p->palette(), c.palette);
    }
}

// XTGETTCAP replies carry names and values as hex pairs: 636f6c6f7273 spells "colors" and 323536
// spells "256", hence palette 256. In the same way 5463 is "Tc", which alone means direct colour,
// and 524742=382F382F38 is "RGB" with "8/8/8". The value 3g is not hex, so that reply leaves the
// palette at 0. A reply starting with P0 is a refusal and sets nothing.
INSTANTIATE_TEST_SUITE_P(
    Terminals, Answers,
    testing::Values(
        // Debian's xterm: the direct colour read back, XTGETTCAP off
        AnswerCase{"xterm", std::string("\x1bP1$r0;38:2::1:2:3m\x1b\\") + DA1, true, true, 0},
        AnswerCase{"readback_semicolons", std::string("\x1bP1$r0;38;2;1;2;3m\x1b\\") + DA1, true,
                   true, 0},
        AnswerCase{"readback_without_space", "\x1bP1$r38:2:1:2:3m\x1b\\\x1b[?1;2c", true, true, 0},
        // a terminal that maps the colour to its palette
        AnswerCase{"readback_as_palette", "\x1bP1$r0;38:5:16m\x1b\\\x1b[?1;2c", true, false, 0},
        AnswerCase{"readback_refused", "\x1bP0$r\x1b\\\x1b[?1;2c", true, false, 0},
        AnswerCase{"xtgettcap_rgb", "\x1bP1+r524742=382F382F38\x1b\\\x1b[?1;2c", true, true, 0},
        AnswerCase{"xtgettcap_tc", "\x1bP1+r5463\x1b\\\x1b[?1;2c", true, true, 0},
        AnswerCase{"xtgettcap_colors", "\x1bP0+r\x1b\\\x1bP1+r636f6c6f7273=323536\x1b\\\x1b[?1;2c",
                   true, false, 256},
        AnswerCase{"xtgettcap_co_88", "\x1bP1+r436f=3838\x1b\\\x1b[?1;2c", true, false, 88},
        AnswerCase{"xtgettcap_bad_hex", "\x1bP1+r636f6c6f7273=3g\x1b\\\x1b[?1;2c", true, false, 0},
        // tmux: DA1 only
        AnswerCase{"da1_only", "\x1b[?1;2c", true, false, 0},
        // keys typed meanwhile change nothing
        AnswerCase{"keys_around", "ab\x1b[Ax\x1bP1+r5463\x1b\\q\r\x1b[?6c", true, true, 0},
        AnswerCase{"no_answer", "", false, false, 0},
        AnswerCase{"answers_without_da1", "\x1bP1+r5463\x1b\\", false, true, 0},
        // a cursor report or a key ending in c is no DA1
        AnswerCase{"not_da1", "\x1b[12;1R\x1b[1c", false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChoiceCase {
    const char* name;
    Colours asked;
    // Null when the variable is not set.
    const char* colorterm;
    int term_palette;     // the terminal database's colours for TERM
    const char* answers;  // null: the terminal was not asked
    Colours want;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class Choice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, FollowsTheForcedThenColortermThenTheAnswersThenTheDatabase) {
    const ChoiceCase& c = GetParam();
    ColourProbe probe;
    if (c.answers) probe.feed(c.answers);
    // A null probe pointer tells choose_colours that nothing was asked, which leaves it only the
    // forced value, COLORTERM and the database.
    EXPECT_EQ(
        console::choose_colours(c.asked, c.colorterm, c.term_palette, c.answers ? &probe : nullptr),
        c.want);
}

constexpr auto AUTO = Colours::automatic;
// Direct colour followed by device attributes: a complete answer in favour of truecolor, which
// forced_16 must still override.
constexpr char TC[] = "\x1bP1+r5463\x1b\\\x1b[?1;2c";

// The rows step down the ranking. In palette_answer the reported 256 beats the database's 8. In
// small_palette_answer the value 38 is the digit "8", too few for palette256, so the result is
// ansi16. In term_256 the terminal sends device attributes only, and the database's 256 decides.
INSTANTIATE_TEST_SUITE_P(
    Terminals, Choice,
    testing::Values(
        ChoiceCase{"forced_16", Colours::ansi16, "truecolor", 256, TC, Colours::ansi16},
        ChoiceCase{"forced_256", Colours::palette256, nullptr, 8, nullptr, Colours::palette256},
        ChoiceCase{"forced_truecolor", Colours::truecolor, nullptr, 0, nullptr, Colours::truecolor},
        ChoiceCase{"colorterm", AUTO, "24bit", 8, nullptr, Colours::truecolor},
        ChoiceCase{"direct_answer", AUTO, nullptr, 8, TC, Colours::truecolor},
        ChoiceCase{"palette_answer", AUTO, nullptr, 8,
                   "\x1bP1+r636f6c6f7273=323536\x1b\\\x1b[?1;2c", Colours::palette256},
        ChoiceCase{"small_palette_answer", AUTO, nullptr, 8,
                   "\x1bP1+r636f6c6f7273=38\x1b\\\x1b[?1;2c", Colours::ansi16},
        ChoiceCase{"term_256", AUTO, nullptr, 256, "\x1b[?1;2c", Colours::palette256},
        ChoiceCase{"term_256_not_asked", AUTO, nullptr, 256, nullptr, Colours::palette256},
        ChoiceCase{"term_plain_da1_only", AUTO, nullptr, 8, "\x1b[?1;2c", Colours::ansi16},
        ChoiceCase{"no_term", AUTO, nullptr, 0, "", Colours::ansi16}),
    [](const auto& info) { return std::string(info.param.name); });

// The questions leave the colours reset, and leave DA1 to the terminal's
// ask(), which sends it last and waits for it: a DA1 request inside them
// would end the wait before the answers after it.
TEST(Query, LeavesTheColoursResetAndDeviceAttributesToTheAsk) {
    const std::string q(ColourProbe::query());
    EXPECT_EQ(q.find("\x1b[c"), std::string::npos);
    EXPECT_NE(q.find("\x1b[0m"), std::string::npos);
    EXPECT_GT(q.find("\x1b[0m"), q.find("\x1bP$qm\x1b\\"));
}

}  // namespace
