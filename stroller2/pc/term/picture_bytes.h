#pragma once
// What every picture encoder writes: numbers in decimal, the cursor moved to
// a cell, the DAC's colours in 8 bits; and the black screen a picture in
// pixels stands on.
#include <array>
#include <cstdint>
#include <string>

#include "stroller2/pc/machine.h"
#include "stroller2/pc/term/picture_layout.h"

namespace pc::term {

// `v` in decimal, appended.
void append_int(std::string& out, long v);

// The cursor to 0-based cell (col, row).
void move_to(std::string& out, int col, int row);

struct Rgb {
    uint8_t r, g, b;
};

// The DAC's 256 entries in 8 bits a channel.
std::array<Rgb, 256> colours_of(const Machine& m);

// Every cell of the terminal black: what goes around the picture.
std::string black_screen(const Area& area);

}  // namespace pc::term
