#pragma once
// Mode 0x13 in Unicode half blocks, two samples a cell, in the colours the
// terminal's screen goes in. Pure: bytes only.
#include <string>

#include "console/renderer.h"
#include "stroller2/pc/machine.h"
#include "stroller2/pc/term/picture_layout.h"

namespace pc::term {

// Unicode symbols: each cell of `cells` an upper half block, the upper
// sample as foreground and the lower as background; cells outside the
// picture black. The colours are the DAC's own in true colour, or each the
// nearest entry of the 256-colour palette or the nearest of the 16 colours
// (nearest_colour.h). The cursor is moved to each row's first cell.
std::string symbols_cells(const Layout& layout, const Machine& m, const Rect& cells,
                          console::Colours colours = console::Colours::truecolor);

}  // namespace pc::term
