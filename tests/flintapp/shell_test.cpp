/*
 * Drives the program's title, logo, menu and exits against a scripted terminal and checks the
 * resulting screens, colours, cursor and elapsed time. The title and logo tests call their drawing
 * function directly, while the menu tests go through run(), which enters the program at its main
 * function. Keys have to be pushed before run(), because it comes back only when the program
 * returns or asks for a key the script does not have. Afterwards the tests read the terminal's
 * last screen, its clock and its recorded frames, the last to prove what was shown on the way and
 * in which order.
 */
#include "flintapp/shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/conio.h"
#include "console/keys.h"
#include "console/scripted_terminal.h"
#include "fixtures/form_harness.h"
#include "flintapp/farewell.h"
#include "flintapp/logo.h"
#include "flintapp/menu.h"
#include "support/scripted_console.h"

using namespace std::chrono_literals;
using console::extended;
using console::PcKey;
using console::plain;
using console::Screen;
using console::ScriptedTerminal;

namespace {

// Parameters print as their names in test output.
using formtest::PrintTo;

constexpr int BLACK = 0, LIGHT_GREY = 7, DARK_GREY = 8, YELLOW = 14, WHITE = 15;
// Three title lines at 1350 ms each plus the closing pause: 4050 + 2000 = 6050 ms. With the 3000
// ms of MENU_FADES, the first menu waits for its first key at 9050 ms, and the tests compare these
// sums exactly.
constexpr auto TITLE = 3 * 1350ms + 2000ms;
constexpr auto MENU_FADES = 5 * 600ms;

const PcKey UP = extended(console::scan::UP);
const PcKey DOWN = extended(console::scan::DOWN);
const PcKey LEFT = extended(console::scan::LEFT);
const PcKey RIGHT = extended(console::scan::RIGHT);
const PcKey ENTER = plain(console::key::ENTER);
const PcKey ESC = plain(console::key::ESC);

// The bytes of a row given as hex codes with "xN" repeats: "20x3, DC".
std::vector<uint8_t> bytes(const std::string& spec) {
    // For "20x3, DC" the items are "20x3" and " DC". The first gives 0x20 three times, the second
    // 0xDC once, so the result has four bytes. The code is read as hex but the count as decimal,
    // so "DBx13" is thirteen bytes. The space after a comma does no harm because std::stoi skips
    // leading white space.
    std::vector<uint8_t> out;
    std::stringstream in(spec);
    std::string item;
    while (std::getline(in, item, ',')) {
        const auto times = item.find('x');
        const int count = times == std::string::npos ? 1 : std::stoi(item.substr(times + 1));
        // Without an 'x', times is npos and substr(0, npos) takes the whole item, so one
        // expression serves both forms.
        const auto code = static_cast<uint8_t>(std::stoi(item.substr(0, times), nullptr, 16));
        out.insert(out.end(), static_cast<std::size_t>(count), code);
    }
    return out;
}

// n counts from 1, as the selected entry does in the tests, and is lowered by one to index
// menu_items. Rows and columns are screen positions that also count from 1.
struct Entry {
    int n;
    int row;
    int column;
    std::string text;
};
const std::vector<Entry> ENTRIES = {
    {1, 15, 29, "Apply as a FLiNT Artist"},
    {2, 16, 30, "Apply as a FLiNT SiTE"},
    {3, 17, 28, "Apply as a FLiNT Courier"},
    {4, 18, 35, "Exit to DOS"},
};

// Screen columns count from 1 and string positions from 0, hence x - 1. Near the right edge substr
// returns fewer than n characters, so a comparison with the full text then fails instead of
// reading past the row.
std::string text_at(const Screen& s, int x, int y, std::size_t n) {
    return s.row_text(y).substr(static_cast<std::size_t>(x - 1), n);
}

// Every character of the text at (x, y) in the foreground, on black.
void expect_colour(const Screen& s, int x, int y, std::size_t n, int fg, const std::string& what) {
    for (int i = 0; i < static_cast<int>(n); ++i)
        EXPECT_EQ(s.at(x + i, y).attr, console::make_attr(fg, BLACK))
            << what << " column " << x + i;
}

// The menu with entry `selected` in yellow and the others in white.
void expect_menu(const Screen& s, int selected) {
    // Text and colour are checked separately, since row_text carries no attributes. Checking all
    // four entries also proves that the previously highlighted one went back to white.
    EXPECT_EQ(text_at(s, 27, 12, 27), "FLiNT Application Generator");
    expect_colour(s, 27, 12, 27, WHITE, "heading");
    for (const Entry& e : ENTRIES) {
        EXPECT_EQ(text_at(s, e.column, e.row, e.text.size()), e.text);
        expect_colour(s, e.column, e.row, e.text.size(), e.n == selected ? YELLOW : WHITE, e.text);
    }
}

// One cell stands for the whole logo: column 40 lies in the run of thirteen full blocks that fills
// roof columns 34 to 46. A change to the roof there or to its colours also changes how the frame
// searches below tell menu frames from others.
bool shows_logo(const Screen& s) {
    return s.at(40, 1).ch == 0xDB && s.at(40, 1).attr == console::make_attr(WHITE, LIGHT_GREY);
}

class Shell : public testing::Test, public support::ScriptedConsole<> {
  protected:
    // Runs the program; no value when the keys ran out first.
    std::optional<int> run() {
        // The two endings stay distinct: a normal return yields the exit status, even when it is
        // 0, and Terminated yields no value. A test expecting nullopt therefore proves that the
        // program was still waiting for input, and can inspect the screen it was waiting on.
        try {
            return flintapp::main();
        } catch (const console::Terminated&) {
            return std::nullopt;
        }
    }
};

// ---- menu_items ------------------------------------------------------------

TEST(MenuItems, FourSlotsOf128BytesPaddedWithNul) {
    static_assert(sizeof(flintapp::MenuItem) == 128);
    ASSERT_EQ(flintapp::menu_items.size(), 4u);
    for (const Entry& e : ENTRIES) {
        const flintapp::MenuItem& slot = flintapp::menu_items[static_cast<std::size_t>(e.n - 1)];
        EXPECT_EQ(std::string(slot.data()), e.text);
        // The string comparison above stops at the first NUL, so the rest of the slot needs its
        // own loop. For "Exit to DOS" it checks positions 11 to 127.
        for (std::size_t i = e.text.size(); i < slot.size(); ++i) EXPECT_EQ(slot[i], '\0') << i;
    }
}

// ---- the title -------------------------------------------------------------

struct Piece {
    std::string text;
    int fg;
};
struct TitleLine {
    int row;
    int column;
    std::vector<Piece> pieces;
};

TEST_F(Shell, TitleFlashesThreeLinesThenRestsInTheirColoursOnTheStartBackground) {
    // The title sets foregrounds only, so a start-up background shows through.
    console::textbackground(1);
    // Clearing has to follow textbackground, because clrscr fills the screen with the current
    // attribute. In the other order the cells around the title would keep the earlier background.
    console::clrscr();
    flintapp::show_title();
    EXPECT_EQ(term.elapsed(), TITLE);

    // Each line is split wherever its colour changes, and the pieces join up without gaps. Row 12
    // has 2 + 2 + 2 + 9 + 2 + 2 + 2 = 21 characters, so it covers columns 30 to 50.
    const std::vector<TitleLine> lines = {
        {11, 38, {{"F", 15}, {"Li", 7}, {"NT", 8}}},
        {12,
         30,
         {{"Ap", 15}, {"pl", 14}, {"ic", 7}, {"ation Gen", 8}, {"er", 7}, {"at", 14}, {"or", 15}}},
        {13, 35, {{"V", 15}, {"e", 14}, {"r", 7}, {"sio", 8}, {"n ", 7}, {"1.", 14}, {"o", 15}}},
    };
    const Screen& s = console::screen();
    for (const TitleLine& l : lines) {
        int x = l.column;
        for (const Piece& p : l.pieces) {
            EXPECT_EQ(text_at(s, x, l.row, p.text.size()), p.text);
            for (std::size_t i = 0; i < p.text.size(); ++i)
                EXPECT_EQ(s.at(x + static_cast<int>(i), l.row).attr, console::make_attr(p.fg, 1))
                    << p.text << " on row " << l.row;
            x += static_cast<int>(p.text.size());
        }
        // A blank on either side shows that the line has exactly this extent and that the flashing
        // left nothing beside it.
        EXPECT_EQ(s.at(l.column - 1, l.row).ch, ' ');
        EXPECT_EQ(s.at(x, l.row).ch, ' ');
    }
    // The last line starts at column 35 and is 11 characters long, so the cursor rests at 35 + 11
    // = 46. The foreground stays white from its final piece.
    EXPECT_EQ(console::wherex(), 46);
    EXPECT_EQ(console::wherey(), 13);
    EXPECT_EQ(s.foreground(), WHITE);

    // Each line flashes for 1350 ms before it is recoloured; the coloured
    // title stands through the closing pause.
    for (const auto& f : term.frames()) {
        // Row 12 must still be empty while row 11 flashes, which proves that the lines come one
        // after another.
        if (f.at < 1350ms) {
            EXPECT_EQ(f.screen.at(30, 12).ch, ' ');
        }
        if (f.at >= 1350ms) {
            EXPECT_EQ(f.screen.at(38, 11).attr, console::make_attr(15, 1));
        }
        if (f.at >= 1350ms && f.at < 2700ms) {
            EXPECT_EQ(f.screen.at(39, 11).attr, console::make_attr(7, 1));
        }
        if (f.at >= 4050ms) {
            EXPECT_EQ(f.screen, s);
        }
    }
    // The clock has reached 6050 ms, yet the last frame dates from 4050 ms, so the closing pause
    // adds no frame.
    EXPECT_EQ(term.frames().back().at, 4050ms);
}

// ---- the logo --------------------------------------------------------------

class Logo : public Shell {
  protected:
    // The base SetUp has to be called explicitly, since overriding it replaces it. Clearing before
    // the drawing gives every cell the logo leaves alone a known value, which the blank-cell
    // checks below depend on.
    void SetUp() override {
        Shell::SetUp();
        console::clrscr();
        flintapp::draw_logo();
    }
};

TEST_F(Logo, RoofAndFloorCellForCell) {
    const auto roof = bytes(
        "20x15, DC, 20x2, DF, 20, DC, 20, DF, DC, DF, DB, DC, DF, DB, DC, DBx2, DF, DBx13, DF, "
        "DBx2, DC, DB, DF, DC, DB, DF, DC, DF, 20, DC, 20, DF, 20x2, DC, 20x16");
    const auto floor = bytes(
        "DBx15, DF, DBx2, DC, DB, DF, DB, DC, DF, DC, 20, DF, DC, 20, DF, 20x2, DC, 20x13, DC, "
        "20x2, DF, 20, DC, DF, 20, DC, DF, DC, DB, DF, DB, DC, DBx2, DF, DBx16");
    // These are assertions rather than expectations because the loop indexes both vectors up to
    // 79. A miscounted repeat stops the test here instead of reading past the end.
    ASSERT_EQ(roof.size(), 80u);
    ASSERT_EQ(floor.size(), 80u);
    const Screen& s = console::screen();
    for (int x = 1; x <= 80; ++x) {
        EXPECT_EQ(s.at(x, 1).ch, roof[x - 1]) << "roof column " << x;
        EXPECT_EQ(s.at(x, 1).attr, console::make_attr(WHITE, LIGHT_GREY)) << "roof column " << x;
        EXPECT_EQ(s.at(x, 23).ch, floor[x - 1]) << "floor column " << x;
        EXPECT_EQ(s.at(x, 23).attr, console::make_attr(DARK_GREY, LIGHT_GREY))
            << "floor column " << x;
    }
    // The floor wrapped the cursor to row 24; black background, dark grey left.
    EXPECT_EQ(console::wherex(), 1);
    EXPECT_EQ(console::wherey(), 24);
    EXPECT_EQ(s.background(), BLACK);
    EXPECT_EQ(s.foreground(), DARK_GREY);
}

struct Bar {
    int row;
    std::string left;   // columns 1-2 as CP437 bytes
    std::string right;  // columns 79-80
    int fg;
    int bg;
};

TEST_F(Logo, SideBarsFadeOutDownwardsAndBackInTowardsTheFloor) {
    // The codes B0, B1, B2 and DB are CP437's light, medium and dark shades and its full block.
    // Row 2 is made of spaces, so its colour sits entirely in the background. On rows 9, 10, 14
    // and 15 only the outermost columns, 1 and 80, are shaded.
    const std::vector<Bar> bars = {
        {2, "  ", "  ", LIGHT_GREY, LIGHT_GREY},
        {3, "\xB2\xB2", "\xB2\xB2", LIGHT_GREY, BLACK},
        {4, "\xB2\xB2", "\xB2\xB2", LIGHT_GREY, BLACK},
        {5, "\xB1\xB1", "\xB1\xB1", LIGHT_GREY, BLACK},
        {6, "\xB1\xB1", "\xB1\xB1", LIGHT_GREY, BLACK},
        {7, "\xB0\xB0", "\xB0\xB0", LIGHT_GREY, BLACK},
        {8, "\xB0\xB0", "\xB0\xB0", LIGHT_GREY, BLACK},
        {9, "\xB0 ", " \xB0", LIGHT_GREY, BLACK},
        {10, "\xB0 ", " \xB0", LIGHT_GREY, BLACK},
        {14, "\xB0 ", " \xB0", DARK_GREY, BLACK},
        {15, "\xB0 ", " \xB0", DARK_GREY, BLACK},
        {16, "\xB0\xB0", "\xB0\xB0", DARK_GREY, BLACK},
        {17, "\xB0\xB0", "\xB0\xB0", DARK_GREY, BLACK},
        {18, "\xB1\xB1", "\xB1\xB1", DARK_GREY, BLACK},
        {19, "\xB1\xB1", "\xB1\xB1", DARK_GREY, BLACK},
        {20, "\xB2\xB2", "\xB2\xB2", DARK_GREY, BLACK},
        {21, "\xB2\xB2", "\xB2\xB2", DARK_GREY, BLACK},
        {22, "\xDB\xDB", "\xDB\xDB", DARK_GREY, BLACK},
    };
    const Screen& s = console::screen();
    for (const Bar& b : bars) {
        EXPECT_EQ(text_at(s, 1, b.row, 2), b.left) << "row " << b.row;
        EXPECT_EQ(text_at(s, 79, b.row, 2), b.right) << "row " << b.row;
        for (int x : {1, 2, 79, 80}) {
            // Only blanks expected on black are skipped. The spaces of row 2 have a visible light
            // grey background and are still compared.
            if (s.at(x, b.row).ch == ' ' && b.bg == BLACK) continue;  // a blank shows no colour
            EXPECT_EQ(s.at(x, b.row).attr, console::make_attr(b.fg, b.bg))
                << "row " << b.row << " column " << x;
        }
    }
    // Rows 11 to 13 and the space between the lower bars stay as they were.
    const console::Cell blank{};
    for (int y = 11; y <= 22; ++y)
        for (int x = 3; x <= 78; ++x) ASSERT_EQ(s.at(x, y), blank) << x << "," << y;
    for (int y : {11, 12, 13})
        for (int x : {1, 2, 79, 80}) EXPECT_EQ(s.at(x, y), blank) << x << "," << y;
}

TEST_F(Logo, LetterArtUsesOnlyItsCharactersAndColours) {
    // In CP437 these are the full block and the lower, upper, left and right half blocks.
    const std::set<uint8_t> blocks = {0xDB, 0xDC, 0xDF, 0xDD, 0xDE};
    const std::set<uint8_t> on_black = {console::make_attr(WHITE, BLACK),
                                        console::make_attr(LIGHT_GREY, BLACK),
                                        console::make_attr(DARK_GREY, BLACK)};
    const std::set<uint8_t> on_grey = {console::make_attr(WHITE, LIGHT_GREY),
                                       console::make_attr(DARK_GREY, LIGHT_GREY)};
    const Screen& s = console::screen();
    int lower_edges = 0, dark_lower_edges = 0;
    for (int y = 2; y <= 10; ++y) {
        for (int x = 3; x <= 78; ++x) {
            const console::Cell c = s.at(x, y);
            const bool blank = c.ch == ' ';
            EXPECT_TRUE(blank || blocks.count(c.ch)) << x << "," << y;
            if (console::attr_bg(c.attr) == LIGHT_GREY)
                EXPECT_TRUE(blank || on_grey.count(c.attr)) << x << "," << y;
            else
                EXPECT_TRUE(blank || on_black.count(c.attr)) << x << "," << y;
            if (y == 2) {
                EXPECT_TRUE(blank || (c.ch == 0xDC && c.attr == console::make_attr(WHITE, BLACK)))
                    << "top edge " << x;
            }
            // The letters end in upper half blocks on black, so they stop halfway down row 10.
            if (y == 10 && !blank) {
                EXPECT_EQ(c.ch, 0xDF) << "lower edge " << x;
                EXPECT_EQ(console::attr_bg(c.attr), BLACK) << "lower edge " << x;
                ++lower_edges;
                if (console::attr_fg(c.attr) == DARK_GREY) ++dark_lower_edges;
            }
        }
    }
    // More than half of the lower edge must be dark grey: 6 of 10 passes, 5 of 10 does not. An
    // edge with no cells fails too, as 0 is not greater than 0.
    EXPECT_GT(dark_lower_edges * 2, lower_edges);
}

TEST_F(Logo, LightFacesStandAsFiveSeparateLetters) {
    // Columns holding a light face on rows 3 to 9 form one group per letter.
    // A face is light grey background, or a light grey full or side half block.
    const Screen& s = console::screen();
    // Upper and lower half blocks in light grey on another background do not count as a face, so
    // edges of that kind cannot join two letters into one group.
    auto light = [&](int x, int y) {
        const console::Cell c = s.at(x, y);
        if (console::attr_bg(c.attr) == LIGHT_GREY) return true;
        return console::attr_fg(c.attr) == LIGHT_GREY &&
               (c.ch == 0xDB || c.ch == 0xDD || c.ch == 0xDE);
    };
    // The 81 elements let screen columns index the vector directly. Column 2 is never set, so a
    // face in column 3 is correctly taken as the start of a group.
    std::vector<bool> face(81, false);
    for (int y = 3; y <= 9; ++y)
        for (int x = 3; x <= 78; ++x)
            if (light(x, y)) face[x] = true;
    std::vector<int> widths;
    for (int x = 3; x <= 78; ++x) {
        // A column whose left neighbour has no face opens a new group, and each face column widens
        // the latest one. Faces in columns 5, 6 and 9 would give the widths 2 and 1.
        if (!face[x]) continue;
        if (!face[x - 1]) widths.push_back(0);
        ++widths.back();
    }
    ASSERT_EQ(widths.size(), 5u) << "F, L, i, N, T";
    // The lower-case i is the narrowest.
    for (std::size_t i : {0u, 1u, 3u, 4u}) EXPECT_LT(widths[2], widths[i]);
    // ... and its dot stands apart from its stem, unlike the L's solid stem.
    std::vector<int> starts;
    for (int x = 3; x <= 78; ++x)
        if (face[x] && !face[x - 1]) starts.push_back(x);
    // Looks at two columns from the given one and returns a character per row from 3 to 9, '#'
    // where either holds a light face. A solid stem gives "#######", while a dot above a stem
    // could give "#.#####". As the first and last rows must be '#', the gap has to lie between
    // them.
    auto rows_with_face = [&](int from) {
        std::string rows;
        for (int y = 3; y <= 9; ++y) {
            bool any = false;
            for (int x = from; x < from + 2; ++x) any = any || light(x, y);
            rows += any ? '#' : '.';
        }
        return rows;
    };
    EXPECT_EQ(rows_with_face(starts[1]), "#######") << "L";
    const std::string i = rows_with_face(starts[2]);
    EXPECT_EQ(i.front(), '#') << i;
    EXPECT_EQ(i.back(), '#') << i;
    EXPECT_NE(i.find('.'), std::string::npos) << i;
}

// ---- the menu --------------------------------------------------------------

TEST_F(Shell, MenuFadesInAfterTheTitleWithTheFirstEntryYellow) {
    EXPECT_EQ(run(), std::nullopt);  // stopped at the first key read
    EXPECT_EQ(term.elapsed(), TITLE + MENU_FADES);
    const Screen& s = term.last_screen();
    EXPECT_TRUE(shows_logo(s));
    expect_menu(s, 1);
    // The cursor blinks just right of the highlighted entry.
    EXPECT_EQ(s.cursor_x(), 52);
    EXPECT_EQ(s.cursor_y(), 15);

    // During the fades each entry goes dark grey, light grey, white in turn.
    std::vector<int> artist_colours;
    for (const auto& f : term.frames()) {
        if (f.at < TITLE) continue;
        // Follows the first letter of the first entry and notes a colour only when it differs from
        // the one before, so the number of frames in each step does not matter. Requiring an 'A'
        // leaves out the frames before the text appears.
        const console::Cell c = f.screen.at(29, 15);
        if (c.ch == 'A' &&
            (artist_colours.empty() || artist_colours.back() != console::attr_fg(c.attr)))
            artist_colours.push_back(console::attr_fg(c.attr));
    }
    EXPECT_EQ(artist_colours, (std::vector<int>{DARK_GREY, LIGHT_GREY, WHITE, YELLOW}));
}

struct KeyCase {
    const char* name;
    std::vector<PcKey> keys;
    int selected;
};

class MenuKeys : public Shell, public testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeys, MoveTheHighlight) {
    for (PcKey k : GetParam().keys) term.push(k);
    EXPECT_EQ(run(), std::nullopt);
    // Every key was consumed, including those with no effect, so an ignored key does not end the
    // menu or stay in the queue.
    EXPECT_EQ(term.keys_read(), GetParam().keys.size());
    // Keys redraw only entries; they take no time.
    EXPECT_EQ(term.elapsed(), TITLE + MENU_FADES);
    expect_menu(term.last_screen(), GetParam().selected);
}

