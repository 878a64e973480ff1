#pragma once
// The walking demo's global state as the program starts with it, for a test
// that begins where the program begins.

namespace support {

// Every global of the demo back to its start: the pictures, the off-screen
// buffer, the figure and its frames, the pause, the event manager, the
// last mode's error, the PC (memory, keyboard, mouse, game port) and no
// host attached. A test attaches its own host afterwards.
void reset_demo();

}  // namespace support
