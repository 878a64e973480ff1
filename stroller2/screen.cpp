/*
 * Drawing and colour changes go into the shared machine state, with marks for what changed: rows
 * for pixels, a flag for colours. A mode change sets both marks, then asks the host to show it and
 * keeps a refusal as text in last_error until the next mode change or a reset.
 */
#include "stroller2/screen.h"

#include <cstddef>
#include <cstring>

#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"

namespace stroller2 {

namespace {

std::string last_error;

// The BIOS keeps the text columns of the mode above the mode byte.
uint8_t columns_of(uint8_t mode) {
    switch (mode) {
        case 0x00:
        case 0x01:
        case 0x04:
        case 0x05:
        case 0x0D:
        case 0x13:
            return 40;
        default:
            return 80;
    }
}

}  // namespace

void cls(uint8_t* screen) {
    std::memset(screen, 0, static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
    pc::Machine& m = pc::machine();
    // Only video memory has rows to mark; zeroing another buffer changes nothing on display.
    if (screen == m.vram.data()) m.mark_rows(0, SCREEN_HEIGHT);
}

void setmode(int16_t mode) {
    const auto number = static_cast<uint8_t>(mode & 0xFF);
    pc::Machine& m = pc::machine();
    // Mode 0x13 has 40 columns (0x28), so the word becomes 0x2813.
    m.bios_video_mode = static_cast<uint16_t>(columns_of(number) << 8 | number);
    m.mark_rows(0, SCREEN_HEIGHT);
    m.dac_changed = true;
    last_error.clear();
    if (!pc::host().video_mode_changed(number)) {
        last_error = pc::host().error();
        // Callers take an empty text as success, so a refusal without a reason gets one here.
        if (last_error.empty()) last_error = "the display cannot show this video mode";
    }
}

const std::string& setmode_error() {
    return last_error;
}

void reset_screen_state() {
    last_error.clear();
}

void setpalette(const uint8_t* palette, int16_t first, int16_t count) {
    pc::Machine& m = pc::machine();
    for (int k = 0; k < count; ++k) {
        // With first = -2, k = 0 and 1 are skipped and k = 2 loads register 0 from bytes 6 to 8.
        const int reg = first + k;
        // Only 256 registers exist; the DAC keeps six bits of each value.
        if (reg < 0 || reg >= static_cast<int>(m.dac.size())) continue;
        m.dac[static_cast<std::size_t>(reg)] = {static_cast<uint8_t>(palette[3 * k] & 0x3F),
                                                static_cast<uint8_t>(palette[3 * k + 1] & 0x3F),
                                                static_cast<uint8_t>(palette[3 * k + 2] & 0x3F)};
    }
    m.dac_changed = true;
}

}  // namespace stroller2
