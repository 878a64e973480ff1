// The window follows the video mode: setmode(0x13) opens it, titled
// STROLLER2, 960 x 720 and resizable; going back to the text mode closes it
// while the program goes on. Seen from outside, on a private Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "stroller2/pc/host.h"
#include "stroller2/pc/sdl/sdl_host.h"
#include "stroller2/screen.h"
#include "x_server.h"

namespace {

using e2e::run;

class WindowMode : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "xprop"})
            if (!e2e::on_path(tool)) GTEST_SKIP() << tool << " is not installed";
        x.emplace();
        ASSERT_FALSE(x->display().empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", x->display().c_str(), 1);
    }
    // The X tools' answer about the window, or nothing when they fail.
    std::optional<std::string> ask(const std::string& command) const {
        return run("DISPLAY=" + x->display() + " " + command + " 2>/dev/null");
    }
    // The id of the window named exactly STROLLER2, or "" when there is none.
    std::string window() const {
        const auto found = ask("xdotool search --name '^STROLLER2$'");
        return found ? found->substr(0, found->find('\n')) : "";
    }
    std::optional<e2e::Xvfb> x;
};

TEST_F(WindowMode, OpensAtModeThirteenAndClosesAtTheTextMode) {
    pc::SdlHost host;
    const auto attached = pc::attach(host);
    EXPECT_EQ(window(), "") << "no window while the text mode is on";

    stroller2::setmode(0x13);
    ASSERT_EQ(stroller2::setmode_error(), "");
    host.present();
    host.pump();
    const std::string id = window();
    ASSERT_NE(id, "") << "no window named STROLLER2";
    const auto geometry = ask("xwininfo -id " + id);
    ASSERT_TRUE(geometry);
    EXPECT_NE(geometry->find("Width: 960\n"), std::string::npos) << *geometry;
    EXPECT_NE(geometry->find("Height: 720\n"), std::string::npos) << *geometry;
    // A window of fixed size tells the window manager a maximum size.
    const auto hints = ask("xprop -id " + id + " WM_NORMAL_HINTS");
    ASSERT_TRUE(hints);
    EXPECT_EQ(hints->find("maximum size"), std::string::npos) << *hints;

    // The saved BIOS word brings the text mode back; the window goes while
    // the program still runs.
    stroller2::setmode(0x5003);
    host.pump();
    EXPECT_EQ(window(), "") << "the window is still there in text mode";
    EXPECT_EQ(ask("xwininfo -id " + id), std::nullopt) << "window " << id << " still exists";
}

}  // namespace
