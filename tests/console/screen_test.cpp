/*
 * Checks the cells, cursor and current attribute of a console::Screen, a grid of 80 columns by 25
 * rows counted from 1. Each test builds its own Screen, so none depends on another. It moves,
 * colours and writes, then reads the result back through at, row_text and the cursor getters.
 * Colour calls must come before the write or clear they are meant to affect.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

using console::Cell;
using console::Screen;

TEST(Screen, StartsBlankInLightGreyWithCursorHome) {
    Screen s;
    EXPECT_EQ(s.attr(), 7);
    EXPECT_EQ(s.cursor_x(), 1);
    EXPECT_EQ(s.cursor_y(), 1);
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) ASSERT_EQ(s.at(x, y), (Cell{' ', 7}));
}

struct GotoCase {
    int x, y;
    int want_x, want_y;
};

void PrintTo(const GotoCase& c, std::ostream* os) {
    *os << "gotoxy(" << c.x << ", " << c.y << ")";
}
class ScreenGotoxy : public testing::TestWithParam<GotoCase> {};

TEST_P(ScreenGotoxy, MovesInsideAndIgnoresOutside) {
    Screen s;
    // Starts away from home and the edges so that an ignored move can be told from a clamped one:
    // 81, 3 must leave 10, 5, not 80, 3.
    s.gotoxy(10, 5);
    s.gotoxy(GetParam().x, GetParam().y);
    EXPECT_EQ(s.cursor_x(), GetParam().want_x);
    EXPECT_EQ(s.cursor_y(), GetParam().want_y);
}
INSTANTIATE_TEST_SUITE_P(All, ScreenGotoxy,
                         testing::Values(GotoCase{1, 1, 1, 1}, GotoCase{80, 25, 80, 25},
                                         GotoCase{81, 3, 10, 5}, GotoCase{3, 26, 10, 5},
                                         GotoCase{0, 3, 10, 5}, GotoCase{3, 0, 10, 5},
                                         GotoCase{-40, 12, 10, 5}));

TEST(Screen, WritingColumn80WrapsToNextRow) {
    Screen s;
    // The a lands in column 79 and the b in column 80, and the wrap comes at once, without waiting
    // for a third character.
    s.gotoxy(79, 3);
    s.write("ab");
    EXPECT_EQ(s.at(79, 3).ch, 'a');
    EXPECT_EQ(s.at(80, 3).ch, 'b');
    EXPECT_EQ(s.cursor_x(), 1);
    EXPECT_EQ(s.cursor_y(), 4);
}

TEST(Screen, WritingLastCellScrollsUpOneLine) {
    Screen s;
    s.gotoxy(1, 1);
    s.write("top");
    s.gotoxy(1, 2);
    s.write("second");
    // Set after the first two writes, so that Z and the row the scroll uncovers are alone in
    // having these colours.
    s.textcolor(14);
    s.textbackground(1);
    s.gotoxy(80, 25);
    s.write("Z");
    // Row 1 scrolled away, row 2 became row 1, Z moved up to row 24.
    EXPECT_EQ(s.row_text(1).substr(0, 6), "second");
    EXPECT_EQ(s.at(80, 24), (Cell{'Z', console::make_attr(14, 1)}));
    // The new bottom row is blank in the current attribute.
    EXPECT_EQ(s.at(1, 25), (Cell{' ', console::make_attr(14, 1)}));
    EXPECT_EQ(s.cursor_x(), 1);
    EXPECT_EQ(s.cursor_y(), 25);
}

TEST(Screen, LineFeedKeepsColumnAndCarriageReturnGoesToColumnOne) {
    Screen s;
    s.gotoxy(10, 10);
    // Writing a and b moves the cursor from column 10 to 12; the line feed keeps 12 on row 11, so
    // c and d end at column 14.
    s.write("ab\ncd");
    EXPECT_EQ(s.at(12, 11).ch, 'c');
    EXPECT_EQ(s.cursor_x(), 14);
    s.write("\rX");
    EXPECT_EQ(s.at(1, 11).ch, 'X');
    EXPECT_EQ(s.cursor_y(), 11);
}

TEST(Screen, LineFeedOnLastRowScrolls) {
    Screen s;
    // Gives row 1 some text, so that finding it blank later proves the scroll.
    s.write("first");
    s.gotoxy(5, 25);
    s.write("\n");
    EXPECT_EQ(s.cursor_x(), 5);
    EXPECT_EQ(s.cursor_y(), 25);
    EXPECT_EQ(s.row_text(1), std::string(80, ' '));
}

TEST(Screen, ClrscrFillsWithCurrentAttributeAndHomesCursor) {
    Screen s;
    s.textcolor(14);
    s.textbackground(4);
    s.gotoxy(40, 20);
    s.clrscr();
    EXPECT_EQ(s.cursor_x(), 1);
    EXPECT_EQ(s.cursor_y(), 1);
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) ASSERT_EQ(s.at(x, y), (Cell{' ', console::make_attr(14, 4)}));
}

TEST(Screen, ColoursChangeIndependently) {
    Screen s;
    s.textbackground(3);
    s.textcolor(12);
    EXPECT_EQ(s.foreground(), 12);
    EXPECT_EQ(s.background(), 3);
    s.textcolor(9);
    EXPECT_EQ(s.background(), 3);
    s.textbackground(0);
    EXPECT_EQ(s.foreground(), 9);
}
