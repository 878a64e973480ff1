#pragma once
// The walking demo's main module.
#include <cstdint>

namespace stroller2 {

// Copies `height` whole rows of the 320 x 200 off-screen buffer, from row `y1`
// on, to the same rows of video memory in one block copy. The caller keeps
// 0 <= y1 and y1 + height <= 200. No wait for the vertical retrace.
void putbuffer(const uint8_t* screenbuf, int16_t y1, int16_t height);

}  // namespace stroller2
