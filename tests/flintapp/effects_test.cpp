/*
 * Checks the text effects on a scripted terminal, whose own clock lets pauses be compared to the
 * millisecond. The simpler tests place the cursor, run one effect and read the cells, cursor and
 * current colours back from the console's screen. The flash and fade tests also note the frame
 * count and the clock beforehand, so that just the frames presented by the effect are compared
 * with the expected colours and times. The last group plays the title, logo and menu in sequence
 * with chosen sleeps waking late, because the schedule it checks spans those calls.
 */
#include "flintapp/effects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "console/conio.h"
#include "console/scripted_terminal.h"
#include "flintapp/logo.h"
#include "flintapp/menu.h"
#include "flintapp/shell.h"
#include "support/scripted_console.h"

using namespace std::chrono_literals;
using console::ScriptedTerminal;

namespace {

// gtest builds a new fixture for each test, so the terminal's clock starts afresh; tests that
// compare elapsed() directly with a total rely on that.
class Effects : public testing::Test, public support::ScriptedConsole<> {
  protected:
    // The frames presented since the log held `from` of them.
    std::vector<ScriptedTerminal::Frame> frames_since(std::size_t from) const {
        const auto& all = term.frames();
        // Copies the tail, so the result stays valid if the terminal records more frames later.
        // `from` must not exceed the size of the log, or the first iterator would pass the end.
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
    }
};

// Coordinates are 1-based like those of gotoxy, whereas in a string from row_text column x is
// index x - 1.
int fg_at(const console::Screen& s, int x, int y) {
    return console::attr_fg(s.at(x, y).attr);
}
int bg_at(const console::Screen& s, int x, int y) {
    return console::attr_bg(s.at(x, y).attr);
}

// ---- put_runs ------------------------------------------------------------

TEST_F(Effects, PutRunsSetsBackgroundThenForegroundAndLeavesTheLastOnesCurrent) {
    console::gotoxy(10, 4);
    // A run is text, foreground and background, and an empty colour keeps the current one. From
    // column 10, "ab" fills 10 and 11 in 14 on 1, the empty run switches the foreground to 12 for
    // "cd" at 12 and 13, and "e" lands at 14 in 3, still on background 1.
    flintapp::put_runs({{"ab", 14, 1}, {"", 12, {}}, {"cd", {}, {}}, {"e", 3, {}}});
    const auto& s = console::screen();
    EXPECT_EQ(s.row_text(4).substr(9, 5), "abcde");
    EXPECT_EQ(s.at(10, 4).attr, console::make_attr(14, 1));
    EXPECT_EQ(s.at(11, 4).attr, console::make_attr(14, 1));
    // The empty run only changed the colour.
    EXPECT_EQ(s.at(12, 4).attr, console::make_attr(12, 1));
    EXPECT_EQ(s.at(13, 4).attr, console::make_attr(12, 1));
    EXPECT_EQ(s.at(14, 4).attr, console::make_attr(3, 1));
    EXPECT_EQ(s.foreground(), 3);
    EXPECT_EQ(s.background(), 1);
    EXPECT_EQ(console::wherex(), 15);
    EXPECT_EQ(console::wherey(), 4);
    EXPECT_EQ(term.elapsed(), 0ms);
}

TEST_F(Effects, PutRunsWithoutColoursKeepsTheCurrentOnesAndWrapsAtColumn80) {
    console::textcolor(10);
    console::textbackground(4);
    console::gotoxy(79, 2);
    // Three characters from column 79 fill 79 and 80 and carry on at column 1 of row 3, which
    // leaves the cursor at column 2. The colours set beforehand must reach the wrapped cell too.
    flintapp::put_runs({{"xyz", {}, {}}});
    const auto& s = console::screen();
    EXPECT_EQ(s.at(79, 2).ch, 'x');
    EXPECT_EQ(s.at(80, 2).ch, 'y');
    EXPECT_EQ(s.at(1, 3).ch, 'z');
    EXPECT_EQ(s.at(1, 3).attr, console::make_attr(10, 4));
    EXPECT_EQ(console::wherex(), 2);
    EXPECT_EQ(console::wherey(), 3);
}

// ---- two_tone ------------------------------------------------------------

struct TwoToneCase {
    std::string text;
    int bright;
    int base;
    // One mark per character: 'B' bright, 'b' base, ' ' a blank (either).
    std::string marks;
};

// gtest finds this overload through the namespace of its argument, so it has to stay beside the
// type; a failing case then prints its text instead of raw bytes.
void PrintTo(const TwoToneCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class TwoTone : public Effects, public testing::WithParamInterface<TwoToneCase> {};

TEST_P(TwoTone, WordStartsAndCapitalsBrightTheRestBase) {
    const TwoToneCase& c = GetParam();
    console::textbackground(2);
    console::gotoxy(5, 7);
    flintapp::two_tone(c.text, c.bright, c.base);
    const auto& s = console::screen();
    // The loop indexes marks by positions in text, so a case with unequal lengths has to stop
    // here.
    ASSERT_EQ(c.marks.size(), c.text.size());
    // Follows the colour of the last visible character, which must stay current even when blanks
    // come after it: "in joining FLiNT.  " leaves the 5 of its full stop. A case with nothing
    // visible would keep -1 and fail the foreground check.
    int last_visible = -1;
    for (std::size_t i = 0; i < c.text.size(); ++i) {
        const int x = 5 + static_cast<int>(i);
        EXPECT_EQ(s.at(x, 7).ch, static_cast<uint8_t>(c.text[i])) << i;
        EXPECT_EQ(bg_at(s, x, 7), 2) << "background untouched at " << i;
        if (c.marks[i] == ' ') continue;
        last_visible = c.marks[i] == 'B' ? c.bright : c.base;
        EXPECT_EQ(fg_at(s, x, 7), last_visible) << "'" << c.text[i] << "' at " << i;
    }
    EXPECT_EQ(console::wherex(), 5 + static_cast<int>(c.text.size()));
    EXPECT_EQ(console::wherey(), 7);
    EXPECT_EQ(s.foreground(), last_visible);
    EXPECT_EQ(s.background(), 2);
}

// "ANSi's," shows that an apostrophe does not begin a new word, as the letter after it stays in
// the base colour. "  2 x" shows that leading blanks are passed over and that a digit can be the
// bright start of a word.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwoTone,
    testing::Values(TwoToneCase{"Thank you for", 15, 7, "Bbbbb Bbb Bbb"},
                    TwoToneCase{"FLiNT", 15, 7, "BBbBB"}, TwoToneCase{"ANSi's,", 11, 3, "BBBbbbb"},
                    TwoToneCase{"in joining FLiNT.  ", 13, 5, "Bb Bbbbbbb BBbBBb  "},
                    TwoToneCase{"  2 x", 12, 4, "  B B"}));

// ---- center_cursor -------------------------------------------------------

struct CentreCase {
    // Also becomes part of the test's name, so it must be unique and free of blanks and
    // punctuation.
    const char* name;
    int16_t column;
    int16_t row;
    std::string text;
    int x;  // expected cursor; the start is (7, 3)
    int y;
};

void PrintTo(const CentreCase& c, std::ostream* os) {
    *os << c.name;
}

class CenterCursor : public Effects, public testing::WithParamInterface<CentreCase> {};

TEST_P(CenterCursor, PlacesTheCursorOrLeavesIt) {
    const CentreCase& c = GetParam();
    console::gotoxy(7, 3);
    console::textcolor(9);
    flintapp::center_cursor(c.column, c.row, c.text);
    EXPECT_EQ(console::wherex(), c.x);
    EXPECT_EQ(console::wherey(), c.y);
    EXPECT_EQ(console::screen().foreground(), 9);
}

// The expected column is the centre minus half the length, rounded down: "Exit to DOS" has 11
// characters, giving 40 - 5 = 35. With 79 characters the start is 40 - 39 = 1, while 80 would give
// 0, so the cursor stays at (7, 3); 90 - 1 = 89 is off the screen as well. StopsAtNul counts just
// "ab" and starts at 39, where all nine characters would start at 36.
INSTANTIATE_TEST_SUITE_P(
    Cases, CenterCursor,
    testing::Values(CentreCase{"Empty", 40, 12, "", 7, 3},
                    CentreCase{"ExitToDos", 40, 18, "Exit to DOS", 35, 18},
                    CentreCase{"Heading", 40, 12, "FLiNT Application Generator", 27, 12},
                    CentreCase{"Eighty", 40, 12, std::string(80, 'x'), 7, 3},
                    CentreCase{"SeventyNine", 40, 12, std::string(79, 'x'), 1, 12},
                    CentreCase{"OffTheRight", 90, 5, "ab", 7, 3},
                    CentreCase{"StopsAtNul", 40, 9, std::string("ab\0cdefgh", 9), 39, 9}),
    [](const testing::TestParamInfo<CentreCase>& i) { return std::string(i.param.name); });

// ---- flash_text ----------------------------------------------------------

TEST_F(Effects, FlashShowsNineColoursInTurnOver1350Milliseconds) {
    const std::string text = "Version 1.o";
    console::gotoxy(35, 13);
    console::textbackground(1);
    // Taken after the setup calls, so that frames they may have presented are not counted as part
    // of the flash.
    const std::size_t before = term.frames().size();
    const auto start = term.elapsed();
    flintapp::flash_text(text);

    // Each of the nine writes is followed by a 150 ms pause, so the last one appears at 1200 ms
    // and the call returns at 1350 ms.
    EXPECT_EQ(term.elapsed() - start, 1350ms);
    const auto frames = frames_since(before);
    const std::vector<int> expected = {15, 7, 8, 7, 15, 7, 8, 7, 15};
    ASSERT_EQ(frames.size(), expected.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].at - start, i * 150ms) << "write " << i;
        EXPECT_EQ(frames[i].screen.row_text(13).substr(34, text.size()), text);
        for (int x = 35; x < 35 + static_cast<int>(text.size()); ++x) {
            EXPECT_EQ(fg_at(frames[i].screen, x, 13), expected[i]) << "write " << i << " col " << x;
            EXPECT_EQ(bg_at(frames[i].screen, x, 13), 1);
        }
    }
    // Back on the "V", in white, ready to be written over.
    EXPECT_EQ(console::wherex(), 35);
    EXPECT_EQ(console::wherey(), 13);
    EXPECT_EQ(console::screen().foreground(), 15);
    EXPECT_EQ(console::screen().background(), 1);
}

