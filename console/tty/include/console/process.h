#pragma once
// What the POSIX terminal keeps for the whole process, for code beside it
// that draws elsewhere (a window's host): messages for standard error, and
// the signals it acts on. Part of the terminal's library, which such code
// links for these calls alone. Without a terminal, messages are written at
// once and no signal waits.
#include <string_view>

namespace console {

// Text for standard error. While a TtyTerminal owns the screen (and with it
// a window over the terminal) it is kept, and written once after the
// terminal has been restored, however the program ends; otherwise it is
// written at once.
void report(std::string_view text);

// True while a signal the terminal acts on (one that ends the program,
// stops it or continues it) waits for the next console call. A wait outside
// the console, such as a window's event loop, returns to the program early
// when this holds.
bool interrupted();

// Acts now on such a signal, as the next console call would: a quit ends
// the program (Terminated), a stop gives the terminal back until the
// process is continued, then the screen is drawn afresh. Nothing when no
// signal waits or no TtyTerminal exists.
void act_on_signals();

}  // namespace console
