// What the questionnaires show: the introduction box, the form pages, the
// closing screen, their pauses and the state they return in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "console/conio.h"
#include "console/scripted_terminal.h"
#include "fixtures/form_harness.h"
#include "flintapp/forms.h"
#include "support/scripted_console.h"

using namespace std::chrono_literals;
using console::Screen;
using console::ScriptedTerminal;
using formtest::Answers;

namespace {

// Parameters print as their names in test output.
using formtest::PrintTo;

constexpr int DARK_GREY = 8, LIGHT_GREY = 7, WHITE = 15, LIGHT_BLUE = 9, BLUE = 1;
constexpr uint8_t DOT = 0xFA, LINE = 0xC4;

int fg(const Screen& s, int x, int y) {
    return console::attr_fg(s.at(x, y).attr);
}

// Consecutive cells of one colour, as (length, colour).
std::vector<std::pair<int, int>> colour_runs(const Screen& s, int y, int from, int to) {
    // Both ends are included, and an empty span gives no runs. Cells coloured 5, 5, 13 give (2,
    // 5), (1, 13). Characters are ignored, so neighbouring cells of equal colour merge even where
    // the text changes, and expected lists must be merged in the same way.
    std::vector<std::pair<int, int>> runs;
    for (int x = from; x <= to; ++x) {
        if (!runs.empty() && runs.back().second == fg(s, x, y)) {
            ++runs.back().first;
        } else {
            runs.push_back({1, fg(s, x, y)});
        }
    }
    return runs;
}

// The answers are held as a function, so each call supplies a complete set for a run that reaches
// the closing screen.
struct Form {
    const char* name;
    void (*run)();
    int bright;
    int base;
    Answers (*answers)();
};

const Form ARTIST{"artist", flintapp::artist_application, 13, 5, formtest::artist_full};
const Form SITE{"site", flintapp::site_application, 12, 4, formtest::site_full};
const Form COURIER{"courier", flintapp::courier_application, 11, 3, formtest::courier_full};

// Runs the form on the keys given until they run out, and returns the
// screen it was waiting on.
class Shown : public testing::Test, public support::ScriptedConsole<> {
  protected:
    // Without the intro key and with no answers, the form stops at its introduction. The result is
    // a reference to the terminal's screen, not a copy, so examine it before driving the terminal
    // further.
    const Screen& wait_screen(const Form& f, const Answers& a, bool intro_key = true) {
        if (intro_key) term.push(console::plain(' '));
        for (const auto& k : a)
            for (auto key : k) term.push(key);
        // Not fatal, because an ASSERT cannot be used in a function that returns a value. If it
        // fails, the form ended early and the screen below is not the one meant.
        EXPECT_TRUE(formtest::ran_out(f.run)) << "the form waits for a further key";
        return term.last_screen();
    }
    formtest::TempDir dir;
};

// n must not be larger than the number of answers. An abbreviation counts as one answer, so 19
// brings the artist's form to its second page.
Answers first(const Answers& a, std::size_t n) {
    return Answers(a.begin(), a.begin() + n);
}

// --- the introduction box ---

class IntroBox : public Shown, public testing::WithParamInterface<Form> {};

TEST_P(IntroBox, BordersSidesAndTheWaitingCursor) {
    const Screen& s = wait_screen(GetParam(), {}, false);
    // Both borders as they look from column 22 to 59, a letter a cell:
    // d dark grey, g light grey, W white.
    //                               22   27   32   37   42   47   52   57
    const std::string_view border = "dddgdggggWggWgWWWWWWWWWgWggWggggdgdddd";
    // Columns 22 to 59 are 38 cells; the check keeps the indexing below within the string.
    ASSERT_EQ(border.size(), 38u);
    // A letter outside the key gives -1, which matches no colour, so a slip in the string fails
    // the test.
    auto colour = [](char letter) {
        return letter == 'd' ? DARK_GREY : letter == 'g' ? LIGHT_GREY : letter == 'W' ? WHITE : -1;
    };
    // The upper and lower border share one colour pattern, corners included. The characters are
    // checked from 23 to 58 only, because the corners differ and follow separately.
    for (int row : {7, 18}) {
        for (int x = 22; x <= 59; ++x)
            EXPECT_EQ(fg(s, x, row), colour(border[static_cast<std::size_t>(x - 22)]))
                << x << "," << row;
        for (int x = 23; x <= 58; ++x) EXPECT_EQ(s.at(x, row).ch, LINE) << x << "," << row;
        // The cells just outside the corners must be blank, so a border drawn too long is caught.
        EXPECT_EQ(s.at(21, row).ch, ' ');
        EXPECT_EQ(s.at(60, row).ch, ' ');
    }
    EXPECT_EQ(s.at(22, 7).ch, 0xDA);
    EXPECT_EQ(s.at(59, 7).ch, 0xBF);
    EXPECT_EQ(s.at(22, 18).ch, 0xC0);
    EXPECT_EQ(s.at(59, 18).ch, 0xD9);

    // Indexed by row minus 8. The list reads the same from both ends, so the sides look alike from
    // the top and from the bottom, and both sides use it.
    const uint8_t sides[] = {0xB3, 0xB3, 0x7C, 0x3A, 0xFA, 0xFA, 0x3A, 0x7C, 0xB3, 0xB3};
    for (int row = 8; row <= 17; ++row) {
        for (int x : {22, 59}) {
            EXPECT_EQ(s.at(x, row).ch, sides[row - 8]) << x << "," << row;
            EXPECT_EQ(fg(s, x, row), DARK_GREY) << x << "," << row;
        }
        // The columns next to the sides stay blank, so no introduction line may touch the box.
        EXPECT_EQ(s.at(23, row).ch, ' ');
        EXPECT_EQ(s.at(58, row).ch, ' ');
    }
    for (int row : {6, 19}) EXPECT_EQ(s.row_text(row), std::string(80, ' '));
    // The lower right corner is at column 59, row 18, so the cursor waits in the cell directly
    // after it.
    EXPECT_EQ(s.cursor_x(), 60);
    EXPECT_EQ(s.cursor_y(), 18);
}

INSTANTIATE_TEST_SUITE_P(Forms, IntroBox, testing::Values(ARTIST, SITE, COURIER),
                         [](const auto& info) { return std::string(info.param.name); });

// A stretch of an introduction line with a colour letter for each character. The stretch may begin
// in the middle of a line, so the column is that of the text given here.
struct IntroText {
    const char* name;
    Form form;
    int row;
    int column;
    std::string text;
    // one letter per character: B bright, b base, W white, C light cyan,
    // c cyan; a blank is not checked
    std::string colours;
};

class IntroTwoTone : public Shown, public testing::WithParamInterface<IntroText> {};

TEST_P(IntroTwoTone, FirstLettersAndCapitalsBright) {
    const IntroText& t = GetParam();
    const Screen& s = wait_screen(t.form, {}, false);
    // Columns count from 1 and string offsets from 0, hence the one less.
    EXPECT_EQ(s.row_text(t.row).substr(t.column - 1, t.text.size()), t.text);
    // Fatal, because the loop uses one index for both strings.
    ASSERT_EQ(t.colours.size(), t.text.size());
    for (std::size_t i = 0; i < t.text.size(); ++i) {
        int expected = 0;
        switch (t.colours[i]) {
            case ' ':
                // Inside the switch this moves the for loop on to the next character, so nothing
                // is checked for a blank.
                continue;
            case 'B':
                expected = t.form.bright;
                break;
            case 'b':
                expected = t.form.base;
                break;
            case 'W':
                expected = WHITE;
                break;
            case 'C':
                expected = 11;
                break;
            case 'c':
                expected = 3;
                break;
            default:
                // Ends the test at once, so a mistyped letter in the table cannot pass as colour
                // 0.
                FAIL() << "unknown colour letter " << t.colours[i];
        }
        EXPECT_EQ(fg(s, t.column + static_cast<int>(i), t.row), expected)
            << "'" << t.text[i] << "' at " << i;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, IntroTwoTone,
    testing::Values(
        IntroText{"artist_group_name", ARTIST, 9, 26,
                  "in joining FLiNT.",
                  "Bb Bbbbbbb BBbBBb"},
        IntroText{"artist_urn_before_a_full_stop", ARTIST, 11, 24,
                  "preparing artists for uRN.  Your",
                  "Bbbbbbbbb Bbbbbbb Bbb WCcb  Bbbb"},
        IntroText{"artist_urn_before_a_comma", ARTIST, 12, 49,
                  "uRN, and",
                  "WCcb Bbb"},
        IntroText{"artist_apostrophes", ARTIST, 17, 24,
                  "ANSi's, then",
                  "BBBbbbb Bbbb"},
        IntroText{"site_group_names", SITE, 9, 30,
                  "in being a FLiNT SiTE.",
                  "Bb Bbbbb B BBbBB BbBBb"},
        IntroText{"site_first_row", SITE, 8, 24,
                  "Thank you for",
                  "Bbbbb Bbb Bbb"},
        IntroText{"courier_group_name", COURIER, 10, 24,
                  "FLiNT courier, you",
                  "BBbBB Bbbbbbbb Bbb"},
        IntroText{"courier_last_row", COURIER, 17, 27,
                  "don't leave",
                  "Bbbbb Bbbbb"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// --- the form pages ---

struct Piece {
    // Characters that share one colour; a title or footer is a row of these, placed side by side
    // without gaps.
    std::string text;
    int colour;
};

// One title or footer line, described by where it starts and the pieces that follow one another
// from there.
struct Heading {
    const char* name;
    Form form;
    std::size_t answered;  // answers given before the page appears
    int row;
    int column;
    std::vector<Piece> pieces;
};

class PageHeading : public Shown, public testing::WithParamInterface<Heading> {};

// Walks along the row with one running column across the pieces, so a wrong length in one shifts
// all checks behind it. The blank cells before and after show that the line neither starts earlier
// nor goes on longer.
TEST_P(PageHeading, TitleAndFooterInTheirPieces) {
    const Heading& h = GetParam();
    const Screen& s = wait_screen(h.form, first(h.form.answers(), h.answered));
    EXPECT_EQ(s.at(h.column - 1, h.row).ch, ' ');
    int x = h.column;
    for (const Piece& p : h.pieces) {
        for (char ch : p.text) {
            // The cast keeps a character above 127 from turning negative in the comparison where
            // char is signed.
            EXPECT_EQ(s.at(x, h.row).ch, static_cast<uint8_t>(ch)) << "column " << x;
            EXPECT_EQ(fg(s, x, h.row), p.colour) << "'" << ch << "' at column " << x;
            ++x;
        }
    }
    EXPECT_EQ(s.at(x, h.row).ch, ' ');
}

// The colours are mirrored around the white middle: dark grey, base, bright, white, bright, base,
// dark grey. The pieces add up to 32 characters, and the last one is the letter o, not a zero.
std::vector<Piece> footer(int bright, int base) {
    return {{"F", DARK_GREY}, {"Li", base}, {"NT", bright},  {" Application Generat", WHITE},
            {"or v", bright}, {"1.", base}, {"o", DARK_GREY}};
}

// The starting columns follow from centring on 80 columns: the 32 characters of the footer from
// column 25 leave 24 blanks on either side, and the site's 22-character title from column 30
// leaves 29. The courier's 25 characters cannot be split evenly, so 28 blanks stand before them
// and 27 behind. The second page's title needs the 19 answers of the first page.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageHeading,
    testing::Values(Heading{"artist_title",
                            ARTIST,
                            0,
                            1,
                            29,
                            {{"F", DARK_GREY},
                             {"Li", 5},
                             {"NT", 13},
                             {" Artist Applic", WHITE},
                             {"at", 13},
                             {"io", 5},
                             {"n", DARK_GREY}}},
                    Heading{"artist_page_2_title",
                            ARTIST,
                            19,
                            1,
                            26,
                            {{"F", DARK_GREY},
                             {"Li", 5},
                             {"NT", 13},
                             {" Artist Application ", WHITE},
                             {"pg", 13},
                             {". ", 5},
                             {"2", DARK_GREY}}},
                    Heading{"site_title",
                            SITE,
                            0,
                            1,
                            30,
                            {{"F", DARK_GREY},
                             {"Li", 4},
                             {"NT", 12},
                             {" Site Applic", WHITE},
                             {"at", 12},
                             {"io", 4},
                             {"n", DARK_GREY}}},
                    Heading{"courier_title",
                            COURIER,
                            0,
                            1,
                            29,
                            {{"F", DARK_GREY},
                             {"Li", 3},
                             {"NT", 11},
                             {" Courier Applic", WHITE},
                             {"at", 11},
                             {"io", 3},
                             {"n", DARK_GREY}}},
                    Heading{"artist_footer", ARTIST, 0, 25, 25, footer(13, 5)},
                    Heading{"artist_page_2_footer", ARTIST, 19, 25, 25, footer(13, 5)},
                    Heading{"site_footer", SITE, 0, 25, 25, footer(12, 4)},
                    Heading{"courier_footer", COURIER, 0, 25, 25, footer(11, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

// One label and its box, written out by hand rather than worked out from a rule. The last two
// flags default to false, so ordinary rows leave them out.
struct Row {
    const char* name;
    Form form;
    std::size_t answered;
    int row;
    int column;  // of the label
    std::string label;
    // Must equal the label's column plus its length; the test checks this. For an unlabelled box
    // it is the label's column itself.
    int open;  // column of the opening bracket, 0: a heading without a box
    // The lengths add up to the width of the box, from which the test finds the closing bracket.
    // Neighbouring entries must differ in colour, since the runs read from the screen come merged.
    std::vector<std::pair<int, int>> dots;  // (length, colour) from the first position
    // Positions 3 and 7 of the box hold full stops in place of dots.
    bool phone = false;
    // The box has < and > for its sides, as the abbreviation's does.
    bool angle = false;
};

class PageRow : public Shown, public testing::WithParamInterface<Row> {};

TEST_P(PageRow, LabelBracketsAndDotRuns) {
    const Row& r = GetParam();
    const Screen& s = wait_screen(r.form, first(r.form.answers(), r.answered));
    const int bright = r.form.bright, base = r.form.base;

    EXPECT_EQ(s.row_text(r.row).substr(r.column - 1, r.label.size()), r.label);
    for (std::size_t i = 0; i < r.label.size(); ++i) {
        // By position in the label: the first character dark grey, two base, two bright, the rest
        // white. A short label such as "2. " ends before the bright part.
        const int expected = i == 0 ? DARK_GREY : i < 3 ? base : i < 5 ? bright : WHITE;
        EXPECT_EQ(fg(s, r.column + static_cast<int>(i), r.row), expected)
            << "label character " << i;
    }
    if (r.open == 0) {
        // A heading has no box, so the cell where a bracket would stand must be blank.
        EXPECT_EQ(s.at(r.column + static_cast<int>(r.label.size()), r.row).ch, ' ');
        return;
    }
    EXPECT_EQ(r.open, r.column + static_cast<int>(r.label.size()));
    int width = 0;
    // For the handle the runs are six tens and a three, 63 in all, so the closing bracket is
    // expected at 12 + 63 + 1 = 76.
    for (auto [length, colour] : r.dots) width += length;
    const int close = r.open + width + 1;
    EXPECT_EQ(s.at(r.open, r.row).ch, r.angle ? '<' : '[');
    EXPECT_EQ(s.at(close, r.row).ch, r.angle ? '>' : ']');
    EXPECT_EQ(fg(s, r.open, r.row), LIGHT_BLUE);
    EXPECT_EQ(fg(s, close, r.row), LIGHT_BLUE);
    // Equality covers the number of runs too, so one cell of a wrong colour splits a run and fails
    // the comparison.
    EXPECT_EQ(colour_runs(s, r.row, r.open + 1, close - 1), r.dots);
    for (int i = 0; i < width; ++i) {
        const bool separator = r.phone && (i == 3 || i == 7);
        EXPECT_EQ(s.at(r.open + 1 + i, r.row).ch, separator ? '.' : DOT) << "position " << i;
    }
}

constexpr int DG = DARK_GREY;

// The phone rows are groups of 3, 3 and 4 with a dark grey separator between them, 12 cells
// altogether. The site's download label ends in a colon without a blank: 24 characters from column
// 42 put its bracket directly behind it, at 66. Unlabelled rows have both label column and bracket
// at 4, and their 71 cells start with a run of 8. The second box on the site's rows 12 and 13 is
// listed under the column of its own label.
INSTANTIATE_TEST_SUITE_P(
    Rows, PageRow,
    testing::Values(
        Row{"artist_handle",
            ARTIST,
            0,
            4,
            4,
            "Handle: ",
            12,
            {{10, 5}, {10, 13}, {10, 5}, {10, 13}, {10, 5}, {10, 13}, {3, 5}}},
        Row{"artist_real_name",
            ARTIST,
            0,
            5,
            4,
            "Real Name: ",
            15,
            {{7, 13}, {10, 5}, {10, 13}, {10, 5}, {10, 13}, {10, 5}, {3, 13}}},
        Row{"artist_abbreviation", ARTIST, 0, 6, 4, "2-Letter Abbr.: ", 20, {{2, 5}}, false, true},
        Row{"artist_voice_phone",
            ARTIST,
            0,
            8,
            4,
            "Voice Phone Number: ",
            24,
            {{3, 13}, {1, DG}, {3, 13}, {1, DG}, {4, 5}},
            true},
        Row{"artist_data_phone",
            ARTIST,
            0,
            9,
            4,
            "Data Phone Number: ",
            23,
            {{3, 5}, {1, DG}, {3, 5}, {1, DG}, {4, 13}},
            true},
        Row{"artist_sysop", ARTIST, 0, 10, 4, "Are you a SysOp: ", 21, {{1, 13}}},
        Row{"artist_bbs_two_blanks",
            ARTIST,
            0,
            11,
            4,
            "Name  and Number of BBS: ",
            29,
            {{3, 5}, {10, 13}, {10, 5}, {10, 13}, {10, 5}, {3, 13}}},
        Row{"artist_users", ARTIST, 0, 12, 4, "# of Users: ", 16, {{6, 5}, {2, 13}}},
        Row{"artist_heading", ARTIST, 0, 17, 4, "Name 3 People Who'll Vouch For You:", 0, {}},
        Row{"artist_reference",
            ARTIST,
            0,
            19,
            4,
            "2. ",
            7,
            {{5, 5}, {10, 13}, {10, 5}, {10, 13}, {10, 5}, {10, 13}, {10, 5}, {3, 13}}},
        Row{"artist_page_2_years_vga",
            ARTIST,
            19,
            6,
            4,
            "Years doing VGA: ",
            21,
            {{1, 5}, {2, 13}}},
        Row{"artist_page_2_heading", ARTIST, 19, 11, 4, "5 Lines Describing Yourself: ", 0, {}},
        Row{"artist_page_2_unlabelled_bright",
            ARTIST,
            19,
            12,
            4,
            "",
            4,
            {{8, 13}, {10, 5}, {10, 13}, {10, 5}, {10, 13}, {10, 5}, {10, 13}, {3, 5}}},
        Row{"artist_page_2_unlabelled_base",
            ARTIST,
            19,
            21,
            4,
            "",
            4,
            {{8, 5}, {10, 13}, {10, 5}, {10, 13}, {10, 5}, {10, 13}, {10, 5}, {3, 13}}},
        Row{"site_handle_on_row_3",
            SITE,
            0,
            3,
            4,
            "Handle: ",
            12,
            {{10, 4}, {10, 12}, {10, 4}, {10, 12}, {10, 4}, {10, 12}, {3, 4}}},
        Row{"site_bbs_number_phone",
            SITE,
            0,
            10,
            4,
            "Number (if Different From Above): ",
            38,
            {{3, 12}, {1, DG}, {3, 12}, {1, DG}, {4, 4}},
            true},
        Row{"site_ld_callers", SITE, 0, 12, 39, "# of LD Callers: ", 56, {{7, 12}, {1, 4}}},
        Row{"site_downloads_no_blank",
            SITE,
            0,
            13,
            42,
            "Avg. D/L's per day in K:",
            66,
            {{5, 4}, {1, 12}}},
        Row{"site_uploads", SITE, 0, 13, 4, "Average U/L's Per Day in K: ", 32, {{6, 4}}},
        Row{"courier_warez_heading", COURIER, 0, 21, 4, "3 Latest Warez:", 0, {}},
        Row{"courier_warez",
            COURIER,
            0,
            22,
            4,
            "1. ",
            7,
            {{5, 11}, {10, 3}, {10, 11}, {10, 3}, {10, 11}, {10, 3}, {10, 11}, {3, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shown, SiteKeepsRowTwoEmpty) {
    // The site's first label is on row 3, one row higher than the other forms', so the row under
    // the title is the one a misplaced table would fill.
    const Screen& s = wait_screen(SITE, {});
    EXPECT_EQ(s.row_text(2), std::string(80, ' '));
}

// The answers land in their boxes, in dark grey, read in table order.
TEST_F(Shown, AnswersEchoAtEachBoxsFirstPositionInDarkGrey) {
    term.push(console::plain(' '));
    for (const auto& k : formtest::artist_full())
        for (auto key : k) term.push(key);
    // The answers are complete but no key follows them, so the form runs out at the closing
    // prompt, with the finished page already in the log.
    ASSERT_TRUE(formtest::ran_out(ARTIST.run));
    // the last screen before the pause after page 1
    const Screen* page = nullptr;
    // Keeps the last match. The clock stands still while keys are read and first moves in the
    // pause after page 1, so the last frame at zero has all of that page's answers on it.
    for (const auto& f : term.frames())
        if (f.at == 0ms) page = &f.screen;
    // Fatal, because the pointer is used from here on.
    ASSERT_NE(page, nullptr);
    struct Echo {
        int x, y;
        std::string text;
    };
    // The coordinates are the first position of each box, so the cell to the left must still be
    // its bracket. Row 6 is the abbreviation, which has an angle bracket there.
    const Echo echoes[] = {{13, 4, "Zed Crane"}, {16, 5, "Ann Oak"},      {21, 6, "zc"},
                           {10, 7, "17"},        {25, 8, "804.555.1212"}, {24, 9, "804.555.3434"},
                           {22, 10, "Y"},        {30, 11, "The Cave"},    {17, 12, "120"},
                           {10, 13, "open"},     {24, 14, "14.4 USR"},    {20, 15, "386DX/40"},
                           {21, 16, "Trident"},  {8, 18, "Moe"},          {8, 24, "Rim"}};
    for (const Echo& e : echoes) {
        EXPECT_EQ(page->row_text(e.y).substr(e.x - 1, e.text.size()), e.text) << "row " << e.y;
        for (int i = 0; i < static_cast<int>(e.text.size()); ++i)
            EXPECT_EQ(fg(*page, e.x + i, e.y), DARK_GREY) << "row " << e.y;
        EXPECT_EQ(page->at(e.x - 1, e.y).ch, e.y == 6 ? '<' : '[') << "row " << e.y;
    }
}

// With the introduction passed and nothing typed, the cursor must already be inside the handle's
// box, and the colour for the echo must be set before the first key arrives.
TEST_F(Shown, ReadingStartsOnTheFirstBoxInDarkGrey) {
    const Screen& s = wait_screen(ARTIST, {});
    EXPECT_EQ(s.cursor_x(), 13);
    EXPECT_EQ(s.cursor_y(), 4);
    EXPECT_EQ(s.foreground(), DARK_GREY);
    EXPECT_EQ(s.background(), 0);
}

// --- the closing screen ---

struct Closing {
    Form form;
    // The rule follows the last text row directly: seven rows from row 10 end on 16 and put it on
    // 17, six rows put it on 16.
    int bottom_rule;
    std::vector<std::string> rows;           // from row 10, column 19
    std::vector<std::pair<int, int>> white;  // (column, row) besides the phone's dots
    // The abbreviation as it appears in the file name the user is told to upload. The artist's
    // answers echo "zc" on the form, while this screen shows it in capitals.
    std::string keys_shown;
};

// The text before the phone number has 30 characters, so on a row starting at column 19 the number
// begins at column 49.
std::string call_row() {
    return std::string("Now call NeX, FLiNT's WHQ, at ") + FLINTAPP_HQ_PHONE + ".";
}

// Prints the form's name for a failing parameter in place of its contents.
void PrintTo(const Closing& c, std::ostream* os) {
    *os << c.form.name;
}

class ClosingScreen : public Shown, public testing::WithParamInterface<Closing> {};

TEST_P(ClosingScreen, RulesTextWhiteLettersAndPrompt) {
    const Closing& c = GetParam();
    const Screen& s = wait_screen(c.form, c.form.answers());
    for (int row : {9, c.bottom_rule}) {
        EXPECT_EQ(s.at(14, row).ch, ' ');
        EXPECT_EQ(s.at(67, row).ch, ' ');
        // The rules run from column 15 to 66, with the end cells in the darker blue and blanks
        // directly outside them.
        for (int x = 15; x <= 66; ++x) {
            EXPECT_EQ(s.at(x, row).ch, LINE) << x << "," << row;
            EXPECT_EQ(fg(s, x, row), x == 15 || x == 66 ? BLUE : LIGHT_BLUE) << x << "," << row;
        }
    }
    // A copy, because the parameter is const and the phone's separators still have to be added to
    // the list.
    auto white = c.white;
    white.push_back({49 + 3, 10});  // the dots inside the phone number
    white.push_back({49 + 7, 10});
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        const int row = 10 + static_cast<int>(i);
        const std::string& text = c.rows[i];
        // 18 blanks, the text and the rest up to 62 make the 80 columns, so nothing else may stand
        // on the row. A text longer than 62 would make the second count wrap.
        EXPECT_EQ(s.row_text(row),
                  std::string(18, ' ') + text + std::string(62 - text.size(), ' '));
        for (int x = 19; x < 19 + static_cast<int>(text.size()); ++x) {
            // A blank cell shows no foreground, so its colour is left unchecked.
            if (s.at(x, row).ch == ' ') continue;
            const bool is_white =
                std::find(white.begin(), white.end(), std::pair{x, row}) != white.end();
            EXPECT_EQ(fg(s, x, row), is_white ? WHITE : LIGHT_GREY) << x << "," << row;
        }
    }
    // On row 14 the text starts at column 19 with "upload ", 7 characters, so the abbreviation is
    // in columns 26 and 27, offset 25 in the string.
    EXPECT_EQ(s.row_text(14).substr(25, 2), c.keys_shown);
    EXPECT_EQ(s.row_text(25).substr(34, 11), "Press a Key");
    // One entry for each character of "Press a Key": white for the P, for the a, for the blank
    // after it and for the K, light grey for the others.
    const int prompt[] = {WHITE, LIGHT_GREY, LIGHT_GREY, LIGHT_GREY, LIGHT_GREY, LIGHT_GREY,
                          WHITE, WHITE,      WHITE,      LIGHT_GREY, LIGHT_GREY};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(fg(s, 35 + i, 25), prompt[i]) << i;
    // The prompt fills columns 35 to 45, and the cursor waits directly behind it.
    EXPECT_EQ(s.cursor_x(), 46);
    EXPECT_EQ(s.cursor_y(), 25);
}

// The listed white cells are lower-case letters inside mixed-case names. On row 14 of the artist's
// screen the i of the file name is 12 characters after column 19, hence 31; in the site's and
// courier's shorter spelling the lower-case letter comes one earlier, at 30. A change in the
// wording of a row shifts these columns too.
INSTANTIATE_TEST_SUITE_P(
    Forms, ClosingScreen,
    testing::Values(
        Closing{
            ARTIST,
            17,
            {call_row(), "Follow all the new user procedures, and call",
             "back in a couple days to see if you have", "been validated.  When you are validated,",
             "upload ZC-FLiNT.APP along with at least 2 of",
             "your best ANSi's, and any VGA, coding, or", "whatever else you wish to include."},
            {{29, 10}, {35, 10}, {31, 14}, {32, 15}},
            "ZC"},
        Closing{
            SITE,
            16,
            {call_row(), "Follow all the new user procedures, and call",
             "back in a couple days to see if you have", "been validated.  When you are validated,",
             "upload ST-SiTE.APP along with anything else", "you think you should include."},
            {{29, 10}, {35, 10}, {30, 14}},
            "ST"},
        Closing{
            COURIER,
            16,
            {call_row(), "Follow all the new user procedures, and call",
             "back in a couple days to see if you have", "been validated.  When you are validated,",
             "upload ZC-CoUR.APP along with anything else", "you think you should include."},
            {{29, 10}, {35, 10}, {30, 14}},
            "ZC"}),
    [](const auto& info) { return std::string(info.param.form.name); });

// --- pauses and the way back to the menu ---

struct Timing {
    // The times are counted on the terminal's own clock from the start of the run, so they are
    // exact and cost no real waiting.
    Form form;
    std::vector<std::chrono::milliseconds> page_shown;  // each page's first frame
    std::chrono::milliseconds closing_shown;
};

// Gives a failing case its form's name in the output.
void PrintTo(const Timing& t, std::ostream* os) {
    *os << t.form.name;
}

class FormTiming : public Shown, public testing::WithParamInterface<Timing> {};

// Reads the pauses off the recorded frames: it looks for the first frame that shows each stage and
// compares the times, so the form has to run to its end first.
TEST_P(FormTiming, HalfASecondAfterEachPageAndTwoBeforeThePrompt) {
    const Timing& t = GetParam();
    formtest::script(term, t.form.answers());
    ASSERT_FALSE(formtest::ran_out(t.form.run));

    std::vector<std::chrono::milliseconds> pages;
    // A negative time means not seen yet, which lets the loop keep the first match and makes a
    // stage that never appears fail the comparison.
    std::chrono::milliseconds closing{-1}, prompt{-1};
    const Screen* previous = nullptr;
    for (const auto& f : term.frames()) {
        const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(f.at);
        // The footer starts at column 25, offset 24. It is absent from the closing screen, whose
        // prompt has that row, so this tells form pages from the rest.
        const bool footer = f.screen.row_text(25).substr(24, 5) == "FLiNT";
        // A page is counted when its title differs from the frame before; later frames of the same
        // page, with answers being echoed, keep the title and are passed over. The very first
        // frame has nothing before it and counts as new.
        const bool fresh_title = !previous || previous->row_text(1) != f.screen.row_text(1);
        if (footer && fresh_title) pages.push_back(at);
        // The left end of the upper rule, at column 15 of row 9, marks the first frame of the
        // closing screen.
        if (closing < 0ms && f.screen.at(15, 9).ch == LINE) closing = at;
        if (prompt < 0ms && f.screen.row_text(25).substr(34, 11) == "Press a Key") prompt = at;
        // Points into the recorded frames, which do not change during the loop.
        previous = &f.screen;
    }
    EXPECT_EQ(pages, t.page_shown);
    EXPECT_EQ(closing, t.closing_shown);
    EXPECT_EQ(prompt, t.closing_shown + 2000ms);
    // The total equals the time of the prompt, so nothing pauses after the last key.
    EXPECT_EQ(term.elapsed(), t.closing_shown + 2000ms);
}

// The artist's two pages each end in half a second: page one at 0, page two at 500, the closing
// screen at 1000 and its prompt at 3000 ms. The others have one page, so their closing screen
// comes at 500 and the prompt at 2500 ms.
INSTANTIATE_TEST_SUITE_P(Forms, FormTiming,
                         testing::Values(Timing{ARTIST, {0ms, 500ms}, 1000ms},
                                         Timing{SITE, {0ms}, 500ms}, Timing{COURIER, {0ms}, 500ms}),
                         [](const auto& info) { return std::string(info.param.form.name); });

class BackToMenu : public Shown, public testing::WithParamInterface<Form> {};

// After a complete run, the console's screen must equal a newly constructed one, so leftover text,
// a moved cursor or a changed colour that takes part in the comparison would show. The attribute
// is then checked by its value as well.
TEST_P(BackToMenu, ScreenClearedCursorHomeLightGreyOnBlack) {
    formtest::script(term, GetParam().answers());
    ASSERT_FALSE(formtest::ran_out(GetParam().run));
    EXPECT_EQ(console::screen(), Screen());
    EXPECT_EQ(console::screen().attr(), console::make_attr(LIGHT_GREY, 0));
}

INSTANTIATE_TEST_SUITE_P(Forms, BackToMenu, testing::Values(ARTIST, SITE, COURIER),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
