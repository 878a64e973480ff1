#pragma once
// A PNG file from 8-bit RGBA pixels, written through SDL2_image (the picture
// generator's icons).
#include <cstdint>
#include <string>

namespace pc {

// `rgba` holds width x height pixels, row after row, 4 bytes each. False
// with the encoder's reason in `error`.
bool write_png_file(const std::string& path, int width, int height, const uint8_t* rgba,
                    std::string& error);

}  // namespace pc
