#pragma once
// The display hardware as the demo reaches it: the BIOS video mode, the VGA's
// colour registers, and zero-filling a 320 x 200 screen area.
#include <cstdint>
#include <string>

namespace stroller2 {

inline constexpr int16_t SCREEN_WIDTH = 320;
inline constexpr int16_t SCREEN_HEIGHT = 200;

// Writes 64000 zero bytes from `screen` on: video memory or any buffer.
void cls(uint8_t* screen);
// Sets a BIOS video mode; only the low byte of `mode` counts, so a saved BIOS
// mode word (0x5003) brings its mode back. The BIOS service has no error
// result; when the host cannot show the mode (no window system) the mode is
// set all the same and `setmode_error()` says why.
void setmode(int16_t mode);
// Why the display could not show the mode of the last `setmode`; empty when
// it could.
const std::string& setmode_error();
// The module's state as at start: no mode set, so no reason either.
void reset_screen_state();
// Loads `count` colour registers from `first` on: register first + k takes
// red, green, blue (0-63) from bytes 3k, 3k + 1, 3k + 2 of `palette`.
void setpalette(const uint8_t* palette, int16_t first, int16_t count);

}  // namespace stroller2
