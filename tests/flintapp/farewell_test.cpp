/*
 * Checks the farewell screen as a finished picture: the fixture sets up a colour and cursor, has
 * the screen drawn once, and each test reads a different part of the result. The name line's
 * opening and the heading are compared literally, while the credit and greetings are checked by
 * layout and colour, apart from the closing sentence. The greeting tests share lines(), and the
 * number of lines it finds decides which rows count as drawn.
 */
#include "flintapp/farewell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "console/conio.h"
#include "console/scripted_terminal.h"
#include "support/scripted_console.h"

namespace {

constexpr int BLACK = 0, BLUE = 1, MAGENTA = 5, LIGHT_GREY = 7, LIGHT_BLUE = 9, LIGHT_CYAN = 11,
              LIGHT_MAGENTA = 13, YELLOW = 14, WHITE = 15;

const std::string CLOSING =
    "whoever else thinks they deserve it (if you need a list, just open up the Yellow Pages and "
    "let your fingers do the walking.)";

int fg(const console::Screen& s, int x, int y) {
    return console::attr_fg(s.at(x, y).attr);
}

std::string without_blanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

std::string rstrip(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class Farewell : public testing::Test, public support::ScriptedConsole<> {
  protected:
    void SetUp() override {
        // The menu hands over with the selected entry's yellow current.
        console::textcolor(YELLOW);
        // Starting away from (1, 24) lets the final cursor check prove that show_farewell moved
        // it.
        console::gotoxy(52, 15);
        flintapp::show_farewell();
    }

    // The paragraph's lines on rows 10 to 18, from column 22.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (int y = 10; y <= 18; ++y) {
            // Index 21 is column 22. Blank rows are skipped, so line i sits on row 10 + i only
            // while the block has no gaps, which the greetings test checks separately.
            std::string l = rstrip(s().row_text(y).substr(21));
            if (!l.empty()) out.push_back(l);
        }
        return out;
    }
    const console::Screen& s() const { return console::screen(); }
};

TEST_F(Farewell, NameLineInWhiteAndYellowWithTheCreditAsARamp) {
    const std::string row = rstrip(s().row_text(6));
    // 27 blanks and 15 characters make 42, the shortest row for which the substr(42) further down
    // does not throw.
    ASSERT_GE(row.size(), 27u + 15u);
    EXPECT_EQ(row.substr(0, 27), std::string(27, ' '));
    EXPECT_EQ(row.substr(27, 15), "FLiNTAPP.EXE / ");
    // The text starts at column 28, so column 30 is the small "i", the one light grey cell here.
    // The slash at 41 and the blank at 42 are yellow.
    for (int x = 28; x <= 40; ++x) EXPECT_EQ(fg(s(), x, 6), x == 30 ? LIGHT_GREY : WHITE) << x;
    EXPECT_EQ(fg(s(), 41, 6), YELLOW);
    EXPECT_EQ(fg(s(), 42, 6), YELLOW);

    // The credit: a handle, a blank and a two-digit year.
    const std::string credit = row.substr(42);
    // Searching from the right still finds the year when the handle itself contains blanks.
    const auto blank = credit.rfind(' ');
    ASSERT_NE(blank, std::string::npos);
    EXPECT_GT(blank, 0u);
    EXPECT_EQ(credit.size() - blank - 1, 2u);
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(credit[blank + 1])));
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(credit[blank + 2])));
    // Index 42 is column 43. A credit of ten characters would span 43 to 52, with white at both
    // ends, light magenta at 44 and 51, and magenta between.
    const int first = 43, last = 42 + static_cast<int>(credit.size());
    for (int x = first; x <= last; ++x) {
        const int expected = (x == first || x == last)           ? WHITE
                             : (x == first + 1 || x == last - 1) ? LIGHT_MAGENTA
                                                                 : MAGENTA;
        // A blank shows no foreground, so its colour is left open.
        if (s().at(x, 6).ch != ' ') {
            EXPECT_EQ(fg(s(), x, 6), expected) << x;
        }
    }
}

TEST_F(Farewell, HeadingInTheWhiteTheCreditLeft) {
    EXPECT_EQ(rstrip(s().row_text(8)), std::string(24, ' ') + "Greets N' Stuff: (Had to do it!)");
    for (int x = 25; x < 25 + 32; ++x)
        EXPECT_EQ(s().at(x, 8).attr, console::make_attr(WHITE, BLACK)) << x;
}