// The highlight stops at both ends instead of wrapping: five Downs end on entry 4. Capital P and H
// act as Down and Up because their character codes, 0x50 and 0x48, equal the scan codes of those
// arrows. The lower-case letters have other codes and do nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuKeys,
    testing::Values(KeyCase{"Down", {DOWN}, 2}, KeyCase{"DownDownUp", {DOWN, DOWN, UP}, 2},
                    KeyCase{"UpOnFirst", {UP}, 1},
                    KeyCase{"DownPastLast", {DOWN, DOWN, DOWN, DOWN, DOWN}, 4},
                    KeyCase{"CapitalP", {plain('P')}, 2},
                    KeyCase{"CapitalH", {plain('P'), plain('P'), plain('H')}, 2},
                    KeyCase{"LowerCaseP", {plain('p')}, 1},
                    KeyCase{"LowerCaseH", {DOWN, plain('h')}, 2},
                    KeyCase{"LeftRight", {DOWN, LEFT, RIGHT, RIGHT}, 2},
                    KeyCase{"OtherKeys", {plain('x'), plain(' '), extended(console::scan::F1)}, 1}),
    [](const testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// ---- leaving the menu ------------------------------------------------------

// What the farewell looks like when the menu hands over in yellow on black.
Screen expected_farewell() {
    // The reference is drawn on a terminal of its own. The colour is set first so that the
    // farewell starts from the same state as when the menu hands over, and the returned screen is
    // copied before the binding ends.
    ScriptedTerminal reference;
    const auto bound = console::bind(reference);
    console::textcolor(YELLOW);
    flintapp::show_farewell();
    return console::screen();
}

struct LeaveCase {
    const char* name;
    std::vector<PcKey> keys;
};

class Leaving : public Shell, public testing::WithParamInterface<LeaveCase> {};

TEST_P(Leaving, EndsOnTheFarewellWithStatus0AndNoQuestionnaire) {
    for (PcKey k : GetParam().keys) term.push(k);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(term.keys_left(), 0u);
    EXPECT_EQ(term.elapsed(), TITLE + MENU_FADES);
    // The screen is copied before expected_farewell() binds another terminal, after which
    // console::screen() need not refer to this run.
    const Screen got = console::screen();
    EXPECT_EQ(got.cursor_x(), 1);
    EXPECT_EQ(got.cursor_y(), 24);
    EXPECT_EQ(got, expected_farewell());
    // No introduction box was ever shown.
    for (const auto& f : term.frames()) EXPECT_NE(f.screen.at(22, 7).ch, 0xDA);
}

// Esc leaves from whichever entry is highlighted, while Enter leaves only on the fourth, which
// takes three moves down to reach.
INSTANTIATE_TEST_SUITE_P(
    Ways, Leaving,
    testing::Values(LeaveCase{"EscOnFirst", {ESC}}, LeaveCase{"EscOnThird", {DOWN, DOWN, ESC}},
                    LeaveCase{"EnterOnExitToDos", {DOWN, DOWN, DOWN, ENTER}},
                    LeaveCase{"CapitalPToExit", {plain('P'), plain('P'), plain('P'), ENTER}}),
    [](const testing::TestParamInfo<LeaveCase>& i) { return std::string(i.param.name); });

TEST_F(Shell, EnterDuringTheTitleOpensTheArtistFormOnceTheMenuHasFadedIn) {
    // The key is queued before the program starts, so it is available throughout the title. The
    // full elapsed time checked below shows that it cuts neither the title nor the fades short.
    term.push(ENTER);
    EXPECT_EQ(run(), std::nullopt);  // stopped in the questionnaire's first wait
    EXPECT_EQ(term.keys_read(), 1u);
    EXPECT_EQ(term.elapsed(), TITLE + MENU_FADES);

    bool menu_seen = false;
    // The menu and the questionnaire's first box appear at the same clock time, so their order can
    // be proved only by the order of the frames. The search ends at the first frame with the box's
    // corner at column 22, row 7.
    for (const auto& f : term.frames()) {
        if (f.screen.at(22, 7).ch == 0xDA) {
            EXPECT_TRUE(menu_seen) << "the questionnaire came before the menu";
            break;
        }
        if (shows_logo(f.screen) && f.screen.at(29, 15).attr == console::make_attr(YELLOW, BLACK)) {
            EXPECT_EQ(f.at, TITLE + MENU_FADES);
            menu_seen = true;
        }
    }
    EXPECT_TRUE(menu_seen);
    const Screen& s = term.last_screen();
    EXPECT_EQ(s.at(22, 7).ch, 0xDA);
    EXPECT_EQ(text_at(s, 26, 9, 17), "in joining FLiNT.");
}

TEST_F(Shell, SelectionOutlivesAQuestionnaireAndTheMenuIsDrawnAfresh) {
    formtest::TempDir dir;
    term.push({DOWN, ENTER});
    formtest::script(term, formtest::site_empty());
    EXPECT_EQ(run(), std::nullopt);  // stopped at the redrawn menu's first key read
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"ab-SiTE.APP"}));

    const auto& frames = term.frames();
    // The questionnaire's last frame, then the second pass of the menu.
    std::size_t last_form = 0;
    // Title frames have no logo either, but the loop keeps the last match, so the questionnaire's
    // frames override them. The next frame then opens the second pass, and the assertions below
    // keep that index in range.
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (!shows_logo(frames[i].screen)) last_form = i;
    ASSERT_GT(last_form, 0u);
    ASSERT_LT(last_form + 1, frames.size());
    const auto second_pass = frames[last_form + 1].at;
    // The second pass lasts 3000 ms, the fades alone, so the title is not shown again.
    EXPECT_EQ(term.elapsed() - second_pass, MENU_FADES);
    // The pass began with the logo on a cleared screen, before any text faded in.
    EXPECT_EQ(text_at(frames[last_form + 1].screen, 29, 15, 23), std::string(23, ' '));
    expect_menu(term.last_screen(), 2);
}

}  // namespace
