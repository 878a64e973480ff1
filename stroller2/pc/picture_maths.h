#pragma once
// The arithmetic of showing mode 0x13 on a modern display, apart from any
// window library: the DAC's 6-bit levels as 8-bit colours, the largest 4:3
// rectangle an output of any size holds, and which of the 320 x 200 source
// pixels each output pixel shows.
#include <array>
#include <cstdint>
#include <vector>

#include "stroller2/pc/machine.h"

namespace pc {

// A 6-bit DAC intensity as the 8-bit value the VGA's output shows: the top
// bits repeated below, so that 63 is full 255.
inline constexpr uint8_t dac_to_8bit(uint8_t v) {
    v &= 0x3F;
    return static_cast<uint8_t>(v << 2 | v >> 4);
}

struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The largest 4:3 rectangle centred in an output of w x h: the picture's
// 320 x 200 pixels, each 1.2 times as tall as wide, with black bars beside
// or above and below it.
inline constexpr PictureRect picture_rect(int w, int h) {
    PictureRect r;
    if (static_cast<long>(w) * 3 > static_cast<long>(h) * 4) {
        r.h = h;
        r.w = h * 4 / 3;
    } else {
        r.w = w;
        r.h = w * 3 / 4;
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

// Which source pixel output pixel i of `size` shows, of `source` pixels: the
// one under the output pixel's centre, floor((i + 0.5) * source / size),
// worked out in integers so that no rounding can pick a neighbour.
inline constexpr int source_at(int i, int size, int source) {
    return static_cast<int>((2L * i + 1) * source / (2L * size));
}

// One output size's nearest-neighbour mapping to the 320 x 200 picture,
// worked out once per size.
struct PictureMap {
    PictureRect picture;  // where the picture sits in the output
    // The source column of each of the picture's output columns.
    std::vector<uint16_t> column;
    // The source row of each output row, and for each source row the first
    // output row showing it (first_row[VGA_HEIGHT] is the picture's height): the
    // output rows of source rows a..b are first_row[a] up to first_row[b + 1].
    // Source rows a picture under 200 rows tall skips start where the next
    // shown row does.
    std::vector<uint8_t> row;
    std::array<int, VGA_HEIGHT + 1> first_row{};

    // The largest 4:3 picture the output holds, centred.
    void fit(int output_width, int output_height);
    // The picture at `place`, of any shape (an output whose pixels are not
    // square has its own 4:3).
    void fit_to(const PictureRect& place);
};

}  // namespace pc
