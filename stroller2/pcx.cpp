#include "stroller2/pcx.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace stroller2 {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the header is taken as stored, little-endian");

constexpr uint8_t BYTEMODE = 0;
constexpr uint8_t RUNMODE = 1;
constexpr std::streamoff HEADER_BYTES = 128;

// The end of the file reads as 255, as the byte value of EOF. Bytes come
// straight from the stream's buffer: the stream's own get() checks its state
// around every byte, which made decoding twice as slow.
uint8_t next_byte(std::ifstream& in) {
    const auto c = in.rdbuf()->sbumpc();
    return c == std::ifstream::traits_type::eof() ? 0xFF : static_cast<uint8_t>(c);
}

}  // namespace

int16_t Pcx::load(const char* filename, pcx_struct* pcx) {
    infile.open(filename, std::ios::in | std::ios::binary);
    if (!infile.is_open()) return -1;
    // A file shorter than its header leaves the rest of the header zero.
    uint8_t raw[sizeof(pcx_header)] = {};
    infile.read(reinterpret_cast<char*>(raw), sizeof raw);
    std::memcpy(&pcx->header, raw, sizeof raw);
    infile.clear();
    load_image(infile, pcx);
    load_palette(infile, pcx);
    infile.close();
    return 0;
}

void Pcx::load_image(std::ifstream& pcxfile, pcx_struct* pcx) {
    // Every pixel is written below: no need to clear the block first (new
    // without "()", as make_unique_for_overwrite does; spelled out for the
    // standard libraries that do not have that yet, emscripten's among them).
    std::unique_ptr<uint8_t[]> image(new uint8_t[PCX_IMAGE_BYTES]);
    pcxfile.clear();
    pcxfile.seekg(HEADER_BYTES, std::ios::beg);
    // The decoder state lives in this call, so two loads never share it.
    uint8_t mode = BYTEMODE;
    uint8_t outbyte = 0;
    uint8_t bytecount = 0;
    uint32_t i = 0;
    while (i < PCX_IMAGE_BYTES) {
        if (mode == BYTEMODE) {
            uint8_t b = next_byte(pcxfile);
            // A run of zero length (0xC0) makes no pixel: its value byte is
            // skipped and the next byte is read for the same position.
            while (b >= 0xC0 && (b & 0x3F) == 0) {
                next_byte(pcxfile);
                b = next_byte(pcxfile);
            }
            if (b >= 0xC0) {
                bytecount = static_cast<uint8_t>(b & 0x3F);
                outbyte = next_byte(pcxfile);
                if (--bytecount != 0) mode = RUNMODE;
            } else {
                outbyte = b;
            }
            image[i++] = outbyte;
        } else {
            // The rest of the run in one go, cut at the last pixel.
            const uint32_t n = std::min<uint32_t>(bytecount, PCX_IMAGE_BYTES - i);
            std::memset(image.get() + i, outbyte, n);
            i += n;
            bytecount = 0;
            mode = BYTEMODE;
        }
    }
    pcx->image = std::move(image);
}

void Pcx::load_palette(std::ifstream& pcxfile, pcx_struct* pcx) {
    pcxfile.clear();
    pcxfile.seekg(0, std::ios::end);
    const std::streamoff size = pcxfile.tellg();
    const auto wanted = static_cast<std::streamoff>(PCX_PALETTE_BYTES);
    // A file shorter than a palette gives what it has, from its first byte;
    // the entries past its end are black.
    const std::streamoff start = size > wanted ? size - wanted : 0;
    const std::streamoff available = size > wanted ? wanted : (size > 0 ? size : 0);
    pcxfile.clear();
    pcxfile.seekg(start, std::ios::beg);
    pcx->palette.fill(0);
    for (std::streamoff k = 0; k < available; ++k)
        pcx->palette[static_cast<std::size_t>(k)] = static_cast<uint8_t>(next_byte(pcxfile) >> 2);
}

}  // namespace stroller2