TEST_F(Farewell, GreetingsFitTheirBlockAndEndWithTheClosingSentence) {
    const std::vector<std::string> l = lines();
    ASSERT_GE(l.size(), 2u);
    ASSERT_LE(l.size(), 9u);
    std::string paragraph;
    for (std::size_t i = 0; i < l.size(); ++i) {
        const int y = 10 + static_cast<int>(i);
        EXPECT_EQ(s().row_text(y).substr(0, 21), std::string(21, ' ')) << "row " << y;
        EXPECT_LE(l[i].size(), 37u) << "row " << y;
        EXPECT_NE(l[i][0], ' ') << "row " << y;
        paragraph += l[i];
    }
    // The rows hold one paragraph, without gaps.
    for (int y = 10; y < 10 + static_cast<int>(l.size()); ++y) EXPECT_NE(s().at(22, y).ch, ' ');
    // Joining the stripped lines loses the blank at each line break, so both texts are compared
    // without blanks.
    const std::string all = without_blanks(paragraph), tail = without_blanks(CLOSING);
    // Requires some greeting before the closing sentence, and keeps the unsigned subtraction below
    // from wrapping round.
    ASSERT_GT(all.size(), tail.size());
    EXPECT_EQ(all.substr(all.size() - tail.size()), tail);
}

TEST_F(Farewell, EachLineFadesInFromBlueAndAllButTheLastFadeOut) {
    const std::vector<std::string> l = lines();
    // One entry for each of columns 22 to 27, which is why the check of the line's body starts at
    // 28.
    const std::vector<int> opening = {BLUE, BLUE, LIGHT_BLUE, LIGHT_BLUE, LIGHT_CYAN, LIGHT_CYAN};
    for (std::size_t i = 0; i < l.size(); ++i) {
        const int y = 10 + static_cast<int>(i);
        const int end = 21 + static_cast<int>(l[i].size());  // column of the last character
        const bool last = i + 1 == l.size();
        for (int k = 0; k < 6; ++k) EXPECT_EQ(fg(s(), 22 + k, y), opening[k]) << "row " << y;

        int body_end = end;
        if (!last) {
            // From the right: none, one or two blue, two light blue, two light cyan.
            int x = end;
            while (x > end - 2 && fg(s(), x, y) == BLUE) --x;
            // x now stands just left of the blue cells, if there were any. A line of 37 characters
            // ends at column 58; with two blue cells the four colours are expected at 56, 55, 54
            // and 53, and the body ends at 52.
            for (int colour : {LIGHT_BLUE, LIGHT_BLUE, LIGHT_CYAN, LIGHT_CYAN}) {
                EXPECT_EQ(fg(s(), x, y), colour) << "row " << y << " column " << x;
                --x;
            }
            body_end = x;
        }
        for (int x = 28; x <= body_end; ++x) {
            // Unsigned, as std::islower must not be given a negative character value.
            const uint8_t ch = s().at(x, y).ch;
            const int c = fg(s(), x, y);
            // White, or light grey for the lower-case letters of a mixed-case name.
            if (last) {
                EXPECT_EQ(c, WHITE) << "row " << y << " column " << x;
            } else {
                EXPECT_TRUE(c == WHITE || (c == LIGHT_GREY && std::islower(ch)))
                    << "row " << y << " column " << x;
            }
        }
    }
}

TEST_F(Farewell, NothingElseOnTheYellowClearedScreenAndTheCursorBelow) {
    const std::vector<std::string> l = lines();
    for (int y = 1; y <= 25; ++y) {
        // With seven lines of greetings the drawn rows would be 6, 8 and 10 to 16. On these only
        // the background is checked here.
        const bool drawn = y == 6 || y == 8 || (y >= 10 && y < 10 + static_cast<int>(l.size()));
        for (int x = 1; x <= 80; ++x) {
            const console::Cell c = s().at(x, y);
            EXPECT_EQ(console::attr_bg(c.attr), BLACK) << x << "," << y;
            if (!drawn) {
                // The blank cells must carry the yellow from SetUp, so show_farewell has to clear
                // the screen before it selects a colour of its own.
                EXPECT_EQ(c, (console::Cell{' ', console::make_attr(YELLOW, BLACK)}))
                    << x << "," << y;
            }
        }
    }
    EXPECT_EQ(console::wherex(), 1);
    EXPECT_EQ(console::wherey(), 24);
    EXPECT_EQ(term.elapsed().count(), 0);
}

}  // namespace
