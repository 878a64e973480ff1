#pragma once
// The colour a terminal can show nearest to any RGB value, for a picture in
// half blocks on a terminal without direct colour: an entry of the
// 256-colour palette's fixed part (the 6x6x6 cube, 16-231, and the grey
// ramp, 232-255, which no theme changes; never 0-15, which it does), or one
// of the 16 standard colours, taken as the PC colours the console sends
// them for (the VGA's values, as the Linux console shows them; a theme
// shades them as it likes, as it does the text screens').
// Nearest is by the sum of the squared differences of the channels; of
// entries equally near, the lower. Pure.
#include <cstdint>

namespace pc::term {

// 0xRRGGBB to an entry 16-255.
int nearest_palette256(uint32_t rgb);

// 0xRRGGBB to a standard colour 0-15 (ANSI order: black, red, green,
// yellow, blue, magenta, cyan, white, then the bright ones).
int nearest_ansi16(uint32_t rgb);

}  // namespace pc::term
