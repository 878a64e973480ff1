#include "console/renderer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "console/cp437.h"
#include "vterm_screen.h"

using console::Cell;
using console::COLUMNS;
using console::make_attr;
using console::Renderer;
using console::ROWS;
using console::Screen;

namespace {

// The palette entry each PC colour must show as: PC order is black, blue,
// green, cyan, red, magenta, brown, light grey; ANSI order is black, red,
// green, yellow, blue, magenta, cyan, white; the bright half follows.
int expected_palette(int pc) {
    static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi[pc & 7] + (pc & 8);
}

// What libvterm shows equals the screen, cell by cell, and the cursor.
testing::AssertionResult shows(const e2e::VtermScreen& vt, const Screen& s) {
    for (int y = 1; y <= ROWS; ++y) {
        for (int x = 1; x <= COLUMNS; ++x) {
            const Cell& want = s.at(x, y);
            const e2e::CellView got = vt.cell(x, y);
            const bool same = got.ch == console::cp437_to_unicode(want.ch) &&
                              got.fg == expected_palette(console::attr_fg(want.attr)) &&
                              got.bg == expected_palette(console::attr_bg(want.attr));
            if (!same)
                return testing::AssertionFailure()
                       << "cell (" << x << ", " << y << "): wants byte " << int(want.ch) << " attr "
                       << int(want.attr) << ", shows U+" << std::hex << uint32_t(got.ch) << std::dec
                       << " fg " << got.fg << " bg " << got.bg << "\n"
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

class FromScratch : public testing::TestWithParam<Named> {};

TEST_P(FromScratch, LibvtermShowsTheScreen) {
    e2e::VtermScreen vt(COLUMNS, ROWS);
    Renderer r;
    const Screen s = GetParam().make();
    vt.write(r.render(s));
    EXPECT_TRUE(shows(vt, s));
}

TEST_P(FromScratch, UnchangedScreenSendsNothing) {
    Renderer r;
    const Screen s = GetParam().make();
    r.render(s);
    EXPECT_EQ(r.render(s), "");
}

TEST_P(FromScratch, UpdateIsOneSynchronizedBlockWithTheCursorHidden) {
    Renderer r;
    const std::string out = r.render(GetParam().make());
    EXPECT_TRUE(out.starts_with("\x1b[?2026h\x1b[?25l"));
    EXPECT_TRUE(out.ends_with("\x1b[?25h\x1b[?2026l"));
}

// After a reset everything is sent again, whatever the terminal showed.
TEST_P(FromScratch, ResetRedrawsOverAnything) {
    e2e::VtermScreen vt(COLUMNS, ROWS);
    Renderer r;
    const Screen s = GetParam().make();
    vt.write(r.render(s));
    vt.write("\x1b[1;31;47m\x1b[3;3Hscribbled over\x1b[?25l");
    r.reset();
    vt.write(r.render(s));
    EXPECT_TRUE(shows(vt, s));
}

INSTANTIATE_TEST_SUITE_P(Screens, FromScratch, testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

class Transition : public testing::TestWithParam<std::tuple<Named, Named>> {};

// Only the difference is sent, and it is enough.
TEST_P(Transition, LibvtermShowsTheNewScreen) {
    e2e::VtermScreen vt(COLUMNS, ROWS);
    Renderer r;
    const Screen before = std::get<0>(GetParam()).make();
    const Screen after = std::get<1>(GetParam()).make();
    vt.write(r.render(before));
    vt.write(r.render(after));
    EXPECT_TRUE(shows(vt, after));
}

INSTANTIATE_TEST_SUITE_P(Screens, Transition,
                         testing::Combine(testing::ValuesIn(kScreens), testing::ValuesIn(kScreens)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_to_" +
                                    std::get<1>(info.param).name;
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

    // changed cells, one absolute move and one colour change per entry, the
    // block's fixed frame and the final cursor placement
    const std::size_t cells =
        std::string_view(entries[0].text).size() + std::string_view(entries[1].text).size();
    const std::size_t move = std::string("\x1b[15;29H").size();
    const std::size_t colour = std::string("\x1b[97m").size();
    const std::size_t frame = std::string("\x1b[?2026h\x1b[?25l\x1b[?25h\x1b[?2026l").size();
    EXPECT_LE(out.size(), cells + 2 * (move + colour) + frame + move)
        << testing::PrintToString(out);
}

// A long run of random edits, each read back through libvterm.
TEST(Renderer, RandomEditsStayInStep) {
    std::mt19937 rng(2026);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    e2e::VtermScreen vt(COLUMNS, ROWS);
    Renderer r;
    Screen s = every_character();
    vt.write(r.render(s));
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
        vt.write(r.render(s));
        ASSERT_TRUE(shows(vt, s)) << "step " << step;
    }
}

}  // namespace
