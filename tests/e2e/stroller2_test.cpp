// The real stroller2: its dialogue in a pseudo-terminal, its window on a
// private X server. Keys go to the window with xdotool; the window's pixels
// are read back with xwd and compared with what the pictures and the sprite
// sheet say.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/renderer.h"
#include "pty_session.h"
#include "stroller2/pcx.h"
#include "stroller2_dialogue.h"
#include "window_image.h"
#include "x_server.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;
using e2e::Image;
using e2e::on_path;
using e2e::parse_ppm;
using e2e::Rgb;
using e2e::run;
using e2e::Xvfb;

// A 6-bit DAC intensity as the window shows it.
uint8_t dac_to_8bit(uint8_t v) {
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// The 320x200 picture the demo should show, as colours.
struct Expected {
    std::array<uint8_t, 64000> index{};
    std::array<Rgb, 256> colour{};
    Rgb at(int x, int y) const { return colour[index[static_cast<std::size_t>(y) * 320 + x]]; }
};

class Stroller2Window : public ::testing::Test {
  protected:
    std::string display;
    std::string window;

    std::optional<Image> screenshot() const {
        auto data = run("DISPLAY=" + display + " xwd -id " + window +
                        " -silent 2>/dev/null | convert xwd:- -depth 8 ppm:- 2>/dev/null");
        if (!data) return std::nullopt;
        return parse_ppm(*data);
    }

    bool xdotool(const std::string& args) const {
        return run("DISPLAY=" + display + " xdotool " + args + " 2>/dev/null").has_value();
    }

    // Picture pixels the window does not show as wanted, each sampled at
    // its centre.
    static int mismatches(const Image& img, const Expected& want, std::string* first = nullptr) {
        int bad = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                if (e2e::picture_pixel(img, x, y) == want.at(x, y)) continue;
                if (bad++ == 0 && first)
                    *first = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
        return bad;
    }

    e2e::PtyOptions demo_options() const {
        e2e::PtyOptions options;
        options.program = STROLLER2_BIN;
        options.env = {"DISPLAY=" + display};
        // Under the sanitizers: SDL unloads the X libraries it opened when it
        // quits, and what they keep for the life of the process then shows as
        // leaked from an unknown module, past any suppression. The leak check
        // of our own code runs in the unit tests.
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            options.env.push_back(std::string("ASAN_OPTIONS=") + asan + ":detect_leaks=0");
        options.cwd = STROLLER2_RES;
        return options;
    }

    // Keyboard, Normal speed, a key after the controls: the window opens.
    // Leaves its id in `window`.
    ::testing::AssertionResult through_dialogue(e2e::PtySession& app) {
        if (auto r = e2e::stroller2::through_dialogue(app, 10s, e2e::stroller2::NORMAL); !r)
            return r;
        auto found =
            run("DISPLAY=" + display + " timeout 20 xdotool search --sync --name STROLLER2");
        if (!found) return ::testing::AssertionFailure() << "no window named STROLLER2";
        window = found->substr(0, found->find('\n'));
        if (!xdotool("windowfocus --sync " + window))
            return ::testing::AssertionFailure() << "cannot focus window " << window;
        return ::testing::AssertionSuccess();
    }

    // Waits until the window shows `want`; the mismatches of the last shot.
    int wait_for_picture(e2e::PtySession& app, const Expected& want, std::string& report) {
        std::optional<Image> shot;
        std::string where;
        int bad = -1;
        for (int i = 0; i < 50 && bad != 0; ++i) {
            app.settle(100ms);
            shot = screenshot();
            if (shot) bad = mismatches(*shot, want, &where);
        }
        report = shot ? "first mismatch at " + where + " in a " + std::to_string(shot->width) +
                            "x" + std::to_string(shot->height) + " window"
                      : "no screenshot of window " + window;
        return shot ? bad : -1;
    }
};

std::optional<Expected> first_scene(const std::string& res) {
    stroller2::pcx_struct sheet, b0;
    stroller2::Pcx loader;
    if (loader.load((res + "/ship.res").c_str(), &sheet) != 0) return std::nullopt;
    if (loader.load((res + "/b0.res").c_str(), &b0) != 0) return std::nullopt;
    Expected e;
    for (std::size_t i = 0; i < 256; ++i)
        e.colour[i] = Rgb{dac_to_8bit(sheet.palette[3 * i]), dac_to_8bit(sheet.palette[3 * i + 1]),
                          dac_to_8bit(sheet.palette[3 * i + 2])};
    for (std::size_t i = 0; i < 64000; ++i) e.index[i] = b0.image[i];
    // The standing frame, slot 3 of the sheet's top row, drawn at (0, 10)
    // with index 0 transparent.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const uint8_t p = sheet.image[static_cast<std::size_t>(y) * 320 + 72 + x];
            if (p != 0) e.index[static_cast<std::size_t>(10 + y) * 320 + x] = p;
        }
    return e;
}

