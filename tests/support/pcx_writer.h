#pragma once
// PCX files of 256 colours as an encoder writes them, for the tests to read
// back: the 128-byte header, the pixels, then the 0x0C marker and the
// 768-byte palette of 8-bit values. Each piece can be had alone, so that a
// test can put together a file that is wrong in one chosen way.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <vector>

namespace support::pcx {

using Bytes = std::vector<uint8_t>;
using Palette = std::array<uint8_t, 768>;  // red, green, blue per colour, 8 bits each

inline constexpr std::size_t HEADER_BYTES = 128;
inline constexpr uint8_t PALETTE_MARKER = 0x0C;
// A byte with both top bits set is a run: its low six bits count the
// repeats of the byte after it.
inline constexpr uint8_t RUN = 0xC0;

// The header of a width x height picture of one 8-bit plane: ZSoft, version
// 5, run-length encoded, the window (0, 0)-(width - 1, height - 1), `width`
// bytes per line.
inline Bytes header(int width = 320, int height = 200) {
    Bytes h(HEADER_BYTES, 0);
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    h[8] = static_cast<uint8_t>((width - 1) & 0xFF);
    h[9] = static_cast<uint8_t>((width - 1) >> 8);
    h[10] = static_cast<uint8_t>((height - 1) & 0xFF);
    h[11] = static_cast<uint8_t>((height - 1) >> 8);
    h[65] = 1;
    h[66] = static_cast<uint8_t>(width & 0xFF);
    h[67] = static_cast<uint8_t>(width >> 8);
    return h;
}

// Every pixel as a run of one (0xC1, value): the longest encoding, and one
// that any value, even one of 0xC0 or more, takes alike.
inline Bytes runs_of_one(const Bytes& pixels) {
    Bytes out;
    out.reserve(2 * pixels.size());
    for (uint8_t p : pixels) {
        out.push_back(RUN | 1);
        out.push_back(p);
    }
    return out;
}

// The 0x0C marker and the palette after it.
inline Bytes palette_block(const Palette& palette) {
    Bytes out{PALETTE_MARKER};
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A whole file: `pixels` holds width x height bytes, row after row.
inline Bytes encode(int width, int height, const Bytes& pixels, const Palette& palette) {
    return concat({header(width, height), runs_of_one(pixels), palette_block(palette)});
}

inline void write(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace support::pcx
