// The real stroller2 drawing its walk inside a pseudo-terminal in half
// blocks, read back through libvterm: each cell's two colours are the
// scene's at the cell's sample points, a stop and a continue draw it again, a
// resize fits it to the new size, and Enter gives the closing message in
// text with the terminal restored.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "pty_session.h"
#include "stroller2/pc/machine.h"
#include "stroller2/pc/picture_maths.h"
#include "stroller2/pc/term/terminal_pictures.h"
#include "stroller2/pcx.h"
#include "stroller2/stroller2.h"
#include "stroller2_dialogue.h"

namespace {

using namespace std::chrono_literals;

constexpr auto STEP = 10s;  // a screen of the dialogue, a frame
constexpr auto EXIT = 10s;
constexpr char32_t HALF_BLOCK = U'\u2580';

uint32_t rgb_of(const pc::DacEntry& d) {
    return uint32_t{pc::dac_to_8bit(d.r)} << 16 | uint32_t{pc::dac_to_8bit(d.g)} << 8 |
           pc::dac_to_8bit(d.b);
}

// The first scene as the demo shows it: b0.res in ship.res's palette.
struct Scene {
    pc::Machine machine;

    Scene() {
        const std::filesystem::path res(STROLLER2_RES);
        stroller2::Pcx reader;
        stroller2::pcx_struct sheet, scene;
        if (reader.load((res / "ship.res").c_str(), &sheet) != 0 ||
            reader.load((res / "b0.res").c_str(), &scene) != 0)
            throw std::runtime_error("cannot read the pictures in " + res.string());
        std::copy_n(scene.image.get(), pc::VGA_BYTES, machine.vram.begin());
        for (std::size_t i = 0; i < 256; ++i)
            machine.dac[i] = {static_cast<uint8_t>(sheet.palette[3 * i] & 0x3F),
                              static_cast<uint8_t>(sheet.palette[3 * i + 1] & 0x3F),
                              static_cast<uint8_t>(sheet.palette[3 * i + 2] & 0x3F)};
    }

    // The colour of half cell (x, y), counted from 0: the scene's at the
    // source pixel under it, black outside the picture.
    uint32_t at(const pc::term::Layout& layout, int x, int y) const {
        const pc::PictureRect& p = layout.map.picture;
        if (x < p.x || x >= p.x + p.w || y < p.y || y >= p.y + p.h) return 0;
        const int sx = layout.map.column[static_cast<std::size_t>(x - p.x)];
        const int sy = layout.map.row[static_cast<std::size_t>(y - p.y)];
        return rgb_of(machine.dac[machine.vram[static_cast<std::size_t>(sy * pc::VGA_WIDTH + sx)]]);
    }
};

// How the screen differs from the scene: the cells that show other colours
// and the box around them, which the walking figure alone may fill.
struct Difference {
    int cells = 0;
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    std::string first;
    int width() const { return cells ? right - left + 1 : 0; }
    int height() const { return cells ? bottom - top + 1 : 0; }
};

Difference compare(const e2e::VtermScreen& screen, const Scene& scene) {
    const pc::term::Layout layout =
        pc::term::fit(pc::term::Protocol::symbols, {screen.cols(), screen.rows(), 0, 0});
    Difference d;
    for (int row = 0; row < screen.rows(); ++row)
        for (int col = 0; col < screen.cols(); ++col) {
            const e2e::CellView c = screen.cell(col + 1, row + 1);
            const uint32_t up = scene.at(layout, col, 2 * row);
            const uint32_t down = scene.at(layout, col, 2 * row + 1);
            const bool same = c.ch == HALF_BLOCK && c.fg == e2e::RGB_COLOUR &&
                              c.bg == e2e::RGB_COLOUR && c.fg_rgb == up && c.bg_rgb == down;
            if (same) continue;
            if (d.cells++ == 0)
                d.first = "cell " + std::to_string(col + 1) + "," + std::to_string(row + 1);
            d.left = std::min(d.left, col);
            d.right = std::max(d.right, col);
            d.top = std::min(d.top, row);
            d.bottom = std::max(d.bottom, row);
        }
    return d;
}

// The figure's box in cells at this size, with a cell to spare each way
// (its one-pixel trail included).
std::pair<int, int> figure_cells(int cols, int rows) {
    const pc::term::Layout layout = pc::term::fit(pc::term::Protocol::symbols, {cols, rows, 0, 0});
    const int w = stroller2::SPRITE_WIDTH * layout.map.picture.w / pc::VGA_WIDTH + 3;
    const int h = stroller2::SPRITE_HEIGHT * layout.map.picture.h / pc::VGA_HEIGHT / 2 + 3;
    return {w, h};
}

struct Start {
    const char* name;
    std::vector<std::string> args;
    bool silent = false;  // the terminal answers nothing, DA1 included
};

void PrintTo(const Start& c, std::ostream* os) {
    *os << c.name;
}

class Symbols : public ::testing::TestWithParam<Start> {
  protected:
    static constexpr int COLS = 100;
    static constexpr int ROWS = 40;
    Scene scene;

