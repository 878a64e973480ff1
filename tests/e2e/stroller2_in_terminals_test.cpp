// The real stroller2 drawn inside real terminals, each alone on a private
// Xvfb and with no window system in the demo's reach: xterm as a VT340,
// where the demo must find sixel, and kitty, where it must find kitty's
// graphics. The dialogue is answered through the X server; the terminal's
// cell area, read back from screenshots, must show the first scene at the
// largest whole scale pixel for pixel (sixel's registers, in percent, within
// 2 per channel), then the figure walking right into the next scene; Enter
// ends the demo with its closing message in text and the terminal's modes as
// they were. In xterm the mouse turns the figure and a held left button ends
// the walk.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "real_terminal.h"
#include "stroller2/pc/picture_maths.h"
#include "stroller2/pc/term/terminal_pictures.h"
#include "stroller2/pcx.h"
#include "stroller2/sprite.h"
#include "stroller2/stroller2.h"
#include "vterm_screen.h"
#include "walk_pictures.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::Emulator;
using e2e::Image;
using e2e::RealTerminal;
using e2e::Rgb;
using pc::term::Protocol;
using namespace e2e::walk;

constexpr auto UP = 60s;    // a terminal started on a busy machine, its window shown
constexpr auto STEP = 20s;  // one screen of the dialogue after a key
// The picture drawn once mode 0x13 begins: the probe's replies and the first
// whole frame, which xterm takes a while to draw on a busy machine.
constexpr auto SHOWN = 60s;
// A scene crossed at the fastest speed: a few seconds, more on a busy machine.
constexpr auto WALK = 60s;
constexpr auto ENDED = 20s;

struct TerminalCase {
    const char* name;
    Emulator emulator;
    int width, height;  // cells for xterm, pixels for kitty
    Protocol expected;
    int tolerance;
};

void PrintTo(const TerminalCase& c, std::ostream* os) {
    *os << c.name;
}

// The demo in one terminal, and the checks of what it shows.
class Demo {
  public:
    Demo(const TerminalCase& c, std::vector<std::string> args = {})
        : case_(c), pictures_(STROLLER2_RES) {
        e2e::RealTerminalOptions o;
        o.emulator = c.emulator;
        o.width = c.width;
        o.height = c.height;
        o.winsize_probe = WINSIZE_PROBE_BIN;
        o.command = {STROLLER2_BIN};
        o.command.insert(o.command.end(), args.begin(), args.end());
        o.directory = STROLLER2_RES;
        terminal_.emplace(o);
    }

    RealTerminal& t() { return *terminal_; }
    Pictures& pictures() { return pictures_; }

    // The terminal up, its size known and the layout the demo must choose.
    ::testing::AssertionResult start() {
        if (!pictures_.loaded) return ::testing::AssertionFailure() << "cannot load the pictures";
        if (!t().started()) return ::testing::AssertionFailure() << t().why();
        if (!t().wait_for_file("size", UP))
            return ::testing::AssertionFailure() << "the demo never started\n" << t().log();
        if (!t().find_window(UP))
            return ::testing::AssertionFailure() << "no window of the terminal\n" << t().log();
        const auto a = t().area();
        if (!a || a->cell_w <= 0) return ::testing::AssertionFailure() << "no size in pixels";
        area_ = *a;
        expect_.layout =
            pc::term::fit(case_.expected, pc::term::Area{a->cols, a->rows, a->cell_w, a->cell_h});
        expect_.tolerance = case_.tolerance;
        if (expect_.layout.too_small())
            return ::testing::AssertionFailure() << "the terminal is too small for a picture";
        return ::testing::AssertionSuccess();
    }

    // The text screen as the bytes written so far leave it.
    std::string screen_dump() const {
        e2e::VtermScreen s(area_.cols, area_.rows);
        s.write(terminal_->output());
        return s.dump();
    }
    bool wait_for_text(const std::string& text, std::chrono::milliseconds bound) {
        return RealTerminal::wait_until(
            [&] {
                e2e::VtermScreen s(area_.cols, area_.rows);
                s.write(terminal_->output());
                return s.shows(text);
            },
            bound);
    }

