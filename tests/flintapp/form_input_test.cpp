// Answers are bounded by their boxes and edited with Backspace; what is
// kept is what the file gets.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/conio.h"
#include "console/scripted_terminal.h"
#include "fixtures/form_harness.h"
#include "flintapp/forms.h"
#include "support/scripted_console.h"

using console::extended;
using console::plain;
using console::ScriptedTerminal;
using formtest::Keys;

namespace {

// Parameters print as their names in test output.
using formtest::PrintTo;

constexpr int DARK_GREY = 8, LIGHT_BLUE = 9;

// The piece after the last CR LF is kept even when it is empty, so "a\r\n" gives two lines and an
// empty file gives one. The line counts asserted below include that last piece.
std::vector<std::string> file_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(bytes.substr(from, at - from));
    lines.push_back(bytes.substr(from));
    return lines;
}

// The left side is taken by value and the result returned by value, so a chain such as times('h',
// 63) + ENTER grows its own copy, leaves the shared constants alone, and can be looped over
// directly by a range-for.
Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// n must not be negative: the cast would turn it into a huge length.
Keys times(char ch, int n) {
    return formtest::keys(std::string(static_cast<std::size_t>(n), ch));
}

const Keys ENTER = {plain('\r')};
const Keys BACKSPACE = {plain(8)};
const Keys LEFT = {extended(console::scan::LEFT)};

struct Typed {
    const char* name;
    std::size_t answer;  // which answer of the artist form
    // Must hold the key that ends the answer as well: Enter for a line box, nothing extra for a
    // one-key box.
    Keys keys;
    std::size_t line;  // which line of the file shows it
    std::string expected;
};

class ArtistInput : public testing::TestWithParam<Typed>, public support::ScriptedConsole<> {
  protected:
    formtest::TempDir dir;
};

// One of the empty answers is replaced and the form runs to its end. ran_out being false shows
// that it finished, and no keys left shows that it read the surplus ones too.
TEST_P(ArtistInput, KeepsWhatTheBoxHolds) {
    const Typed& t = GetParam();
    auto answers = formtest::artist_empty();
    answers[t.answer] = t.keys;
    term.keep_log(false);
    formtest::script(term, answers);
    ASSERT_FALSE(formtest::ran_out(flintapp::artist_application));
    EXPECT_EQ(term.keys_left(), 0u);
    const auto lines = file_lines(formtest::read_file("ab-FLiNT.APP"));
    // Fatal on failure, because the next check indexes into the list.
    ASSERT_EQ(lines.size(), 42u);
    EXPECT_EQ(lines[t.line], t.expected);
}

// The handle box holds 63 characters, so X, Y and Z after 63 h's are dropped and Enter still ends
// the answer; after one Backspace there is room for exactly one Z. The real name box holds 60, so
// a 61st r is lost. In "M\x81ller" the hex escape stops at 81 because l is no hex digit. The SysOp
// case has no Enter, since one key completes it.
INSTANTIATE_TEST_SUITE_P(
    Keys, ArtistInput,
    testing::Values(
        Typed{"handle_fills_its_box", 0, times('h', 63) + ENTER, 1,
              "Handle: " + std::string(63, 'h')},
        Typed{"handle_refuses_a_64th_key", 0, times('h', 63) + formtest::keys("XYZ") + ENTER, 1,
              "Handle: " + std::string(63, 'h')},
        Typed{"full_box_edited_at_its_end", 0,
              times('h', 63) + BACKSPACE + formtest::keys("Z") + ENTER, 1,
              "Handle: " + std::string(62, 'h') + "Z"},
        Typed{"gets_backspace", 0, formtest::keys("Zex") + BACKSPACE + formtest::keys("d\r"), 1,
              "Handle: Zed"},
        Typed{"backspace_on_an_empty_box", 0, BACKSPACE + BACKSPACE + formtest::keys("A\r"), 1,
              "Handle: A"},
        Typed{"cgets_capacity_keeps_the_width", 1, times('r', 61) + ENTER, 2,
              "Real Name: " + std::string(60, 'r')},
        Typed{"cgets_backspace", 1, formtest::keys("Anx") + BACKSPACE + formtest::keys("n\r"), 2,
              "Real Name: Ann"},
        Typed{"cgets_left_arrow_erases", 1, formtest::keys("Annx") + LEFT + ENTER, 2,
              "Real Name: Ann"},
        Typed{"cp437_characters_kept_as_bytes", 1, formtest::keys("M\x81ller\r"), 2,
              "Real Name: M\x81ller"},
        Typed{"short_cgets_box", 23, formtest::keys("1234\r"), 22, "Years Coding: 123"},
        Typed{"short_gets_box", 3, formtest::keys("1234\r"), 3, "Age: 123"},
        Typed{"phone_box_of_twelve", 5, formtest::keys("804.555.12345\r"), 5,
              "Data Number: 804.555.1234"},
        Typed{"sysop_single_key", 6, formtest::keys("y"), 6, "SysOp: y"},
        Typed{"page_two_line", 26, times('s', 72) + ENTER, 26, std::string(71, 's')}),
    [](const auto& info) { return std::string(info.param.name); });

