#pragma once

namespace pc {

// On X11 a request the server refuses ends the process from inside Xlib,
// with status 1 and the terminal left raw, unless the program handles it.
// The window's requests race the window's own end: SDL wakes its event wait
// through a second connection, and the server may see that wake-up after
// the window is already gone ("BadWindow" on a SendEvent). Such a refusal
// changes nothing the demo shows, so it is let pass. A connection that is
// lost still ends the process (Xlib insists), with a line of our own for
// standard error that waits for the terminal to be restored. Call this
// before SDL opens its display, so that SDL's own handler passes refusals
// on to it.
void let_refused_x_requests_pass();

}  // namespace pc
