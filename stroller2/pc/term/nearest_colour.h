#pragma once
// The colour a terminal can show nearest to any RGB value, for a picture in
// half blocks on a terminal without direct colour: an entry of the
// 256-colour palette's fixed part (the 6x6x6 cube, 16-231, and the grey
// ramp, 232-255, which no theme changes; never 0-15, which it does), or one
// of the 16 standard colours, taken as xterm's default palette shows them
// (a theme shades these as it likes; xterm's is the common reference).
// Nearest is by the sum of the squared differences of the channels; of
// entries equally near, the lower. Pure.
#include <cstdint>

namespace pc::term {

// 0xRRGGBB to an entry 16-255.
int nearest_palette256(uint32_t rgb);

// 0xRRGGBB to a standard colour 0-15 (ANSI order: black, red, green,
// yellow, blue, magenta, cyan, white, then the bright ones).
int nearest_ansi16(uint32_t rgb);

// xterm's default RGB of standard colour 0-15.
uint32_t xterm_ansi16_rgb(int colour);

}  // namespace pc::term