// A one-key answer takes printable keys only: a control key or an extended
// key is refused, and the next printable key is the answer.
class SysOpRefuses : public testing::TestWithParam<formtest::RefusedKey>,
                     public support::ScriptedConsole<> {
  protected:
    formtest::TempDir dir;
};

TEST_P(SysOpRefuses, TheNextPrintableKeyIsTheAnswer) {
    auto answers = formtest::artist_empty();
    // The refused key comes twice, so a refusal must leave the form waiting in the same way each
    // time; the answer is three keys long where the form keeps one.
    answers[6] = {GetParam().key, GetParam().key, plain('y')};
    term.keep_log(false);
    formtest::script(term, answers);
    ASSERT_FALSE(formtest::ran_out(flintapp::artist_application));
    EXPECT_EQ(term.keys_left(), 0u);
    const std::string bytes = formtest::read_file("ab-FLiNT.APP");
    EXPECT_TRUE(formtest::plain_text(bytes));
    const auto lines = file_lines(bytes);
    ASSERT_EQ(lines.size(), 42u);
    EXPECT_EQ(lines[6], "SysOp: y");
    // The next answer is still empty, so neither a refused key nor the y ran on into it.
    EXPECT_EQ(lines[7], "Name & Number of BBS: ");
}

INSTANTIATE_TEST_SUITE_P(Keys, SysOpRefuses, testing::ValuesIn(formtest::REFUSED_KEYS),
                         [](const auto& info) { return std::string(info.param.name); });

// Where a one-key answer waits: the form, the answers before it, and its
// box's cell (a dot in the tone of its run).
struct OneKeyRead {
    const char* name;
    void (*form)();
    formtest::Answers before;
    int column, row;
    int tone;
};

constexpr int ARTIST_BRIGHT = 13, SITE_BASE = 4;  // light magenta; red

// A "\r" is an empty answer, while "ab" needs no Enter because its second key completes it. The
// last entry stops after "a", half an abbreviation, so the form waits one column further on, at 22
// instead of 21.
const OneKeyRead kOneKeyReads[] = {
    {"artist_sysop", flintapp::artist_application,
     formtest::answers({"\r", "\r", "ab", "\r", "\r", "\r"}), 22, 10, ARTIST_BRIGHT},
    {"site_first_abbreviation_key", flintapp::site_application, formtest::answers({"\r", "\r"}), 21,
     5, SITE_BASE},
    {"site_second_abbreviation_key", flintapp::site_application,
     formtest::answers({"\r", "\r", "a"}), 22, 5, SITE_BASE},
};

class OneKeyRefusal : public testing::TestWithParam<std::tuple<OneKeyRead, formtest::RefusedKey>>,
                      public support::ScriptedConsole<> {
  protected:
    formtest::TempDir dir;
};