// What a window manager sends when the user clicks the window's close
// button: WM_DELETE_WINDOW, through the window's WM_PROTOCOLS.
bool click_close_button(const std::string& display, const std::string& window) {
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = std::stoul(window);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, e.xclient.window, False, NoEventMask, &e) != 0;
    XSync(d, False);
    XCloseDisplay(d);
    return sent;
}

TEST_F(Stroller2Window, WalksRightAndEndsWithTheClosingMessage) {
    const std::string res = STROLLER2_RES;
    ASSERT_TRUE(std::filesystem::exists(res + "/ship.res")) << res;
    const std::optional<Expected> want = first_scene(res);
    ASSERT_TRUE(want) << "cannot read the pictures in " << res;

    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    display = x.display();
    e2e::PtySession app(demo_options());
    ASSERT_TRUE(through_dialogue(app));

    // The first pass: b0 with the standing frame at (0, 10).
    std::string report;
    EXPECT_EQ(wait_for_picture(app, *want, report), 0) << report;

    // Right held until the figure has left its first place.
    ASSERT_TRUE(xdotool("keydown Right"));
    bool moved = false;
    for (int i = 0; i < 50 && !moved; ++i) {
        app.settle(100ms);
        auto now = screenshot();
        moved = now && mismatches(*now, *want) > 0;
    }
    xdotool("keyup Right");
    EXPECT_TRUE(moved) << "the walker did not move";

    ASSERT_TRUE(xdotool("key Return"));
    EXPECT_TRUE(app.wait_for_text_at(
        10, 10, "THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!", 10s))
        << app.screen().dump();
    EXPECT_EQ(app.screen().cell(10, 10).fg, console::ansi_colour(12));  // light red
    EXPECT_EQ(app.wait_exit(10s), 0);
}

TEST_F(Stroller2Window, TheCloseButtonEndsTheDemoAsTheExitEventDoes) {
    const std::optional<Expected> want = first_scene(STROLLER2_RES);
    ASSERT_TRUE(want) << "cannot read the pictures in " << STROLLER2_RES;
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    display = x.display();
    e2e::PtySession app(demo_options());
    ASSERT_TRUE(through_dialogue(app));
    std::string report;
    ASSERT_EQ(wait_for_picture(app, *want, report), 0) << report;

    ASSERT_TRUE(click_close_button(display, window));
    EXPECT_TRUE(app.wait_for_text_at(
        10, 10, "THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!", 10s))
        << app.screen().dump();
    EXPECT_EQ(app.screen().cell(10, 10).fg, console::ansi_colour(12));  // light red
    EXPECT_EQ(app.wait_exit(10s), 0);
    EXPECT_FALSE(xdotool("search --name '^STROLLER2'")) << "the window is still there";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!on_path("Xvfb")) {
        std::puts("Xvfb is not installed: skipped");
        return 77;
    }
    return RUN_ALL_TESTS();
}
