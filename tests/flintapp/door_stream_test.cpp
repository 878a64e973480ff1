// What a door caller's terminal is sent for every screen of a whole session
// (the title as it flashes, the menu, every questionnaire's pages and
// closing screen, the farewell): libvterm, an emulator we did not write,
// shows each screen's cells exactly; the stream keeps to the subset every
// BBS client draws alike; and ansilove, the art scene's renderer, draws the
// chosen moments pixel for pixel as a picture drawn straight from the cells.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bbs_stream.h"
#include "console/conio.h"
#include "console/cp437.h"
#include "console/renderer.h"
#include "console/scripted_terminal.h"
#include "fixtures/form_harness.h"
#include "flintapp/shell.h"
#include "vterm_screen.h"

using console::Cell;
using console::COLUMNS;
using console::plain;
using console::Renderer;
using console::ROWS;
using console::Screen;
using console::ScriptedTerminal;
using console::Style;

namespace fs = std::filesystem;

namespace {

constexpr Style DOOR{.cp437 = true};

// Every screen of FLiNTAPP: the title, the menu, each questionnaire with
// the menu between them, the farewell.
std::vector<ScriptedTerminal::Frame> whole_session() {
    static const std::vector<ScriptedTerminal::Frame> frames = [] {
        formtest::TempDir dir;
        ScriptedTerminal term;
        const console::PcKey down = console::extended(console::scan::DOWN);
        const console::PcKey enter = plain(console::key::ENTER);
        term.push(enter);
        formtest::script(term, formtest::artist_full());
        term.push({down, enter});
        formtest::script(term, formtest::site_full());
        term.push({down, enter});
        formtest::script(term, formtest::courier_full());
        term.push(plain(console::key::ESC));
        const auto bound = console::bind(term);
        flintapp::main();
        console::present();
        return term.frames();
    }();
    return frames;
}

int palette(int pc) {
    static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi[pc & 7] + (pc & 8);
}

testing::AssertionResult shows(const e2e::VtermScreen& vt, const Screen& s) {
    for (int y = 1; y <= ROWS; ++y)
        for (int x = 1; x <= COLUMNS; ++x) {
            const Cell& want = s.at(x, y);
            const e2e::CellView got = vt.cell(x, y);
            if (got.ch != console::cp437_to_unicode(console::cp437_wire_byte(want.ch)) ||
                got.fg != palette(console::attr_fg(want.attr)) ||
                got.bg != palette(console::attr_bg(want.attr)))
                return testing::AssertionFailure() << "cell (" << x << ", " << y << ") wants "
                                                   << int(want.ch) << "/" << int(want.attr) << "\n"
                                                   << vt.dump();
        }
    if (vt.cursor() != e2e::Position{s.cursor_x(), s.cursor_y()})
        return testing::AssertionFailure() << "cursor";
    return testing::AssertionSuccess();
}

TEST(DoorStream, EveryScreenOfASessionArrivesAsItsCells) {
    const auto frames = whole_session();
    ASSERT_GT(frames.size(), 100u);
    Renderer r(DOOR);
    e2e::VtermScreen vt(COLUMNS, ROWS);
    vt.set_bold_is_bright(true);
    std::string stream;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Screen& s = frames[i].screen;
        // No FLiNTAPP screen puts anything in the bottom-right cell.
        ASSERT_EQ(s.at(COLUMNS, ROWS).ch, ' ') << "frame " << i;
        ASSERT_EQ(console::attr_bg(s.at(COLUMNS, ROWS).attr), 0) << "frame " << i;
        const std::string out = r.render(s);
        vt.write(e2e::cp437_stream_as_utf8(out));
        ASSERT_TRUE(shows(vt, s)) << "frame " << i << " at " << frames[i].at.count();
        stream += out;
    }
    EXPECT_EQ(e2e::bbs_stream_fault(stream), "");
    EXPECT_TRUE(vt.cursor_visible());
}

// ansilove's picture of a stream; the rows it drew (it draws only as far as
// the last row written), black below to a full screen.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    std::string failure;
};

Picture ansilove(const std::string& stream, const fs::path& dir, const std::string& name) {
    Picture p;
    const fs::path in = dir / (name + ".ans");
    const fs::path out = dir / (name + ".png");
    std::ofstream(in, std::ios::binary) << stream;
    const std::string command = "ansilove -q -o '" + out.string() + "' '" + in.string() + "'";
    const int status = std::system(command.c_str());
    if (status != 0) {
        p.failure = "ansilove failed: " + command;
        return p;
    }
    SDL_Surface* loaded = IMG_Load(out.c_str());
    if (!loaded) {
        p.failure = std::string("cannot load ") + out.string() + ": " + IMG_GetError();
        return p;
    }
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    p.width = rgb->w;
    p.height = rgb->h;
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch);
        p.pixels.insert(p.pixels.end(), row, row + rgb->w);
    }
    SDL_FreeSurface(rgb);
    return p;
}

