/*
 * Checks the conio-style calls by running them against a scripted terminal instead of a real one.
 * Each test queues its keys first, makes the call, then looks at the returned value, the buffer,
 * the cursor, the shared console::screen() or the frames the terminal recorded. The keys have to
 * be queued before a read, because a read that finds the script used up throws Terminated and does
 * not wait. The line-editing cases bind a terminal of their own, since their parameterised fixture
 * does not come with one.
 */
#include "console/conio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ostream>

#include "console/scripted_terminal.h"
#include "support/scripted_console.h"

using namespace std::chrono_literals;
using console::extended;
using console::plain;
using console::ScriptedTerminal;

namespace {

class Conio : public testing::Test, public support::ScriptedConsole<> {};

}  // namespace

TEST_F(Conio, StartsLightGreyOnBlackAtHome) {
    EXPECT_EQ(console::screen().attr(), 7);
    EXPECT_EQ(console::wherex(), 1);
    EXPECT_EQ(console::wherey(), 1);
}

TEST_F(Conio, WritesUseAndKeepTheCurrentColours) {
    console::textbackground(1);
    console::textcolor(14);
    console::gotoxy(5, 3);
    console::cputs("ab");
    console::putch('c');
    console::cprintf("%d", 42);
    const auto& s = console::screen();
    // Five cells are written from column 5: two by cputs, one by putch and two by cprintf. That
    // fills columns 5 to 9 and leaves the cursor on 10.
    for (int x = 5; x <= 9; ++x) EXPECT_EQ(s.at(x, 3).attr, console::make_attr(14, 1)) << x;
    EXPECT_EQ(s.row_text(3).substr(4, 5), "abc42");
    EXPECT_EQ(console::wherex(), 10);
    EXPECT_EQ(s.foreground(), 14);
    EXPECT_EQ(s.background(), 1);
}

// An extended key takes two calls, so four queued keys give six values: 0, 72, 'a', 0, 80, 3. The
// seventh call finds nothing left and throws.
TEST_F(Conio, GetchGivesZeroThenScanCodeForExtendedKeys) {
    term.push({extended(72), plain('a'), extended(80), plain(3)});
    EXPECT_EQ(console::getch(), 0);
    EXPECT_EQ(console::getch(), 72);
    EXPECT_EQ(console::getch(), 'a');
    EXPECT_EQ(console::getch(), 0);
    EXPECT_EQ(console::getch(), 80);
    EXPECT_EQ(console::getch(), 3);  // Ctrl+C is an ordinary key
    EXPECT_THROW(console::getch(), console::Terminated);
}

TEST_F(Conio, GetchDoesNotEchoAndGetcheDoes) {
    term.push({plain('x'), plain('y')});
    console::gotoxy(10, 10);
    console::getch();
    EXPECT_EQ(console::screen().at(10, 10).ch, ' ');
    console::textcolor(8);
    EXPECT_EQ(console::getche(), 'y');
    // The 'y' lands in the cell where 'x' was read, because the silent getch did not move the
    // cursor.
    EXPECT_EQ(console::screen().at(10, 10), (console::Cell{'y', 8}));
    EXPECT_EQ(console::wherex(), 11);
}

TEST_F(Conio, BlockingReadsPresentTheScreenFirst) {
    console::cputs("shown");
    term.push(plain('k'));
    console::getch();
    ASSERT_FALSE(term.frames().empty());
    EXPECT_EQ(term.frames().back().screen.row_text(1).substr(0, 5), "shown");
}

// Each delay presents the screen before it sleeps, so the second frame carries the time at which
// the first pause ended.
TEST_F(Conio, DelayLastsExactlyItsLengthOnTheClock) {
    console::delay(150);
    console::delay(1350);
    EXPECT_EQ(term.elapsed(), 1500ms);
    ASSERT_EQ(term.frames().size(), 2u);
    EXPECT_EQ(term.frames()[1].at, 150ms);
}

