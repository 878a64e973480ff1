#include "console/renderer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bbs_stream.h"
#include "console/cp437.h"
#include "vterm_screen.h"

using console::Cell;
using console::COLUMNS;
using console::make_attr;
using console::Renderer;
using console::ROWS;
using console::Screen;
using console::Style;

namespace {

// The VGA's text colours, the values a true-colour terminal must show.
constexpr uint32_t VGA[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                              0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct NamedStyle {
    const char* name;
    Style style;
};

const NamedStyle kStyles[] = {
    {"utf8", Style{}},
    {"truecolor", Style{.colours = console::Colours::truecolor, .cp437 = false}},
    {"palette256", Style{.colours = console::Colours::palette256}},
    {"cp437", Style{.cp437 = true}},
    {"cp437_truecolor", Style{.colours = console::Colours::truecolor, .cp437 = true}}};

// A terminal that speaks the style: libvterm, fed UTF-8 for the CP437 bytes
// (escape sequences are plain ASCII, so every byte from 0x80 up is text) and
// taking bold for bright as a BBS terminal does.
struct Reader {
    explicit Reader(Style s = {}, int cols = COLUMNS, int rows = ROWS) : style(s), vt(cols, rows) {
        vt.set_bold_is_bright(s.cp437);
    }
    void write(std::string_view bytes) {
        vt.write(style.cp437 ? e2e::cp437_stream_as_utf8(bytes) : std::string(bytes));
    }
    Style style;
    e2e::VtermScreen vt;
};

// The palette entry each PC colour must show as: PC order is black, blue,
// green, cyan, red, magenta, brown, light grey; ANSI order is black, red,
// green, yellow, blue, magenta, cyan, white; the bright half follows.
int expected_palette(int pc) {
    static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi[pc & 7] + (pc & 8);
}

// The character a cell must show: on a CP437 terminal the glyphs of the
// control range show as their printable stand-ins.
char32_t expected_char(uint8_t ch, const Style& style) {
    return console::cp437_to_unicode(style.cp437 ? console::cp437_wire_byte(ch) : ch);
}

// The 256-colour palette's fixed entries nearest the VGA's colours: the
// cube's levels 00, 5F, AF and FF for the VGA's 00, 55, AA and FF, the grey
// ramp's 58 and A8 for the two greys, which are nearer than the cube's.
constexpr int NEAREST256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                240, 63, 83, 87, 203, 207, 227, 231};

// Direct colour and the 256 go to UTF-8 terminals only; a CP437 terminal
// gets the 16.
bool colour_matches(int got, uint32_t got_rgb, int pc, const Style& style) {
    if (!style.cp437 && style.colours == console::Colours::truecolor)
        return got == e2e::RGB_COLOUR && got_rgb == VGA[pc];
    if (!style.cp437 && style.colours == console::Colours::palette256) return got == NEAREST256[pc];
    return got == expected_palette(pc);
}

// Where the renderer knows the terminal is larger than 80x25, the
// bottom-right cell is written like any other; otherwise a CP437 terminal
// is shown its stand-in there, a blank in the stand-in's background.
enum class Corner { last_cell, inside };

// What libvterm shows equals the screen, cell by cell, and the cursor.
testing::AssertionResult shows(const e2e::VtermScreen& vt, const Screen& s, Style style = {},
                               Corner corner = Corner::last_cell) {
    for (int y = 1; y <= ROWS; ++y) {
        for (int x = 1; x <= COLUMNS; ++x) {
            Cell want = s.at(x, y);
            const e2e::CellView got = vt.cell(x, y);
            const bool stand_in =
                style.cp437 && corner == Corner::last_cell && x == COLUMNS && y == ROWS;
            if (stand_in) want = console::bottom_right_stand_in(want);
            const bool same =
                got.ch == expected_char(want.ch, style) &&
                (stand_in ||
                 colour_matches(got.fg, got.fg_rgb, console::attr_fg(want.attr), style)) &&
                colour_matches(got.bg, got.bg_rgb, console::attr_bg(want.attr), style);
            if (!same)
                return testing::AssertionFailure()
                       << "cell (" << x << ", " << y << "): wants byte " << int(want.ch) << " attr "
                       << int(want.attr) << ", shows U+" << std::hex << uint32_t(got.ch) << std::dec
                       << " fg " << got.fg << " (" << std::hex << got.fg_rgb << std::dec << ") bg "
                       << got.bg << " (" << std::hex << got.bg_rgb << std::dec << ")\n"
                       << vt.dump();
        }
    }
    const e2e::Position cursor{s.cursor_x(), s.cursor_y()};
    if (vt.cursor() != cursor)
        return testing::AssertionFailure()
               << "cursor at (" << vt.cursor().x << ", " << vt.cursor().y << "), wants ("
               << cursor.x << ", " << cursor.y << ")";
    if (!vt.cursor_visible()) return testing::AssertionFailure() << "cursor hidden";
    return testing::AssertionSuccess();
}

void put(Screen& s, int x, int y, uint8_t ch, uint8_t attr) {
    s.at(x, y) = Cell{ch, attr};
}

// Every foreground on every background, in block and box characters.
Screen colour_grid() {
    Screen s;
    int i = 0;
    for (int y = 1; y <= ROWS; ++y)
        for (int x = 1; x <= COLUMNS; ++x, ++i)
            put(s, x, y, static_cast<uint8_t>(0xB0 + i % 48), make_attr(i % 16, (i / 16) % 8));
    s.gotoxy(41, 13);
    return s;
}

// All 256 characters, the PC's control-range glyphs and NUL included.
Screen every_character() {
    Screen s;
    for (int i = 0; i < 256; ++i)
        put(s, 1 + i % 64, 2 + i / 64, static_cast<uint8_t>(i), make_attr(15 - i % 16, i % 8));
    s.gotoxy(1, 25);
    return s;
}

// The console as it starts: blank, light grey on black.
Screen blank() {
    return Screen{};
}

// Text against both edges of every row, the bottom-right cell included.
Screen edges() {
    Screen s;
    for (int y = 1; y <= ROWS; ++y) {
        put(s, 1, y, static_cast<uint8_t>('A' + y - 1), make_attr(14, 1));
        put(s, COLUMNS, y, static_cast<uint8_t>('a' + y - 1), make_attr(10, 4));
    }
    s.gotoxy(COLUMNS, ROWS);
    return s;
}

// A few scattered cells changed in the grid: runs, gaps of one and two
// cells, column 80 then column 1, the same column on following rows.
Screen sparse_edits() {
    Screen s = colour_grid();
    for (auto [x, y] : {std::pair{5, 3},
                        {8, 3},
                        {9, 3},
                        {12, 3},
                        {80, 3},
                        {1, 4},
                        {1, 5},
                        {40, 6},
                        {40, 7},
                        {41, 9},
                        {80, 25}})
        put(s, x, y, 0xDB, make_attr(12, 0));
    s.gotoxy(2, 2);
    return s;
}

struct Named {
    const char* name;
    Screen (*make)();
};

void PrintTo(const Named& n, std::ostream* os) {
    *os << n.name;
}

const Named kScreens[] = {{"colour_grid", colour_grid},
                          {"every_character", every_character},
                          {"blank", blank},
                          {"edges", edges},
                          {"sparse_edits", sparse_edits}};

void PrintTo(const NamedStyle& n, std::ostream* os) {
    *os << n.name;
}

class FromScratch : public testing::TestWithParam<std::tuple<Named, NamedStyle>> {
  protected:
    Screen screen() const { return std::get<0>(GetParam()).make(); }
    Style style() const { return std::get<1>(GetParam()).style; }
};

// What a BBS terminal is sent also keeps to the subset every BBS client
// draws alike.
TEST_P(FromScratch, LibvtermShowsTheScreen) {
    Reader term(style());
    Renderer r(style());
    const Screen s = screen();
    const std::string out = r.render(s);
    term.write(out);
    EXPECT_TRUE(shows(term.vt, s, style()));
    if (style().cp437) {
        EXPECT_EQ(e2e::bbs_stream_fault(out), "") << testing::PrintToString(out);
    }
}

TEST_P(FromScratch, UnchangedScreenSendsNothing) {
    Renderer r(style());
    const Screen s = screen();
    r.render(s);
    EXPECT_EQ(r.render(s), "");
}

// The frame a redraw comes in: synchronized output on a UTF-8 terminal,
// only the cursor hidden on a CP437 one.
std::string_view frame_open(const Style& style) {
    return style.cp437 ? "\x1b[?25l" : "\x1b[?2026h\x1b[?25l";
}
std::string_view frame_close(const Style& style) {
    return style.cp437 ? "\x1b[?25h" : "\x1b[?25h\x1b[?2026l";
}

TEST_P(FromScratch, UpdateIsOneBlockWithTheCursorHidden) {
    Renderer r(style());
    const std::string out = r.render(screen());
    EXPECT_TRUE(out.starts_with(frame_open(style()))) << testing::PrintToString(out);
    EXPECT_TRUE(out.ends_with(frame_close(style()))) << testing::PrintToString(out);
}

// After a reset everything is sent again, whatever the terminal showed.
TEST_P(FromScratch, ResetRedrawsOverAnything) {
    Reader term(style());
    Renderer r(style());
    const Screen s = screen();
    term.write(r.render(s));
    term.write("\x1b[1;31;47m\x1b[3;3Hscribbled over\x1b[?25l");
    r.reset();
    term.write(r.render(s));
    EXPECT_TRUE(shows(term.vt, s, style()));
}

std::string style_case_name(const char* screen, const char* style) {
    const std::string st(style);
    return std::string(screen) + (st == "utf8" ? "" : "_" + st);
}

INSTANTIATE_TEST_SUITE_P(Screens, FromScratch,
                         testing::Combine(testing::ValuesIn(kScreens), testing::ValuesIn(kStyles)),
                         [](const auto& info) {
                             return style_case_name(std::get<0>(info.param).name,
                                                    std::get<1>(info.param).name);
                         });

class Transition : public testing::TestWithParam<std::tuple<Named, Named, NamedStyle>> {};

// Only the difference is sent, and it is enough.
TEST_P(Transition, LibvtermShowsTheNewScreen) {
    const Style style = std::get<2>(GetParam()).style;
    Reader term(style);
    Renderer r(style);
    const Screen before = std::get<0>(GetParam()).make();
    const Screen after = std::get<1>(GetParam()).make();
    std::string out = r.render(before);
    out += r.render(after);
    term.write(out);
    EXPECT_TRUE(shows(term.vt, after, style));
    if (style.cp437) {
        EXPECT_EQ(e2e::bbs_stream_fault(out), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, Transition,
                         testing::Combine(testing::ValuesIn(kScreens), testing::ValuesIn(kScreens),
                                          testing::ValuesIn(kStyles)),
                         [](const auto& info) {
                             return style_case_name((std::string(std::get<0>(info.param).name) +
                                                     "_to_" + std::get<1>(info.param).name)
                                                        .c_str(),
                                                    std::get<2>(info.param).name);
                         });

TEST(Renderer, CursorMoveAloneSendsOnlyTheMove) {
    e2e::VtermScreen vt(COLUMNS, ROWS);
    Renderer r;
    Screen s = colour_grid();
    vt.write(r.render(s));
    for (auto [x, y] :
         {std::pair{44, 13}, {40, 13}, {1, 13}, {1, 14}, {1, 1}, {80, 25}, {80, 24}}) {
        s.gotoxy(x, y);
        const std::string out = r.render(s);
        vt.write(out);
        EXPECT_TRUE(shows(vt, s)) << "to (" << x << ", " << y << ")";
        EXPECT_LE(out.size(), std::string("\x1b[25;80H").size()) << "to (" << x << ", " << y << ")";
    }
}

// The menu's key loop: one entry turns white, the next yellow, and the
// cursor follows. Only those cells go out, one move and one colour each.
TEST(Renderer, MenuMoveSendsOnlyTheRecolouredEntries) {
    struct Entry {
        const char* text;
        int x, y;
    };
    const Entry entries[] = {{"Apply as a FLiNT Artist", 29, 15},
                             {"Apply as a FLiNT SiTE", 30, 16},
                             {"Apply as a FLiNT Courier", 28, 17},
                             {"Exit to DOS", 35, 18}};
    auto menu = [&](int selected) {
        Screen s = colour_grid();
        for (int y = 14; y <= 19; ++y)
            for (int x = 3; x <= 78; ++x) put(s, x, y, ' ', make_attr(15, 0));
        for (int n = 0; n < 4; ++n) {
            s.gotoxy(entries[n].x, entries[n].y);
            s.set_attr(make_attr(n == selected ? 14 : 15, 0));
            s.write(entries[n].text);
        }
        const Entry& e = entries[selected];
        s.gotoxy(e.x + static_cast<int>(std::string_view(e.text).size()), e.y);
        return s;
    };

    e2e::VtermScreen vt(COLUMNS, ROWS);
    Renderer r;
    vt.write(r.render(menu(0)));
    const std::string out = r.render(menu(1));
    vt.write(out);
    EXPECT_TRUE(shows(vt, menu(1)));

    // changed cells, one absolute move and one colour change per entry and
    // the final cursor placement: two runs go out without the frame
    const std::size_t cells =
        std::string_view(entries[0].text).size() + std::string_view(entries[1].text).size();
    const std::size_t move = std::string("\x1b[15;29H").size();
    const std::size_t colour = std::string("\x1b[97m").size();
    EXPECT_LE(out.size(), cells + 2 * (move + colour) + move) << testing::PrintToString(out);
}

constexpr std::string_view FRAME_OPEN = "\x1b[?2026h\x1b[?25l";

// A stretch of cells on one row, changed in one go.
struct Run {
    int x, y, length;
};

struct UpdateCase {
    const char* name;
    std::vector<Run> runs;
    int cursor_x, cursor_y;
    bool framed;  // synchronized output and the cursor hidden while drawing
};

void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.name;
}

// The grid with the runs written over it in yellow letters on black: every
// cell of a run differs from the grid's block characters.
Screen grid_with(const UpdateCase& c) {
    Screen s = colour_grid();
    for (const Run& run : c.runs)
        for (int i = 0; i < run.length; ++i)
            put(s, run.x + i, run.y, static_cast<uint8_t>('a' + i % 26), make_attr(14, 0));
    s.gotoxy(c.cursor_x, c.cursor_y);
    return s;
}

const UpdateCase kUpdates[] = {
    {"one_cell", {{10, 5, 1}}, 11, 5, false},
    {"one_word", {{29, 15, 23}}, 52, 15, false},
    {"one_word_cursor_elsewhere", {{29, 15, 23}}, 1, 1, false},
    {"two_runs_in_a_row", {{5, 3, 4}, {20, 3, 6}}, 26, 3, false},
    {"two_rows", {{29, 15, 23}, {30, 16, 21}}, 51, 16, false},
    {"row_end_then_next_row_start", {{70, 3, 11}, {1, 4, 10}}, 11, 4, false},
    {"row_end_cursor_back_on_that_row", {{75, 6, 6}}, 40, 6, false},
    {"whole_row", {{1, 12, 80}}, 1, 13, false},
    {"bottom_right", {{75, 25, 6}}, 1, 1, false},
    {"three_runs_in_a_row", {{5, 3, 2}, {9, 3, 2}, {13, 3, 2}}, 1, 1, true},
    {"three_rows", {{1, 1, 80}, {1, 2, 80}, {1, 3, 80}}, 1, 4, true},
    {"every_row",
     {{1, 1, 80},  {1, 2, 80},  {1, 3, 80},  {1, 4, 80},  {1, 5, 80},  {1, 6, 80},  {1, 7, 80},
      {1, 8, 80},  {1, 9, 80},  {1, 10, 80}, {1, 11, 80}, {1, 12, 80}, {1, 13, 80}, {1, 14, 80},
      {1, 15, 80}, {1, 16, 80}, {1, 17, 80}, {1, 18, 80}, {1, 19, 80}, {1, 20, 80}, {1, 21, 80},
      {1, 22, 80}, {1, 23, 80}, {1, 24, 80}, {1, 25, 80}},
     80,
     25,
     true},
};

class Update : public testing::TestWithParam<std::tuple<UpdateCase, NamedStyle>> {};

// Small updates go out bare, big ones in the frame; either way the
// terminal ends up showing the new screen with the cursor shown where the
// screen has it, and the same screen again costs nothing.
TEST_P(Update, FramedOnlyWhenBig) {
    const UpdateCase& c = std::get<0>(GetParam());
    const Style style = std::get<1>(GetParam()).style;
    Reader term(style);
    Renderer r(style);
    term.write(r.render(colour_grid()));
    const Screen s = grid_with(c);
    const std::string out = r.render(s);
    term.write(out);
    EXPECT_TRUE(shows(term.vt, s, style));
    if (c.framed) {
        EXPECT_TRUE(out.starts_with(frame_open(style))) << testing::PrintToString(out);
        EXPECT_TRUE(out.ends_with(frame_close(style))) << testing::PrintToString(out);
    } else {
        // neither synchronized output nor the cursor's visibility is touched
        EXPECT_EQ(out.find("\x1b[?"), std::string::npos) << testing::PrintToString(out);
    }
    EXPECT_EQ(r.render(s), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, Update,
                         testing::Combine(testing::ValuesIn(kUpdates), testing::ValuesIn(kStyles)),
                         [](const auto& info) {
                             return style_case_name(std::get<0>(info.param).name,
                                                    std::get<1>(info.param).name);
                         });

// The renderer cannot see that something else hid the cursor; once told the
// terminal was drawn over (a reset), even a one-cell change is redrawn in
// the frame, and the cursor is shown again.
TEST(Renderer, RedrawAfterResetShowsTheCursorEvenForOneChangedCell) {
    Reader term;
    Renderer r;
    Screen s = colour_grid();
    term.write(r.render(s));
    term.write("\x1b[?25l");
    r.reset();
    put(s, 10, 5, 'x', make_attr(14, 0));
    const std::string out = r.render(s);
    term.write(out);
    EXPECT_TRUE(out.starts_with(FRAME_OPEN));
    EXPECT_TRUE(shows(term.vt, s));
}

struct WrapCase {
    const char* name;
    Style style;
    std::string_view after_column_80;  // the move to column 1 of the next row
};

void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.name;
}

class AfterColumn80 : public testing::TestWithParam<WrapCase> {};

// After a write in column 80 the cursor's place depends on the terminal:
// the wrap pending (xterm and the rest), no wrap at all (wider than 80
// columns) or, on a BBS terminal, already wrapped. A carriage return and a
// line feed take a UTF-8 terminal to the next row whichever of the first
// two it is; in CP437 only an absolute move will do.
TEST_P(AfterColumn80, NextRowStartsInColumnOne) {
    const Style style = GetParam().style;
    Reader exact(style);
    Reader wider(style, COLUMNS + 20, ROWS + 5);
    Renderer r(style);
    Screen s;
    const std::string first = r.render(s);
    exact.write(first);
    wider.write(first);
    s.gotoxy(71, 3);
    s.write("0123456789abcde");
    const std::string out = r.render(s);
    exact.write(out);
    wider.write(out);
    EXPECT_NE(out.find("9" + std::string(GetParam().after_column_80) + "abcde"), std::string::npos)
        << testing::PrintToString(out);
    EXPECT_TRUE(shows(exact.vt, s, style));
    EXPECT_TRUE(shows(wider.vt, s, style));
    EXPECT_EQ(wider.vt.text(COLUMNS + 1, 3, 20), std::string(20, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Styles, AfterColumn80,
    testing::Values(WrapCase{"utf8", Style{}, "\r\n"},
                    WrapCase{"truecolor",
                             Style{.colours = console::Colours::truecolor, .cp437 = false}, "\r\n"},
                    WrapCase{"cp437", Style{.cp437 = true}, "\x1b[4H"},
                    WrapCase{"cp437_truecolor",
                             Style{.colours = console::Colours::truecolor, .cp437 = true},
                             "\x1b[4H"}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing is ever drawn outside the 80x25 cells of a larger terminal.
testing::AssertionResult blank_beyond_the_screen(const e2e::VtermScreen& vt, int cols, int rows) {
    for (int y = 1; y <= rows; ++y)
        for (int x = y > ROWS ? 1 : COLUMNS + 1; x <= cols; ++x)
            if (vt.cell(x, y).ch != U' ')
                return testing::AssertionFailure()
                       << "cell (" << x << ", " << y << ") shows U+" << std::hex
                       << uint32_t(vt.cell(x, y).ch) << std::dec << "\n"
                       << vt.dump();
    return testing::AssertionSuccess();
}

// A long run of random edits, each read back through libvterm.
class RandomEdits : public testing::TestWithParam<NamedStyle> {};

void random_edits(Style style, int cols, int rows) {
    const bool larger = cols > COLUMNS || rows > ROWS;
    std::mt19937 rng(2026);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Reader term(style, cols, rows);
    Renderer r(style);
    r.set_terminal_size(cols, rows);
    Screen s = every_character();
    std::string stream = r.render(s);
    term.write(stream);
    for (int step = 0; step < 300; ++step) {
        const int runs = pick(0, 4);
        for (int k = 0; k < runs; ++k) {
            const int y = pick(1, ROWS), x = pick(1, COLUMNS);
            const int len = pick(1, COLUMNS - x + 1);
            const uint8_t attr = make_attr(pick(0, 15), pick(0, 7));
            for (int i = 0; i < len; ++i) {
                // runs of one colour with a few cells of others among them
                const uint8_t a = pick(0, 9) == 0 ? make_attr(pick(0, 15), pick(0, 7)) : attr;
                put(s, x + i, y, static_cast<uint8_t>(pick(0, 255)), a);
            }
        }
        s.gotoxy(pick(1, COLUMNS), pick(1, ROWS));
        const std::string out = r.render(s);
        term.write(out);
        ASSERT_TRUE(shows(term.vt, s, style, larger ? Corner::inside : Corner::last_cell))
            << "step " << step;
        ASSERT_TRUE(blank_beyond_the_screen(term.vt, cols, rows)) << "step " << step;
        stream += out;
    }
    if (style.cp437 && !larger) {
        EXPECT_EQ(e2e::bbs_stream_fault(stream), "");
    }
}

TEST_P(RandomEdits, StayInStep) {
    random_edits(GetParam().style, COLUMNS, ROWS);
}

// No wrap at all past column 80: every move after a write there still lands.
TEST_P(RandomEdits, StayInStepOnAWiderTerminal) {
    random_edits(GetParam().style, COLUMNS + 20, ROWS + 5);
}

INSTANTIATE_TEST_SUITE_P(Styles, RandomEdits, testing::ValuesIn(kStyles),
                         [](const auto& info) { return std::string(info.param.name); });

// Brown is the VGA's own dark yellow, not whatever the terminal's theme
// makes of ANSI yellow.
TEST(TrueColour, BrownIsTheVgasOwn) {
    Screen s;
    put(s, 10, 5, 0xDB, make_attr(6, 6));
    Reader term(Style{.colours = console::Colours::truecolor});
    Renderer r(Style{.colours = console::Colours::truecolor});
    const std::string out = r.render(s);
    term.write(out);
    EXPECT_NE(out.find("38;2;170;85;0"), std::string::npos) << testing::PrintToString(out);
    EXPECT_NE(out.find("48;2;170;85;0"), std::string::npos) << testing::PrintToString(out);
    EXPECT_EQ(term.vt.cell(10, 5).fg_rgb, 0xAA5500u);
    EXPECT_EQ(term.vt.cell(10, 5).bg_rgb, 0xAA5500u);
}

// Every SGR parameter list the renderer sent.
std::vector<std::vector<int>> sgr_lists(std::string_view out) {
    std::vector<std::vector<int>> lists;
    for (std::size_t at = out.find("\x1b["); at != std::string_view::npos;
         at = out.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < out.size() &&
               (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == ';'))
            ++end;
        if (end >= out.size() || out[end] != 'm') continue;
        std::vector<int> list;
        std::string_view params = out.substr(at + 2, end - at - 2);
        while (!params.empty()) {
            const std::size_t semi = params.find(';');
            list.push_back(std::stoi(std::string(params.substr(0, semi))));
            params.remove_prefix(semi == std::string_view::npos ? params.size() : semi + 1);
        }
        lists.push_back(list);
    }
    return lists;
}

// ANSI-BBS terminals know bold for the bright colours, not the 90-97 codes.
TEST(Cp437, BrightColoursAreBold) {
    Renderer r(Style{.cp437 = true});
    const std::string out = r.render(colour_grid());
    const auto lists = sgr_lists(out);
    ASSERT_FALSE(lists.empty());
    bool bold_seen = false;
    for (const auto& list : lists) {
        for (int p : list) {
            EXPECT_FALSE(p >= 90 && p <= 107) << "code " << p;
            EXPECT_FALSE(p == 22 || p == 38 || p == 48) << "code " << p;
            bold_seen = bold_seen || p == 1;
        }
    }
    EXPECT_TRUE(bold_seen);
}

// A screen of box and block characters goes out as their CP437 bytes, with
// no UTF-8 anywhere.
TEST(Cp437, CharactersGoOutAsTheirBytes) {
    Screen s;
    s.gotoxy(3, 2);
    s.write("FLiNT \xDB\xDB\xDB \xC4\xC4\xC4 \xFA \x82t\xE9");
    Renderer r(Style{.cp437 = true});
    const std::string out = r.render(s);
    EXPECT_NE(out.find("FLiNT \xDB\xDB\xDB \xC4\xC4\xC4 \xFA \x82t\xE9"), std::string::npos)
        << testing::PrintToString(out);
    for (char c : out) {
        const auto b = static_cast<uint8_t>(c);
        if (b >= 0x80) {
            EXPECT_TRUE(b == 0xDB || b == 0xC4 || b == 0xFA || b == 0x82 || b == 0xE9)
                << "byte " << int(b);
        }
    }
    EXPECT_EQ(out.find(console::cp437_to_utf8(0xDB)), std::string::npos);  // no UTF-8 block
}

// Every byte that goes out as a character is printable on a CP437 terminal:
// the control range's glyphs have stand-ins, everything else is itself.
TEST(Cp437, WireBytesArePrintable) {
    for (int b = 0; b < 256; ++b) {
        const uint8_t ch = static_cast<uint8_t>(b);
        const uint8_t wire = console::cp437_wire_byte(ch);
        const bool control = ch < 0x20 || ch == 0x7F;
        EXPECT_TRUE(wire >= 0x20 && wire != 0x7F) << "byte " << b;
        if (!control) {
            EXPECT_EQ(wire, ch) << "byte " << b;
        }
    }
    EXPECT_EQ(console::cp437_wire_byte(0x00), ' ');  // the PC shows NUL as a blank
}

// Feeds the bytes to a terminal one by one and reports whether a character
// was ever printed with the cursor in the bottom-right cell: a terminal that
// wraps at once scrolls its whole screen up right there.
bool prints_in_bottom_right(Reader& term, std::string_view out) {
    enum { text, esc, csi } state = text;
    bool printed = false;
    for (char c : out) {
        const auto b = static_cast<uint8_t>(c);
        if (state == text && b == 0x1B) {
            state = esc;
        } else if (state == esc) {
            state = b == '[' ? csi : text;
        } else if (state == csi) {
            if (b >= 0x40 && b <= 0x7E) state = text;
        } else if (b >= 0x20) {
            printed = printed || term.vt.cursor() == e2e::Position{COLUMNS, ROWS};
        }
        term.write(std::string_view(&c, 1));
    }
    return printed;
}

struct CornerCase {
    const char* name;
    Style style;
    bool prints_there;  // only terminals that defer the wrap may be sent that
};

void PrintTo(const CornerCase& c, std::ostream* os) {
    *os << c.name;
}

class BottomRight : public testing::TestWithParam<CornerCase> {};

TEST_P(BottomRight, IsWrittenWithoutPrintingThere) {
    const Style style = GetParam().style;
    Reader term(style);
    Renderer r(style);
    Screen s = edges();
    EXPECT_EQ(prints_in_bottom_right(term, r.render(s)), GetParam().prints_there);
    EXPECT_TRUE(shows(term.vt, s, style));
    // the corner alone changes, in a colour other than column 79's
    put(s, COLUMNS, ROWS, 0xDB, make_attr(12, 1));
    put(s, COLUMNS - 1, ROWS, 0xB1, make_attr(3, 5));
    s.gotoxy(1, 1);
    EXPECT_EQ(prints_in_bottom_right(term, r.render(s)), GetParam().prints_there);
    EXPECT_TRUE(shows(term.vt, s, style));  // nothing scrolled, both cells right
}

// On a terminal larger than 80x25 the corner is not the terminal's last
// cell: it is written where it stands, and nothing is pushed past column 80.
TEST(BottomRight, OnALargerTerminalIsWrittenInPlace) {
    const Style style{.cp437 = true};
    Reader term(style, COLUMNS + 20, ROWS + 5);
    Renderer r(style);
    r.set_terminal_size(COLUMNS + 20, ROWS + 5);
    Screen s = edges();
    term.write(r.render(s));
    put(s, COLUMNS, ROWS, 0xDB, make_attr(12, 1));
    put(s, COLUMNS - 1, ROWS, 0xB1, make_attr(3, 5));
    const std::string out = r.render(s);
    term.write(out);
    EXPECT_TRUE(shows(term.vt, s, style, Corner::inside));
    EXPECT_TRUE(blank_beyond_the_screen(term.vt, COLUMNS + 20, ROWS + 5));
    EXPECT_EQ(out.find("\x1b[@"), std::string::npos) << "a character was inserted";
}

INSTANTIATE_TEST_SUITE_P(Styles, BottomRight,
                         testing::Values(CornerCase{"utf8", Style{}, true},
                                         CornerCase{"cp437", Style{.cp437 = true}, false},
                                         CornerCase{"cp437_truecolor",
                                                    Style{.colours = console::Colours::truecolor,
                                                          .cp437 = true},
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What stands in the bottom-right cell of a BBS terminal.
struct StandInCase {
    const char* name;
    Cell cell;
    Cell shown;
};

void PrintTo(const StandInCase& c, std::ostream* os) {
    *os << c.name;
}

class BottomRightStandIn : public testing::TestWithParam<StandInCase> {};

TEST_P(BottomRightStandIn, IsTheClosestBlank) {
    EXPECT_EQ(console::bottom_right_stand_in(GetParam().cell), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, BottomRightStandIn,
    testing::Values(
        StandInCase{"blank_is_itself", {' ', make_attr(14, 1)}, {' ', make_attr(14, 1)}},
        StandInCase{"nul_shows_as_a_blank", {0x00, make_attr(7, 0)}, {' ', make_attr(7, 0)}},
        StandInCase{
            "letter_leaves_its_background", {'x', make_attr(15, 4)}, {' ', make_attr(15, 4)}},
        StandInCase{
            "full_block_is_a_blank_of_its_colour", {0xDB, make_attr(2, 0)}, {' ', make_attr(2, 2)}},
        StandInCase{"bright_full_block_leaves_its_background",
                    {0xDB, make_attr(12, 1)},
                    {' ', make_attr(12, 1)}},
        StandInCase{
            "half_block_leaves_its_background", {0xDC, make_attr(8, 7)}, {' ', make_attr(8, 7)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The checker the CP437 streams are held to must catch what it is there for.
struct SubsetCase {
    const char* name;
    std::string_view stream;
    bool keeps_to_it;
};

void PrintTo(const SubsetCase& c, std::ostream* os) {
    *os << c.name;
}

class BbsSubsetChecker : public testing::TestWithParam<SubsetCase> {};

TEST_P(BbsSubsetChecker, TellsTheSubsetFromTheRest) {
    const std::string fault = e2e::bbs_stream_fault(GetParam().stream);
    EXPECT_EQ(fault.empty(), GetParam().keeps_to_it) << fault;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, BbsSubsetChecker,
    testing::Values(
        SubsetCase{"typical",
                   "\x1b[?25l\x1b[0;1;33;44m\x1b[H\x1b[2J\x1b[3;5HAB\x1b[C\xDB\xFA\x1b[2D"
                   "x\r\n\x1b[4Cy\x1b[25;80H\x1b[K\x1b[?25h\x1b[5m\x1b[m",
                   true},
        SubsetCase{"row_end_then_absolute", "\x1b[1;79Hab\x1b[2;1Hc", true},
        SubsetCase{"insert_character", "\x1b[25;79Hx\x1b[D\x1b[@y", false},
        SubsetCase{"synchronized_output", "\x1b[?2026h\x1b[Hx", false},
        SubsetCase{"bright_code", "\x1b[H\x1b[93mx", false},
        SubsetCase{"direct_colour", "\x1b[H\x1b[38;2;170;85;0mx", false},
        SubsetCase{"character_in_the_corner", "\x1b[25;80Hx", false},
        SubsetCase{"line_feed_on_the_last_row", "\x1b[25;1H\n", false},
        SubsetCase{"relative_move_after_column_80", "\x1b[3;79Hab\x1b[Cc", false},
        SubsetCase{"carriage_return_after_column_80", "\x1b[3;79Hab\rc", false},
        SubsetCase{"character_before_any_position", "x", false},
        SubsetCase{"character_after_erasing_the_display", "\x1b[5;5H\x1b[2Jx", false},
        SubsetCase{"erase_display_below", "\x1b[H\x1b[J", false},
        SubsetCase{"erase_line_left", "\x1b[H\x1b[1K", false},
        SubsetCase{"move_off_the_screen", "\x1b[1;1H\x1b[A", false},
        SubsetCase{"tab", "\x1b[H\tx", false},
        SubsetCase{"escape_not_csi",
                   "\x1b"
                   "7",
                   false},
        SubsetCase{"cut_short", "\x1b[H\x1b[1;3", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A terminal of 24 rows is sent rows 1 to 24 only: the whole screen drawn
// into it scrolls nothing, row 24's cells land where they belong, and the
// cursor stays inside it.
TEST(ShortTerminal, TwentyFourRowsGetTheirRowsOnlyAndNothingScrolls) {
    Reader term(Style{}, COLUMNS, ROWS - 1);
    Renderer r;
    r.set_terminal_size(COLUMNS, ROWS - 1);
    Screen s;
    for (int y = 1; y <= ROWS; ++y) {
        s.gotoxy(1, y);
        s.write("row " + std::to_string(y));
    }
    s.gotoxy(10, 24);
    const std::string out = r.render(s);
    term.write(out);
    EXPECT_EQ(out.find("\x1b[25;"), std::string::npos) << "row 25 addressed";
    for (int y = 1; y < ROWS; ++y)
        EXPECT_EQ(term.vt.row_text(y).substr(0, 7), s.row_text(y).substr(0, 7)) << "row " << y;
    EXPECT_EQ(term.vt.cursor(), (e2e::Position{10, 24}));
}

}  // namespace