    std::unique_ptr<e2e::PtySession> start() {
        e2e::PtyOptions o;
        o.program = STROLLER2_BIN;
        o.args = GetParam().args;
        o.cwd = STROLLER2_RES;
        o.cols = COLS;
        o.rows = ROWS;
        o.silent = GetParam().silent;
        // No DISPLAY and no Wayland socket: no window system answers. True
        // colour, so that each cell shows the scene's own colours.
        o.env = {"XDG_RUNTIME_DIR=/nonexistent", "COLORTERM=truecolor"};
        return std::make_unique<e2e::PtySession>(o);
    }

    static ::testing::AssertionResult through_dialogue(e2e::PtySession& app) {
        return e2e::stroller2::through_dialogue(app, STEP);
    }

    // Waits until the screen is the scene but for the figure.
    ::testing::AssertionResult shows_scene(e2e::PtySession& app) {
        Difference d;
        // Plain names, not a structured binding: the lambda below captures them.
        const std::pair<int, int> box = figure_cells(app.screen().cols(), app.screen().rows());
        const int w = box.first;
        const int h = box.second;
        const bool shown = app.wait_until(
            [&] {
                d = compare(app.screen(), scene);
                return d.cells > 0 && d.width() <= w && d.height() <= h;
            },
            STEP);
        if (shown) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << d.cells << " cells differ from the scene in a box of " << d.width() << "x"
               << d.height() << " (the figure fills at most " << w << "x" << h << "), first "
               << d.first << "\n"
               << app.screen().dump();
    }
};

TEST_P(Symbols, TheScenesColoursAtEachCellsSamples) {
    const auto app = start();
    ASSERT_TRUE(through_dialogue(*app));
    ASSERT_TRUE(shows_scene(*app));
    EXPECT_FALSE(app->screen().cursor_visible());
    app->send("\r");
    EXPECT_EQ(app->wait_exit(EXIT), 0) << app->screen().dump();
}

TEST_P(Symbols, AStopAndAContinueDrawItAgain) {
    const auto app = start();
    ASSERT_TRUE(through_dialogue(*app));
    ASSERT_TRUE(shows_scene(*app));
    app->clear_output();
    // Stopped, the terminal is given back cleared; continued, the picture
    // comes back whole.
    app->signal(SIGTSTP);
    const std::string cleared = "\x1b[2J";
    ASSERT_TRUE(
        app->wait_until([&] { return app->output().find(cleared) != std::string::npos; }, STEP))
        << "the stop gave back no cleared terminal\n"
        << app->screen().dump();
    app->signal(SIGCONT);
    ASSERT_TRUE(app->wait_until(
        [&] {
            const std::size_t at = app->output().find(cleared);
            if (at == std::string::npos) return false;
            std::size_t blocks = 0;
            for (std::size_t i = app->output().find("\xe2\x96\x80", at); i != std::string::npos;
                 i = app->output().find("\xe2\x96\x80", i + 3))
                ++blocks;
            return blocks >= static_cast<std::size_t>(COLS * ROWS);
        },
        STEP))
        << app->output().size() << " bytes after the stop\n"
        << app->screen().dump();
    ASSERT_TRUE(shows_scene(*app));
    app->send("\r");
    EXPECT_EQ(app->wait_exit(EXIT), 0) << app->screen().dump();
}

// A stop the program never sees (SIGSTOP) gives nothing back, but whoever
// had the terminal meanwhile may have written over it, and a frame may have
// been cut short: the continue draws the picture whole again.
TEST_P(Symbols, AContinueAfterAStopItNeverSawDrawsItAgain) {
    const auto app = start();
    ASSERT_TRUE(through_dialogue(*app));
    ASSERT_TRUE(shows_scene(*app));
    app->clear_output();
    app->signal(SIGSTOP);
    app->signal(SIGCONT);
    ASSERT_TRUE(app->wait_until(
        [&] {
            std::size_t blocks = 0;
            for (std::size_t i = app->output().find("\xe2\x96\x80"); i != std::string::npos;
                 i = app->output().find("\xe2\x96\x80", i + 3))
                ++blocks;
            return blocks >= static_cast<std::size_t>(COLS * ROWS);
        },
        STEP))
        << app->output().size() << " bytes after the continue\n"
        << app->screen().dump();
    ASSERT_TRUE(shows_scene(*app));
    app->send("\r");
    EXPECT_EQ(app->wait_exit(EXIT), 0) << app->screen().dump();
}

TEST_P(Symbols, AResizeFitsThePictureAgain) {
    const auto app = start();
    ASSERT_TRUE(through_dialogue(*app));
    ASSERT_TRUE(shows_scene(*app));
    app->resize(140, 50);
    ASSERT_TRUE(shows_scene(*app));
    // Too small for it: the note until it is enlarged.
    app->resize(60, 20);
    EXPECT_TRUE(app->wait_for_text("stroller2 needs an 80x24 terminal", STEP))
        << app->screen().dump();
    app->resize(COLS, ROWS);
    ASSERT_TRUE(shows_scene(*app));
    app->send("\r");
    EXPECT_EQ(app->wait_exit(EXIT), 0) << app->screen().dump();
}

TEST_P(Symbols, EnterGivesTheClosingMessageInText) {
    const auto app = start();
    ASSERT_TRUE(through_dialogue(*app));
    ASSERT_TRUE(shows_scene(*app));
    app->send("\r");
    const std::string thanks = "THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!";
    EXPECT_TRUE(app->wait_for_text_at(10, 10, thanks, STEP)) << app->screen().dump();
    EXPECT_EQ(app->wait_exit(EXIT), 0) << app->screen().dump();
    EXPECT_TRUE(app->terminal_is_sane()) << app->modes();
    EXPECT_TRUE(app->screen().cursor_visible());
    // Nothing of the picture is left: every cell but the message's is blank.
    int blocks = 0;
    for (int y = 1; y <= app->screen().rows(); ++y)
        for (int x = 1; x <= app->screen().cols(); ++x)
            if (app->screen().cell(x, y).ch == HALF_BLOCK) ++blocks;
    EXPECT_EQ(blocks, 0) << app->screen().dump();
    EXPECT_EQ(app->output().find("\x1b[?1003h"), std::string::npos);
}

// Without a window system the terminal draws by default; asked, a terminal
// that speaks neither sixel nor kitty's graphics gets half blocks, and so
// does one that answers none of the questions.
INSTANTIATE_TEST_SUITE_P(Starts, Symbols,
                         ::testing::Values(Start{"forced", {"--graphics=symbols"}},
                                           Start{"by_default", {}},
                                           Start{"asked", {"--graphics=terminal"}},
                                           Start{"asked_silent", {"--graphics=terminal"}, true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
