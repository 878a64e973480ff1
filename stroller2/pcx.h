#pragma once
// The demo's resource pictures: 320 x 200 PCX files of 256 colours, one byte
// per pixel, run-length encoded, with the palette in their last 768 bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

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

// The run-length encoded bytes after the header, turned into the 64000
// pixels. The bytes may come in pieces of any size, cut anywhere (between a
// run byte and its value too). A byte below 0xC0 is a pixel; a byte of 0xC0
// or more repeats the next byte (its low six bits) times, cut at the last
// pixel; a count of zero makes no pixel.
class PcxDecoder {
  public:
    explicit PcxDecoder(uint8_t* image) : image_(image) {}
    // Decodes what the bytes hold; what follows the last pixel is ignored.
    void feed(std::span<const uint8_t> bytes);
    // True once all 64000 pixels are made: the rest of the file is not needed.
    bool done() const { return made_ == PCX_IMAGE_BYTES; }
    // The bytes ended: every pixel still missing is 255, as the end of the
    // file reads as the byte 255 (a run of 63 of the value 255).
    void finish();

  private:
    uint8_t* image_;
    uint32_t made_ = 0;
    int16_t run_byte_ = -1;  // a run byte whose value has not come yet
};

// A picture file open for reading. Only a regular file is taken, and opening
// never waits: a FIFO, a device or a directory is refused as a file that
// cannot be read.
class PictureFile {
  public:
    PictureFile() = default;
    ~PictureFile() { close(); }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // False, with nothing open, when the file cannot be opened or is not a
    // regular file.
    bool open(const char* filename);
    bool is_open() const { return fd_ >= 0; }
    void close();
    // The file's size as it was opened.
    uint64_t size() const { return size_; }
    // Up to `out.size()` bytes from `offset` on, fewer where the file ends;
    // -1 on a read error.
    long read_at(uint64_t offset, std::span<uint8_t> out);

  private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

class Pcx {
  public:
    // 0 after a load; -1 when the file cannot be opened, is not a regular
    // file, or a read fails (`pcx` is then untouched). Nothing else is
    // checked: bytes missing at the end read as 255. Throws std::bad_alloc
    // when the image cannot be allocated.
    int16_t load(const char* filename, pcx_struct* pcx);
    // Allocates the image and decodes 64000 pixels from offset 128; false
    // on a read error.
    bool load_image(PictureFile& pcxfile, pcx_struct* pcx);
    // The last 768 bytes of the file, each shifted right by two; false on a
    // read error.
    bool load_palette(PictureFile& pcxfile, pcx_struct* pcx);

    PictureFile infile;
};

}  // namespace stroller2
