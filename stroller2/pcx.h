#pragma once
// The demo's resource pictures: 320 x 200 PCX files of 256 colours, one byte
// per pixel, run-length encoded, with the palette in their last 768 bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

namespace stroller2 {

inline constexpr std::size_t PCX_IMAGE_BYTES = 64000;
inline constexpr std::size_t PCX_PALETTE_BYTES = 768;

// The file's first 128 bytes, little-endian, in the PCX header's layout.
struct pcx_header {
    uint8_t manufacturer;
    uint8_t version;
    uint8_t encoding;
    uint8_t bits_per_pixel;
    int16_t xmin;
    int16_t ymin;
    int16_t xmax;
    int16_t ymax;
    int16_t hres;
    int16_t vres;
    uint8_t palette16[48];
    uint8_t reserved;
    uint8_t color_planes;
    int16_t bytes_per_line;
    int16_t palette_type;
    uint8_t filler[58];
};
static_assert(sizeof(pcx_header) == 128);
static_assert(offsetof(pcx_header, palette16) == 16);
static_assert(offsetof(pcx_header, bytes_per_line) == 66);
static_assert(offsetof(pcx_header, filler) == 70);

// One decoded picture. `image` holds 320 x 200 palette indices, row-major;
// each load allocates a new one. `palette` is 256 x (red, green, blue), 0-63.
struct pcx_struct {
    pcx_header header{};
    std::unique_ptr<uint8_t[]> image;
    std::array<uint8_t, PCX_PALETTE_BYTES> palette{};
};

class Pcx {
  public:
    // 0 after a load, -1 when the file cannot be opened (`pcx` untouched).
    // Nothing else is checked: missing bytes read as 255. Throws
    // std::bad_alloc when the image cannot be allocated.
    int16_t load(const char* filename, pcx_struct* pcx);
    // Allocates the image and decodes 64000 pixels from offset 128.
    void load_image(std::ifstream& pcxfile, pcx_struct* pcx);
    // The last 768 bytes of the file, each shifted right by two.
    void load_palette(std::ifstream& pcxfile, pcx_struct* pcx);

    std::ifstream infile;
};

}  // namespace stroller2