TEST_F(Conio, CgetsWithCapacityThreeKeepsTwoUntilBackspace) {
    term.type("abc");
    term.push({plain(8), plain('d'), plain('e'), plain(13)});
    // The first byte is the capacity on entry and counts the terminator, so 3 leaves room for two
    // characters. cgets puts the length in the second byte and the text from the third on.
    char buf[8] = {3};
    console::gotoxy(20, 5);
    char* text = console::cgets(buf);
    EXPECT_EQ(text, buf + 2);
    EXPECT_STREQ(text, "ad");
    EXPECT_EQ(buf[1], 2);
    const auto& s = console::screen();
    EXPECT_EQ(s.row_text(5).substr(19, 3), "ad ");  // "c" and "e" were refused, not echoed
}

struct EditCase {
    const char* name;
    std::vector<console::PcKey> keys;
    const char* want;
    const char* want_screen;  // the 6 cells from the start of the field
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class CgetsEditing : public testing::TestWithParam<EditCase> {};

TEST_P(CgetsEditing, EditsAsTyped) {
    ScriptedTerminal term;
    const auto bound = console::bind(term);
    for (auto k : GetParam().keys) term.push(k);
    term.push(plain(13));
    // Capacity 6 allows five characters and the terminator. With the two leading bytes that uses 8
    // of the 10.
    char buf[10] = {6};
    console::gotoxy(1, 2);
    EXPECT_STREQ(console::cgets(buf), GetParam().want);
    // Comparing six cells also shows that an erased character was blanked on the screen, not just
    // dropped from the buffer.
    EXPECT_EQ(console::screen().row_text(2).substr(0, 6), GetParam().want_screen);
}

INSTANTIATE_TEST_SUITE_P(
    All, CgetsEditing,
    testing::Values(
        EditCase{"Backspace", {plain('a'), plain('b'), plain(8)}, "a", "a     "},
        EditCase{"LeftArrowErases", {plain('a'), plain('b'), extended(75)}, "a", "a     "},
        EditCase{"BackspaceOnEmptyDoesNothing", {plain(8), plain('q')}, "q", "q     "},
        EditCase{
            "OtherExtendedKeysIgnored", {plain('a'), extended(77), extended(72)}, "a", "a     "},
        EditCase{"ControlKeysIgnored", {plain('a'), plain(9), plain(27), plain(1)}, "a", "a     "},
        EditCase{
            "FullAtCapacityLessOne",
            {plain('1'), plain('2'), plain('3'), plain('4'), plain('5'), plain('6'), plain('7')},
            "12345",
            "12345 "}),
    [](const auto& info) { return std::string(info.param.name); });

// The width does not count the terminator, hence five bytes for a width of 4. "e" and "f" are
// refused, the backspace removes "d", and "Z" takes the freed place.
TEST_F(Conio, GetsKeepsAtMostWidthAndEndsOnNextRow) {
    term.type("abcdef");
    term.push({plain(8), plain('Z'), plain(13)});
    char buf[5];
    console::textcolor(8);
    console::gotoxy(13, 4);
    console::gets(buf, 4);
    EXPECT_STREQ(buf, "abcZ");
    const auto& s = console::screen();
    EXPECT_EQ(s.row_text(4).substr(12, 5), "abcZ ");
    EXPECT_EQ(s.at(13, 4).attr, 8);  // echoed in the current attribute
    EXPECT_EQ(console::wherex(), 1);
    EXPECT_EQ(console::wherey(), 5);
}

TEST_F(Conio, GetsKeepsCp437Bytes) {
    term.push({plain(0x82), plain(0xDB), plain(13)});
    char buf[4];
    console::gets(buf, 3);
    // The cast is needed where char is signed: there 0x82 would compare as a negative number.
    EXPECT_EQ(static_cast<unsigned char>(buf[0]), 0x82);
    EXPECT_EQ(static_cast<unsigned char>(buf[1]), 0xDB);
    EXPECT_EQ(buf[2], '\0');
}

// Without an Enter the two characters typed are not handed back as a line; the read ends by
// exception.
TEST_F(Conio, ClosedInputEndsALineRead) {
    term.type("ab");
    char buf[10];
    EXPECT_THROW(console::gets(buf, 9), console::Terminated);
}