TEST_F(Effects, FlashAcrossColumn80CoversTheSameCellsEachTime) {
    console::gotoxy(76, 5);
    const std::size_t before = term.frames().size();
    flintapp::flash_text("ABCDEFGH");
    const auto frames = frames_since(before);
    ASSERT_EQ(frames.size(), 9u);
    // Five letters fill columns 76 to 80 and "FGH" wraps to row 6. Each rewrite has to begin at
    // (76, 5) again; going on from where the last one ended would move the text and overwrite the
    // blank after "FGH".
    for (const auto& f : frames) {
        EXPECT_EQ(f.screen.row_text(5).substr(75), "ABCDE");
        EXPECT_EQ(f.screen.row_text(6).substr(0, 4), "FGH ");
    }
    // Frame 2 is the dark grey write and this cell holds the "G", so the wrapped part is
    // recoloured too.
    EXPECT_EQ(fg_at(frames[2].screen, 2, 6), 8);
    EXPECT_EQ(console::wherex(), 76);
    EXPECT_EQ(console::wherey(), 5);
}

TEST_F(Effects, FlashOfNothingOnlyPauses) {
    console::gotoxy(20, 20);
    const console::Screen blank = console::screen();
    // An empty text still takes all nine pauses, so its length has no effect on the timing.
    flintapp::flash_text("");
    EXPECT_EQ(term.elapsed(), 1350ms);
    EXPECT_EQ(term.last_screen().row_text(20), blank.row_text(20));
    EXPECT_EQ(console::wherex(), 20);
    EXPECT_EQ(console::wherey(), 20);
}