// The refused key leaves the box as it was and the cursor where it waits.
TEST_P(OneKeyRefusal, IsNotEchoedAndTheCursorStays) {
    const auto& [read, refused] = GetParam();
    formtest::Answers keys = read.before;
    // The refused key is the last one supplied. Had the form accepted it, it would have moved on
    // from this box, and the dot and cursor checks below would fail.
    keys.push_back({refused.key});
    formtest::script(term, keys, 0);
    ASSERT_TRUE(formtest::ran_out(read.form));
    // Shows that the refused key was really read and not just left in the queue.
    EXPECT_EQ(term.keys_left(), 0u);
    const console::Screen& s = term.last_screen();
    EXPECT_EQ(s.at(read.column, read.row).ch, 0xFA);
    EXPECT_EQ(console::attr_fg(s.at(read.column, read.row).attr), read.tone);
    EXPECT_EQ(s.cursor_x(), read.column);
    EXPECT_EQ(s.cursor_y(), read.row);
}

// Each place is paired with each refused key, so the test name needs both parts to stay unique.
INSTANTIATE_TEST_SUITE_P(Keys, OneKeyRefusal,
                         testing::Combine(testing::ValuesIn(kOneKeyReads),
                                          testing::ValuesIn(formtest::REFUSED_KEYS)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// The site form reads every line with gets, where Left arrow edits nothing;
// the artist's cgets boxes take it as Backspace.
TEST(SiteInput, LeftArrowIsNotBackspaceInGetsBoxes) {
    ScriptedTerminal term;
    // Declared after the terminal, so it is destroyed before the terminal it refers to.
    const auto bound = console::bind(term);
    formtest::TempDir dir;
    auto answers = formtest::site_empty();
    // The same keys give "Ann" in the artist form's real name box.
    answers[1] = formtest::keys("Annx") + LEFT + ENTER;
    formtest::script(term, answers);
    ASSERT_FALSE(formtest::ran_out(flintapp::site_application));
    const auto lines = file_lines(formtest::read_file("ab-SiTE.APP"));
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[2], "Real Name: Annx");
}

class Overflow : public testing::Test, public support::ScriptedConsole<> {
  protected:
    formtest::TempDir dir;
};

// Keys beyond the width are not echoed: the closing brackets stay.
TEST_F(Overflow, FullBoxesKeepTheirClosingBrackets) {
    term.push(plain(' '));
    // One key too many for the 63 cells of the handle and five too many for the 60 of the real
    // name.
    for (auto k : times('h', 64) + ENTER + times('r', 65) + ENTER) term.push(k);
    // The keys end where the abbreviation is due, so here running out is the expected result.
    ASSERT_TRUE(formtest::ran_out(flintapp::artist_application));
    const console::Screen& s = term.last_screen();
    struct Box {
        int row, first, last;
        char typed;
    };
    for (const Box& b : {Box{4, 13, 75, 'h'}, Box{5, 16, 75, 'r'}}) {
        for (int x = b.first; x <= b.last; ++x) {
            EXPECT_EQ(s.at(x, b.row).ch, b.typed) << x << "," << b.row;
            EXPECT_EQ(console::attr_fg(s.at(x, b.row).attr), DARK_GREY) << x << "," << b.row;
        }
        EXPECT_EQ(s.at(76, b.row).ch, ']') << "row " << b.row;
        EXPECT_EQ(console::attr_fg(s.at(76, b.row).attr), LIGHT_BLUE) << "row " << b.row;
        // The cell past the bracket is blank too, so the surplus did not spill over it.
        EXPECT_EQ(s.at(77, b.row).ch, ' ') << "row " << b.row;
    }
    // waiting for the first abbreviation key
    EXPECT_EQ(s.cursor_x(), 21);
    EXPECT_EQ(s.cursor_y(), 6);
}

}  // namespace