    // The dialogue answered from the keyboard: the device ('1' keyboard, '2'
    // mouse) and the fastest speed, then any key after the controls.
    ::testing::AssertionResult dialogue(char device) {
        const char* after = device == '1' ? "Here are the movement keys :" : "Now press a key!";
        for (const auto& [wait, key] :
             {std::pair<const char*, std::string>{"Type number for input device:",
                                                  std::string(1, device)},
              {"Type in the speed you wish to use:", "1"},
              {after, "space"}}) {
            if (!wait_for_text(wait, STEP))
                return ::testing::AssertionFailure() << "no \"" << wait << "\"\n" << screen_dump();
            if (!t().key(key)) return ::testing::AssertionFailure() << "xdotool cannot type";
        }
        return ::testing::AssertionSuccess();
    }

    // Shoots the terminal until `matches` says "" of a shot or the bound
    // passes; on running out, the last shot is saved and the reason given.
    ::testing::AssertionResult wait_for_shot(
        const char* awaited, const std::function<std::string(const Image&)>& matches,
        std::chrono::milliseconds bound) {
        return e2e::wait_for_shot(
            t(), [&] { return area_; }, awaited, matches, bound);
    }

    // "" when the shot shows scene k with the figure's frame at (x, y).
    std::string shows(const Image& shot, int k, int frame, int x, int y, bool whole = false) {
        return difference(shot, expect_, pictures_.with_figure(k, frame, x, y), pictures_.colour, 0,
                          pc::VGA_HEIGHT - 1, whole);
    }
    // "" when the shot shows scene k outside the figure's band.
    std::string shows_scene(const Image& shot, int k) {
        const auto& s = pictures_.scene[static_cast<std::size_t>(k)];
        std::string d = difference(shot, expect_, s, pictures_.colour, 0, BAND_FIRST - 1);
        if (d.empty())
            d = difference(shot, expect_, s, pictures_.colour, BAND_LAST + 1, pc::VGA_HEIGHT - 1);
        return d;
    }
    // Where in scene k the shot shows one of the frames walking on the
    // figure's row, or nothing.
    template <std::size_t N>
    std::optional<int> figure_at(const Image& shot, int k, const int (&frames)[N]) {
        for (int x = 0; x <= stroller2::RIGHT_EDGE; ++x)
            for (int f : frames)
                if (difference(shot, expect_, pictures_.with_figure(k, f, x, START_Y),
                               pictures_.colour, BAND_FIRST, BAND_LAST)
                        .empty())
                    return x;
        return std::nullopt;
    }

    // After the end: the status, the modes, the closing message.
    void expect_clean_end() {
        ASSERT_TRUE(t().wait_for_file("status", ENDED)) << "the demo did not end\n"
                                                        << screen_dump();
        EXPECT_EQ(t().status(), 0);
        EXPECT_TRUE(t().modes_restored()) << "before: " << t().file("before").value_or("")
                                          << "after: " << t().file("after").value_or("");
        e2e::VtermScreen s(area_.cols, area_.rows);
        s.write(t().output());
        EXPECT_EQ(s.find("THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!"),
                  (e2e::Position{10, 10}))
            << s.dump();
        EXPECT_TRUE(s.cursor_visible());
    }

    const TerminalCase& which() const { return case_; }

  private:
    TerminalCase case_;
    Pictures pictures_;
    std::optional<RealTerminal> terminal_;
    e2e::TerminalArea area_;
    Expectation expect_;
};

bool have_tools(Emulator e, std::string& missing) {
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "script", e2e::name_of(e)})
        if (!e2e::on_path(tool)) {
            missing = tool;
            return false;
        }
    return true;
}

class InATerminal : public testing::TestWithParam<TerminalCase> {};