// ---- fade_in_text --------------------------------------------------------

TEST_F(Effects, FadeInWritesDarkGreyLightGreyWhiteOver600Milliseconds) {
    const std::string text = "Version 1.o";
    console::gotoxy(35, 13);
    console::textcolor(4);
    const std::size_t before = term.frames().size();
    const auto start = term.elapsed();
    flintapp::fade_in_text(text);

    // Four pauses of 150 ms: one before the first write and one after each of the three.
    EXPECT_EQ(term.elapsed() - start, 600ms);
    const auto frames = frames_since(before);
    ASSERT_EQ(frames.size(), 4u);
    // The first pause comes before anything is written.
    EXPECT_EQ(frames[0].at - start, 0ms);
    EXPECT_EQ(frames[0].screen.row_text(13).substr(34, text.size()), std::string(text.size(), ' '));
    const std::vector<int> expected = {8, 7, 15};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Frame 0 is the blank one, so colour i belongs to frame i + 1: 8 at 150 ms, 7 at 300 ms
        // and 15 at 450 ms.
        const auto& f = frames[i + 1];
        EXPECT_EQ(f.at - start, (i + 1) * 150ms);
        EXPECT_EQ(f.screen.row_text(13).substr(34, text.size()), text);
        for (int x = 35; x < 35 + static_cast<int>(text.size()); ++x)
            EXPECT_EQ(fg_at(f.screen, x, 13), expected[i]) << "write " << i << " col " << x;
    }
    // Resting on the cell after the "o", white current.
    EXPECT_EQ(console::wherex(), 46);
    EXPECT_EQ(console::wherey(), 13);
    EXPECT_EQ(console::screen().foreground(), 15);
}

