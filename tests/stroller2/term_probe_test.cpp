// What the terminal host asks, by the kind of terminal and the choice on
// the command line, and what it reads in the answers.
#include "stroller2/pc/term/term_probe.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/print_name.h"

namespace {

// The cases below print as their names.
using support::PrintTo;

using pc::term::Environment;
using pc::term::ProbeAnswers;
using pc::term::Protocol;

constexpr const char* KITTY_QUERY = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr const char* VERSION = "\x1b[>0q";
constexpr const char* CELL_SIZE = "\x1b[16t";
constexpr const char* SIXEL_GEOMETRY = "\x1b[?2;1;0S";
constexpr const char* KEY_FLAGS = "\x1b[?u";

std::string cat(std::initializer_list<const char*> parts) {
    std::string s;
    for (const char* p : parts) s += p;
    return s;
}

struct QuestionCase {
    const char* name;
    Environment env;
    std::optional<Protocol> forced;
    bool pixels_known;
    std::optional<std::string> want;  // nothing: not even the attributes
};

class FirstQuestions : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(FirstQuestions, AreWhatTheChoiceNeedsAndTheTerminalUnderstands) {
    const QuestionCase& c = GetParam();
    EXPECT_EQ(pc::term::first_questions(c.env, c.forced, c.pixels_known), c.want);
}

const Environment XTERM{.term = "xterm"};
const Environment KITTY{.term = "xterm-kitty"};
const Environment TMUX{.term = "tmux-256color", .tmux = true};
// Over ssh from inside tmux only TERM says so.
const Environment TMUX_BY_TERM{.term = "tmux-256color"};
const Environment TMUX_AROUND_KITTY{.term = "xterm-kitty", .tmux = true};
const Environment SCREEN{.term = "screen.xterm-256color", .screen = true};
const Environment SCREEN_BY_TERM{.term = "screen-256color"};
const Environment LINUX{.term = "linux"};

INSTANTIATE_TEST_SUITE_P(
    Terminals, FirstQuestions,
    ::testing::Values(
        // Left to the terminal: its name and version, the sixel geometry, the
        // keyboard protocol; the cell size only where the pixels are unknown.
        QuestionCase{"xterm", XTERM, std::nullopt, true, cat({VERSION, SIXEL_GEOMETRY, KEY_FLAGS})},
        QuestionCase{"xterm_without_pixels", XTERM, std::nullopt, false,
                     cat({VERSION, CELL_SIZE, SIXEL_GEOMETRY, KEY_FLAGS})},
        // kitty by its TERM: its graphics query at once, no version needed,
        // and nothing of sixel, which it does not draw.
        QuestionCase{"kitty", KITTY, std::nullopt, true, cat({KITTY_QUERY, KEY_FLAGS})},
        // tmux: no APC string (it would be the pane's title), no version, no
        // keyboard protocol; sixel it may draw.
        QuestionCase{"tmux", TMUX, std::nullopt, true, cat({SIXEL_GEOMETRY})},
        QuestionCase{"tmux_by_term", TMUX_BY_TERM, std::nullopt, false,
                     cat({CELL_SIZE, SIXEL_GEOMETRY})},
        QuestionCase{"tmux_around_kitty", TMUX_AROUND_KITTY, std::nullopt, true,
                     cat({SIXEL_GEOMETRY})},
        // GNU screen and the Linux console: only the device attributes.
        QuestionCase{"screen", SCREEN, std::nullopt, false, ""},
        QuestionCase{"screen_by_term", SCREEN_BY_TERM, std::nullopt, false, ""},
        QuestionCase{"linux", LINUX, std::nullopt, false, ""},
        // A choice made asks only what it needs.
        QuestionCase{"symbols", XTERM, Protocol::symbols, true, cat({KEY_FLAGS})},
        QuestionCase{"symbols_without_pixels", XTERM, Protocol::symbols, false,
                     cat({CELL_SIZE, KEY_FLAGS})},
        QuestionCase{"kitty_chosen", KITTY, Protocol::kitty, true, cat({KEY_FLAGS})},
        QuestionCase{"kitty_chosen_without_pixels", XTERM, Protocol::kitty, false,
                     cat({CELL_SIZE, KEY_FLAGS})},
        QuestionCase{"sixel_chosen", XTERM, Protocol::sixel, true,
                     cat({SIXEL_GEOMETRY, KEY_FLAGS})},
        QuestionCase{"sixel_chosen_without_pixels", XTERM, Protocol::sixel, false,
                     cat({CELL_SIZE, SIXEL_GEOMETRY, KEY_FLAGS})},
        // Nothing at all where a choice needs nothing.
        QuestionCase{"symbols_in_tmux", TMUX, Protocol::symbols, true, std::nullopt},
        QuestionCase{"sixel_in_screen", SCREEN, Protocol::sixel, false, std::nullopt},
        QuestionCase{"kitty_on_linux", LINUX, Protocol::kitty, false, std::nullopt}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- the second round ---------------------------------------------------------

struct SecondCase {
    const char* name;
    Environment env;
    std::optional<Protocol> forced;
    std::vector<std::string> replies;  // of the first round, DA1 among them
    bool kitty_query;
};

class SecondQuestions : public ::testing::TestWithParam<SecondCase> {};

TEST_P(SecondQuestions, AskKittysGraphicsOnlyOfTheNamesThatTakeThem) {
    const SecondCase& c = GetParam();
    ProbeAnswers first;
    for (const std::string& r : c.replies) first.feed(r);
    const std::string second = pc::term::second_questions(c.env, c.forced, first);
    EXPECT_EQ(second, c.kitty_query ? KITTY_QUERY : "");
}

const std::string DA1 = "\x1b[?62;22c";

INSTANTIATE_TEST_SUITE_P(
    Versions, SecondQuestions,
    ::testing::Values(
        SecondCase{
            "wezterm", XTERM, std::nullopt, {"\x1bP>|WezTerm 20240203-110809\x1b\\", DA1}, true},
        SecondCase{"ghostty", XTERM, std::nullopt, {"\x1bP>|ghostty 1.1.3\x1b\\", DA1}, true},
        SecondCase{
            "kitty_by_version", XTERM, std::nullopt, {"\x1bP>|kitty(0.35.2)\x1b\\", DA1}, true},
        SecondCase{"xterm", XTERM, std::nullopt, {"\x1bP>|XTerm(379)\x1b\\", DA1}, false},
        SecondCase{"foot", XTERM, std::nullopt, {"\x1bP>|foot(1.16.2)\x1b\\", DA1}, false},
        SecondCase{"a_name_that_only_begins_so",
                   XTERM,
                   std::nullopt,
                   {"\x1bP>|kittyhawk 2\x1b\\", DA1},
                   false},
        SecondCase{"no_version", XTERM, std::nullopt, {DA1}, false},
        // Asked in the first round already.
        SecondCase{
            "kitty_by_term", KITTY, std::nullopt, {"\x1bP>|kitty(0.35.2)\x1b\\", DA1}, false},
        SecondCase{"chosen", XTERM, Protocol::sixel, {"\x1bP>|WezTerm 2024\x1b\\", DA1}, false},
        SecondCase{"inside_tmux", TMUX, std::nullopt, {"\x1bP>|WezTerm 2024\x1b\\", DA1}, false},
        // Asked no name, but a name came all the same.
        SecondCase{"linux_console", LINUX, std::nullopt, {"\x1bP>|kitty\x1b\\", DA1}, false},
        SecondCase{"inside_screen", SCREEN, std::nullopt, {"\x1bP>|kitty\x1b\\", DA1}, false},
        // A terminal that let the first round's bound pass is not asked again.
        SecondCase{"no_attributes", XTERM, std::nullopt, {"\x1bP>|WezTerm 2024\x1b\\"}, false}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- the answers ---------------------------------------------------------------

TEST(ProbeAnswers, ReadEachReplyTheQuestionsGet) {
    ProbeAnswers a;
    for (const char* r : {"\x1bP>|foot(1.16.2)\x1b\\", "\x1b[6;17;9t", "\x1b[?2;0;1920;1080S",
                          "\x1b[?5u", "\x1b_Gi=31;OK\x1b\\", "\x1b[?65;1;4;6c"})
        a.feed(r);
    EXPECT_EQ(a.version, "foot(1.16.2)");
    EXPECT_EQ(a.cell_w, 9);
    EXPECT_EQ(a.cell_h, 17);
    EXPECT_EQ(a.sixel_max_w, 1920);
    EXPECT_EQ(a.sixel_max_h, 1080);
    EXPECT_TRUE(a.key_reports);
    EXPECT_TRUE(a.kitty);
    EXPECT_TRUE(a.sixel);
    EXPECT_TRUE(a.answered);
    EXPECT_EQ(a.protocol(), Protocol::kitty);
}

struct ReplyCase {
    const char* name;
    std::string reply;
};

class IgnoredReplies : public ::testing::TestWithParam<ReplyCase> {};

// Replies to other questions, errors and malformed numbers change nothing.
TEST_P(IgnoredReplies, ChangeNothing) {
    ProbeAnswers a;
    a.feed(GetParam().reply);
    EXPECT_FALSE(a.kitty);
    EXPECT_FALSE(a.sixel);
    EXPECT_FALSE(a.answered);
    EXPECT_FALSE(a.key_reports);
    EXPECT_FALSE(a.cell_w);
    EXPECT_FALSE(a.sixel_max_w);
    EXPECT_EQ(a.version, "");
    EXPECT_EQ(a.protocol(), Protocol::symbols);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, IgnoredReplies,
    ::testing::Values(ReplyCase{"kitty_error", "\x1b_Gi=31;EINVAL:bad\x1b\\"},
                      ReplyCase{"another_image", "\x1b_Gi=7;OK\x1b\\"},
                      ReplyCase{"sixel_geometry_error", "\x1b[?2;3;0S"},
                      ReplyCase{"colour_registers", "\x1b[?1;0;256S"},
                      ReplyCase{"sixel_geometry_of_nothing", "\x1b[?2;0;0;0S"},
                      ReplyCase{"sixel_geometry_too_large_a_number", "\x1b[?2;0;99999999999;9S"},
                      ReplyCase{"window_size_in_pixels", "\x1b[4;600;800t"},
                      ReplyCase{"cell_of_no_size", "\x1b[6;0;8t"},
                      // Cells no font has.
                      ReplyCase{"cell_of_65535", "\x1b[6;65535;65535t"},
                      ReplyCase{"cell_of_2000000000", "\x1b[6;2000000000;2000000000t"},
                      ReplyCase{"cell_beyond_a_number", "\x1b[6;99999999999;8t"},
                      ReplyCase{"key_flags_not_numbers", "\x1b[?xu"},
                      ReplyCase{"cursor_position", "\x1b[12;40R"},
                      ReplyCase{"version_unterminated", "\x1bP>|kitty"},
                      ReplyCase{"colour_answer", "\x1bP1$r48:2:1:2:3m\x1b\\"}),
    [](const auto& i) { return std::string(i.param.name); });

// The largest sixel image a terminal may say it draws is SIXEL_MOST a side.
TEST(ProbeAnswers, SixelGeometryIsHeldToTheMost) {
    ProbeAnswers a;
    a.feed("\x1b[?2;0;65535;2000000000S");
    EXPECT_EQ(a.sixel_max_w, pc::term::SIXEL_MOST);
    EXPECT_EQ(a.sixel_max_h, pc::term::SIXEL_MOST);
    a.feed("\x1b[6;1024;1024t");  // the largest cell a font may have
    EXPECT_EQ(a.cell_w, 1024);
    EXPECT_EQ(a.cell_h, 1024);
}

TEST(ProbeAnswers, SixelOnlyWhenAnAttributeIsFour) {
    for (const auto& [da1, sixel] : std::vector<std::pair<std::string, bool>>{
             {"\x1b[?63;1;2;4;6;9c", true},
             {"\x1b[?4;6c", false},  // the first number is the terminal's class
             {"\x1b[?62;14c", false},
             {"\x1b[?64;1;2;6;9;15;18;21;22c", false}}) {
        ProbeAnswers a;
        a.feed(da1);
        EXPECT_TRUE(a.answered) << da1;
        EXPECT_EQ(a.sixel, sixel) << da1;
        EXPECT_EQ(a.protocol(), sixel ? Protocol::sixel : Protocol::symbols) << da1;
    }
}

TEST(ProbeAnswers, TakeReadsTheRepliesAndTheAttributes) {
    console::Terminal::Answers answers;
    answers.replies = {"\x1b[?2;0;800;600S"};
    answers.device_attributes = "\x1b[?63;4c";
    ProbeAnswers a;
    a.take(answers);
    EXPECT_EQ(a.sixel_max_w, 800);
    EXPECT_TRUE(a.sixel);
    EXPECT_TRUE(a.answered);
}

TEST(Environment, NamesTheMultiplexersAndTheConsole) {
    EXPECT_FALSE(XTERM.multiplexer());
    EXPECT_TRUE(TMUX.multiplexer());
    EXPECT_TRUE(TMUX_BY_TERM.multiplexer());
    EXPECT_FALSE(TMUX.gnu_screen());
    EXPECT_TRUE(SCREEN.gnu_screen());
    EXPECT_TRUE(SCREEN_BY_TERM.gnu_screen());
    // tmux's panes may say TERM=screen; TMUX says it is tmux.
    EXPECT_FALSE((Environment{.term = "screen", .tmux = true}).gnu_screen());
    EXPECT_TRUE(LINUX.linux_console());
    EXPECT_TRUE((Environment{.term = "linux-16color"}).linux_console());
    EXPECT_TRUE(KITTY.kitty_by_name());
    EXPECT_FALSE(XTERM.kitty_by_name());
}

}  // namespace
