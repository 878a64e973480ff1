#pragma once
// Mode 0x13 in sixel: the cells of a layout drawn as one image, its colour
// registers the DAC's, and what goes around sixel pictures. Pure: bytes only.
#include <string>

#include "stroller2/pc/machine.h"
#include "stroller2/pc/term/picture_layout.h"

namespace pc::term {

// Sixel: the cells of `cells` (from whole_cells) drawn at their place, the
// cursor moved there first. Colour register n is DAC entry n; with
// `with_palette` all 256 registers are set first (in the percent that sixel
// speaks), otherwise the registers set before are used. Pixels of the
// rectangle outside the picture are left unset (transparent), so the black
// cells around the picture stay as they are.
std::string sixel_cells(const Layout& layout, const Machine& m, const Rect& cells,
                        bool with_palette);
// What the host sends around sixel pictures: shared colour registers, so
// that a palette set once holds for every later picture, and back.
std::string sixel_begin();
std::string sixel_end();

}  // namespace pc::term
