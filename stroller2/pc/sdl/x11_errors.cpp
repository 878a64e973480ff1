#include "stroller2/pc/sdl/x11_errors.h"

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>

#include <string>

#include "console/process.h"

namespace pc {

namespace {
int let_pass(Display*, XErrorEvent*) {
    return 0;
}

// Xlib's own words would go to standard error at once, over the screen of a
// terminal still in raw mode; ours wait for the terminal to be restored.
// Xlib ends the process when this returns.
int display_lost(Display* display) {
    const char* name = display ? DisplayString(display) : nullptr;
    console::report(std::string("stroller2: lost the connection to the X server") +
                    (name && *name ? std::string(" ") + name : std::string()) + "\n");
    return 0;
}
}  // namespace

void let_refused_x_requests_pass() {
    static const bool installed =
        (XSetErrorHandler(let_pass), XSetIOErrorHandler(display_lost), true);
    (void)installed;
}

}  // namespace pc

#else

namespace pc {
void let_refused_x_requests_pass() {}
}  // namespace pc

#endif
