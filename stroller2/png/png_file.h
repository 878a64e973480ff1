#pragma once
// PNG pictures from 8-bit pixels, deflated by zlib: the desktop's icons
// drawn at build time and the window's screenshots. No window system, no SDL.
#include <cstdint>
#include <string>
#include <vector>

namespace png {

// A picture's pixels as they lie in memory: row after row, no padding.
enum class Layout {
    Rgb,   // 3 bytes a pixel: red, green, blue
    Rgba,  // 4 bytes a pixel, the 4th its opacity
};

struct Picture {
    int width = 0;
    int height = 0;
    Layout layout = Layout::Rgba;
    const uint8_t* pixels = nullptr;  // width x height pixels, read only
};

// The picture as the bytes of a PNG file, into `file`. False with the
// encoder's reason in `error`.
bool encode(const Picture& picture, std::vector<uint8_t>& file, std::string& error);

// The picture as a PNG file at `path`, made or overwritten. False with the
// reason in `error`.
bool write_file(const std::string& path, const Picture& picture, std::string& error);

}  // namespace png
