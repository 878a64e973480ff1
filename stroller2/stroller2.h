#pragma once
// The walking demo's main module.
#include <cstdint>

namespace stroller2 {

// Pause per pass of the walk loop, in counting steps; each step lasts a
// microsecond.
extern int32_t DELAY;

// The set-up dialogue on the text screen: resets the mouse, asks for the
// device and the speed, shows the controls and waits for a key. Sets DELAY
// and returns the device mask, KEYBOARD_EVENTS or MOUSE_EVENTS.
int16_t setup_dialogue();

// Copies `height` whole rows of the 320 x 200 off-screen buffer, from row `y1`
// on, to the same rows of video memory in one block copy. The caller keeps
// 0 <= y1 and y1 + height <= 200. No wait for the vertical retrace.
void putbuffer(const uint8_t* screenbuf, int16_t y1, int16_t height);

}  // namespace stroller2
