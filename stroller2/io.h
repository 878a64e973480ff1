#pragma once
// The lowest input layer: each routine makes one access to the PC's keyboard
// service, mouse driver or game port and hands back the raw result. No state
// is kept here and nothing waits for the user.
//
// Every routine first lets the host move waiting input into the machine, so
// each access sees the devices as they are now, as the live hardware would.
#include <cstdint>

namespace stroller2 {

// Counts port reads until the axis bit in `bmask` drops after the timers
// were started: grows with the stick's deflection to the right or down.
// 0 when the bit never drops (no stick): the 16-bit counter wraps after
// 65536 reads.
uint16_t readstick(uint16_t bmask);
// The bits of `bmask` (low byte) whose joystick buttons are held.
uint16_t readjbutton(uint16_t bmask);
// Resets the mouse driver: 0xFFFF when a mouse is there, 0 when not.
uint16_t initmouse();
// Hides the mouse pointer.
void rempointer();
// The mouse buttons held now: bit 0 left, bit 1 right, bit 2 middle.
uint16_t readmbutton();
// The mouse motion since the previous read; reading clears it.
void relpos(int16_t* x, int16_t* y);
// The scan code of the next waiting key, taken from the keyboard buffer, or
// 0 when none is waiting.
uint16_t scankey();

}  // namespace stroller2