// A stream straight from the cells: each row from its first column, every
// cell's colours set before it, nothing left to the terminal. The
// bottom-right cell is left out (blank on every FLiNTAPP screen): ansilove
// would wrap past it onto a 26th row.
std::string from_the_cells(const Screen& s) {
    std::string out = "\x1b[0m\x1b[2J";
    for (int y = 1; y <= ROWS; ++y) {
        out += "\x1b[" + std::to_string(y) + ";1H";
        for (int x = 1; x <= (y == ROWS ? COLUMNS - 1 : COLUMNS); ++x) {
            const Cell& c = s.at(x, y);
            const int fg = console::attr_fg(c.attr), bg = console::attr_bg(c.attr);
            out += "\x1b[0;" + std::string(fg & 8 ? "1;" : "") +
                   std::to_string(30 + (palette(fg) & 7)) + ";" + std::to_string(40 + palette(bg)) +
                   "m";
            out += static_cast<char>(console::cp437_wire_byte(c.ch));
        }
    }
    return out;
}

// The same picture, both padded with black to the taller.
testing::AssertionResult same_picture(Picture a, Picture b) {
    if (!a.failure.empty()) return testing::AssertionFailure() << a.failure;
    if (!b.failure.empty()) return testing::AssertionFailure() << b.failure;
    if (a.width != b.width)
        return testing::AssertionFailure() << "widths " << a.width << ", " << b.width;
    const int height = std::max(a.height, b.height);
    if (height > 25 * 16) return testing::AssertionFailure() << "taller than 25 rows: " << height;
    for (Picture* p : {&a, &b})
        p->pixels.resize(static_cast<std::size_t>(a.width * height), 0xFF000000u);
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i])
            return testing::AssertionFailure()
                   << "pixel (" << i % static_cast<std::size_t>(a.width) << ", "
                   << i / static_cast<std::size_t>(a.width) << ") differs: " << std::hex
                   << a.pixels[i] << " against " << b.pixels[i];
    return testing::AssertionSuccess();
}

struct Moment {
    const char* name;
    std::function<bool(const Screen&)> is;  // the first frame it holds for
};

bool row_has(const Screen& s, int y, std::string_view text) {
    return s.row_text(y).find(text) != std::string::npos;
}

const Moment kMoments[] = {
    {"title_first_line_flashing", [](const Screen& s) { return row_has(s, 11, "FLiNT"); }},
    {"title_second_line_flashing",
     [](const Screen& s) { return row_has(s, 12, "Application Generator"); }},
    {"title_complete", [](const Screen& s) { return row_has(s, 13, "Version 1.o"); }},
    {"menu", [](const Screen& s) { return row_has(s, 18, "Exit to DOS") && s.cursor_y() == 15; }},
    {"artist_introduction", [](const Screen& s) { return row_has(s, 8, "Thank you for showing"); }},
    {"artist_page_1",
     [](const Screen& s) {
         return row_has(s, 1, "FLiNT Artist Application") && row_has(s, 20, "[");
     }},
    {"artist_page_2", [](const Screen& s) { return row_has(s, 1, "pg. 2"); }},
    {"artist_closing",
     [](const Screen& s) { return row_has(s, 25, "Press a Key") && row_has(s, 14, "FLiNT.APP"); }},
    {"site_page", [](const Screen& s) { return row_has(s, 1, "FLiNT Site Application"); }},
    {"site_closing",
     [](const Screen& s) { return row_has(s, 25, "Press a Key") && row_has(s, 14, "SiTE.APP"); }},
    {"courier_page", [](const Screen& s) { return row_has(s, 1, "Courier"); }},
    {"courier_closing",
     [](const Screen& s) { return row_has(s, 25, "Press a Key") && row_has(s, 14, "CoUR.APP"); }},
    {"farewell", [](const Screen& s) { return row_has(s, 8, "Greets N' Stuff"); }},
};

class AnsiloveMoment : public testing::TestWithParam<Moment> {};

void PrintTo(const Moment& m, std::ostream* os) {
    *os << m.name;
}

TEST_P(AnsiloveMoment, DrawsTheDoorStreamAsTheCells) {
    static const int images = IMG_Init(IMG_INIT_PNG);
    ASSERT_TRUE(images & IMG_INIT_PNG);
    const auto frames = whole_session();
    Renderer r(DOOR);
    std::string stream = "\x1b[0m\x1b[H\x1b[2J";  // as the door starts
    const Screen* at = nullptr;
    for (const auto& f : frames) {
        stream += r.render(f.screen);
        if (GetParam().is(f.screen)) {
            at = &f.screen;
            break;
        }
    }
    ASSERT_NE(at, nullptr) << "no frame shows " << GetParam().name;
    const fs::path dir = fs::path(ANSILOVE_WORK_DIR);
    fs::create_directories(dir);
    const std::string name = GetParam().name;
    EXPECT_TRUE(same_picture(ansilove(stream, dir, name + "_door"),
                             ansilove(from_the_cells(*at), dir, name + "_cells")));
}

INSTANTIATE_TEST_SUITE_P(Moments, AnsiloveMoment, testing::ValuesIn(kMoments),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
