/*
 * Replaces Xlib's default error handler, which ends the program, with one that just returns;
 * without Xlib's header it does nothing.
 */
#include "stroller2/pc/x11_errors.h"

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>

namespace pc {

namespace {
int let_pass(Display*, XErrorEvent*) {
    return 0;
}
}  // namespace

void let_refused_x_requests_pass() {
    // The static's initialiser runs once, so later calls change nothing.
    static const bool installed = (XSetErrorHandler(let_pass), true);
    (void)installed;
}

}  // namespace pc

#else

namespace pc {
void let_refused_x_requests_pass() {}
}  // namespace pc

#endif
