#pragma once
// Mode 0x13 in kitty's graphics protocol: the picture as one image, parts of
// it replaced in place, and the image taken away. Pure: bytes only.
#include <cstdint>
#include <string>

#include "stroller2/pc/machine.h"
#include "stroller2/pc/term/picture_layout.h"

namespace pc::term {

// Kitty's graphics protocol. The whole picture as image `id` (the DAC's
// colours, 8 bits each, zlib-compressed RGB, sent in chunks), placed at the
// cell holding its top-left pixel with the pixel offset within that cell,
// the cursor left where it was; a replacement of the pixels of an output
// rectangle of that image in place (or, when they need more than one chunk,
// the whole picture again under the same id); the image deleted with its
// placements.
std::string kitty_picture(const Layout& layout, const Machine& m, uint32_t id);
std::string kitty_patch(const Layout& layout, const Machine& m, uint32_t id, const Rect& output);
std::string kitty_delete(uint32_t id);

}  // namespace pc::term
