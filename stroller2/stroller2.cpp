#include "stroller2/stroller2.h"

#include <cstddef>
#include <cstring>

#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"

namespace stroller2 {

void putbuffer(const uint8_t* screenbuf, int16_t y1, int16_t height) {
    pc::Machine& m = pc::machine();
    // y1 * 320 is at most 64000: it fits 16 unsigned bits, as on the PC.
    const std::size_t offset = static_cast<uint16_t>(y1 * pc::VGA_WIDTH);
    const std::size_t length = static_cast<std::size_t>(height) * pc::VGA_WIDTH;
    std::memcpy(m.vram.data() + offset, screenbuf + offset, length);
    m.mark_rows(y1, height);
    pc::host().frame_copied(y1, height);
}

}  // namespace stroller2