TEST_F(Effects, FadeInOfNothingOnlyPauses) {
    console::gotoxy(3, 3);
    flintapp::fade_in_text("");
    EXPECT_EQ(term.elapsed(), 600ms);
    EXPECT_EQ(term.last_screen().row_text(3), std::string(80, ' '));
    EXPECT_EQ(console::wherex(), 3);
    EXPECT_EQ(console::wherey(), 3);
}

// ---- the effects' schedule -------------------------------------------------

// The title (27 steps of 150 ms and a closing 2000 ms pause), then the logo
// and the menu's five fade-ins: the menu is up 9050 ms after the title
// began. A step that wakes late (a loaded machine, the process stopped)
// shortens the next one instead of pushing back the rest.
struct StallCase {
    const char* name;
    std::vector<std::size_t> late_steps;  // sleeps that wake 20 ms late, 0 the first
    std::chrono::milliseconds title;      // when the title ends
};

void PrintTo(const StallCase& c, std::ostream* os) {
    *os << c.name;
}

class Stalls : public testing::TestWithParam<StallCase> {};

TEST_P(Stalls, TheMenuArrivesWhenAnUnhurriedOneWould) {
    ScriptedTerminal term;
    const auto bound = console::bind(term);
    // Has to come before the title's first sleep, since steps are numbered from there.
    for (std::size_t step : GetParam().late_steps) term.wake_late(step, 20ms);
    console::clrscr();
    flintapp::show_title();
    EXPECT_EQ(term.elapsed(), GetParam().title);
    console::clrscr();
    flintapp::draw_logo();
    flintapp::draw_menu();
    // The same total holds for each case. When the closing pause ends at 6070 ms, the fade-ins
    // have 2980 ms left instead of 3000, so they must continue the title's schedule rather than
    // start a new one from the current time.
    EXPECT_EQ(term.elapsed(), 9050ms);
}

// Sleeps 0 to 26 are the 150 ms steps and 27 is the closing pause. With sleep 0 late, the first
// step ends at 170 ms and the next is cut to 130 ms, so the second still ends at 300 ms.
INSTANTIATE_TEST_SUITE_P(Title, Stalls,
                         testing::Values(StallCase{"Unhurried", {}, 6050ms},
                                         StallCase{"FirstStepLate", {0}, 6050ms},
                                         StallCase{"LastStepOfAFlashLate", {8}, 6050ms},
                                         StallCase{"TwoStepsLate", {0, 19}, 6050ms},
                                         // The closing pause woken late ends the title late; the
                                         // menu's fade-ins still keep to the schedule.
                                         StallCase{"ClosingPauseLate", {27}, 6070ms}),
                         [](const testing::TestParamInfo<StallCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
