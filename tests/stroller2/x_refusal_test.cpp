// A request the X server refuses while the window is open must not end the
// demo: Xlib's own answer to it is to exit at once with status 1, the
// terminal still raw. The refusal is made on a connection of the test's own
// (Xlib's error handling is one for the whole process), to a window that
// does not exist, with the demo's window open on a private Xvfb.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "stroller2/pc/sdl/sdl_host.h"
#include "x_server.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>

namespace {

// In a child process: 0 when the demo's host lived through the refusal,
// 1 when Xlib ended it, 2 when the window could not be opened.
int refuse_a_request_with_the_window_open(const std::string& display) {
    ::setenv("DISPLAY", display.c_str(), 1);
    pc::SdlHost host;
    if (!host.video_mode_changed(0x13)) return 2;
    host.present();
    ::Display* own = XOpenDisplay(display.c_str());
    if (!own) return 2;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.format = 32;
    e.xclient.window = 0x7FFFFF;  // no window of that number
    XSendEvent(own, e.xclient.window, False, NoEventMask, &e);
    XSync(own, False);  // the refusal arrives here
    XCloseDisplay(own);
    host.pump();
    host.video_mode_changed(0x03);
    return 0;
}

TEST(XRefusal, LeavesTheDemoRunning) {
    if (!e2e::on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    e2e::Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(refuse_a_request_with_the_window_open(x.display()));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_NE(WEXITSTATUS(status), 2) << "the window did not open";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the refused request ended the process";
}

}  // namespace