// Without a window system and without --graphics: the demo asks the
// terminal and draws with what it speaks.
TEST_P(InATerminal, DrawsTheScenesAndWalksWithTheKeyboard) {
    std::string missing;
    if (!have_tools(GetParam().emulator, missing)) GTEST_SKIP() << missing << " is not installed";
    Demo demo(GetParam());
    ASSERT_TRUE(demo.start());
    ASSERT_TRUE(demo.dialogue('1'));

    // The first scene, the figure standing at its start: every pixel of the
    // cell area, black around the picture.
    ASSERT_TRUE(demo.wait_for_shot(
        "the first scene with the figure at (0, 10)",
        [&](const Image& shot) { return demo.shows(shot, 0, STANDING, START_X, START_Y, true); },
        SHOWN));
    const std::string drawn = demo.t().output();
    if (GetParam().expected == Protocol::kitty) {
        EXPECT_TRUE(sent_kitty_images(drawn));
        EXPECT_FALSE(sent_sixel(drawn));
    } else {
        EXPECT_TRUE(sent_sixel(drawn));
        EXPECT_FALSE(sent_kitty_images(drawn));
    }

    // Right, held for a second: the figure walks right, and keeps walking.
    ASSERT_TRUE(demo.t().keydown("Right"));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(demo.t().keyup("Right"));
    ASSERT_TRUE(demo.wait_for_shot(
        "the figure to the right of its start, or in the next scene",
        [&](const Image& shot) -> std::string {
            if (demo.shows_scene(shot, 1).empty()) return "";
            const std::string first = demo.shows_scene(shot, 0);
            if (!first.empty()) return "neither scene: " + first;
            const auto x = demo.figure_at(shot, 0, WALKING_RIGHT);
            if (!x) return "no walking figure on its row";
            return *x > START_X ? "" : "the figure is still at its start";
        },
        WALK));

    // At the right edge the next scene comes, drawn whole.
    ASSERT_TRUE(demo.wait_for_shot(
        "the second scene", [&](const Image& shot) { return demo.shows_scene(shot, 1); }, WALK));

    ASSERT_TRUE(demo.t().key("Return"));
    demo.expect_clean_end();
    if (GetParam().expected == Protocol::kitty) {
        EXPECT_NE(demo.t().output().find("\x1b_Ga=d"), std::string::npos)
            << "the picture was not deleted";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stroller2, InATerminal,
    testing::Values(TerminalCase{"xterm_vt340", Emulator::xterm, 120, 40, Protocol::sixel, 2},
                    TerminalCase{"kitty", Emulator::kitty, 800, 600, Protocol::kitty, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The mouse in xterm, through its reports in pixels: motion to the left
// turns the figure, which cannot walk past the first scene's left edge, and
// a held left button ends the walk.
TEST(MouseInXterm, TurnsTheFigureAndAHeldLeftButtonEndsTheWalk) {
    const TerminalCase c{"xterm_vt340_mouse", Emulator::xterm, 120, 40, Protocol::sixel, 2};
    std::string missing;
    if (!have_tools(c.emulator, missing)) GTEST_SKIP() << missing << " is not installed";
    Demo demo(c);
    ASSERT_TRUE(demo.start());
    int px = 600;  // the pointer's column in the cell area, moved left only
    ASSERT_TRUE(demo.t().mouse_to(px, 260));
    ASSERT_TRUE(demo.dialogue('2'));
    ASSERT_TRUE(demo.wait_for_shot(
        "the first scene with the figure at (0, 10)",
        [&](const Image& shot) { return demo.shows(shot, 0, STANDING, START_X, START_Y); }, SHOWN));

    // Motion to the left, a few pixels at a time, until the figure faces
    // left where it stands.
    ASSERT_TRUE(demo.wait_for_shot(
        "the figure facing left at (0, 10)",
        [&](const Image& shot) -> std::string {
            for (int f : FACING_LEFT)
                if (demo.shows(shot, 0, f, START_X, START_Y).empty()) return "";
            if (px > 0) demo.t().mouse_to(px -= 4, 260);
            return "the figure does not face left: " +
                   demo.shows(shot, 0, FACING_LEFT[0], START_X, START_Y);
        },
        WALK));

    ASSERT_TRUE(demo.t().button(1, true));
    demo.expect_clean_end();
    demo.t().button(1, false);
}

}  // namespace
