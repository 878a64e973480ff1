#include "stroller2/pcx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace stroller2 {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the header is taken as stored, little-endian");

constexpr uint64_t HEADER_BYTES = 128;
// The file is read in blocks of this size: a picture of the demo's is read
// in one, and a file of any size costs no more memory.
constexpr std::size_t BLOCK_BYTES = 64 * 1024;

}  // namespace

// ---- decoding: bytes in, pixels out ----------------------------------------

void PcxDecoder::feed(std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    const uint8_t* const end = p + bytes.size();
    uint8_t* const out = image_;
    uint32_t i = made_;
    auto run = [&](uint8_t run_byte, uint8_t value) {
        const uint32_t n = std::min<uint32_t>(run_byte & 0x3F, PCX_IMAGE_BYTES - i);
        // A pixel value of 0xC0 or more is always a run of one: no call for it.
        if (n == 1) {
            out[i++] = value;
        } else {
            std::memset(out + i, value, n);
            i += n;
        }
    };
    if (run_byte_ >= 0 && p != end && i < PCX_IMAGE_BYTES) {
        run(static_cast<uint8_t>(run_byte_), *p++);
        run_byte_ = -1;
    }
    while (i < PCX_IMAGE_BYTES && p != end) {
        const uint8_t b = *p++;
        if (b < 0xC0) {
            out[i++] = b;
        } else if (p == end) {
            run_byte_ = b;  // its value comes with the next bytes
        } else {
            run(b, *p++);
        }
    }
    made_ = i;
}

void PcxDecoder::finish() {
    std::memset(image_ + made_, 0xFF, PCX_IMAGE_BYTES - made_);
    made_ = PCX_IMAGE_BYTES;
    run_byte_ = -1;
}

// ---- the loader ------------------------------------------------------------

int16_t Pcx::load(const char* filename, pcx_struct* pcx) {
    if (!infile.open(filename)) return -1;
    // Read into a picture of its own, so that a file that fails half-way
    // leaves `pcx` as it was.
    pcx_struct picture;
    // A file shorter than its header leaves the rest of the header zero.
    uint8_t raw[sizeof(pcx_header)] = {};
    const bool read = infile.read_at(0, raw) >= 0 && load_image(infile, &picture) &&
                      load_palette(infile, &picture);
    infile.close();
    if (!read) return -1;
    std::memcpy(&pcx->header, raw, sizeof raw);
    pcx->image = std::move(picture.image);
    pcx->palette = picture.palette;
    return 0;
}

bool Pcx::load_image(PictureFile& pcxfile, pcx_struct* pcx) {
    // Every pixel is written below, and every block read before it is used:
    // neither is cleared first (new without "()", as make_unique_for_overwrite
    // does; spelled out for the standard libraries that do not have that yet,
    // emscripten's among them).
    std::unique_ptr<uint8_t[]> image(new uint8_t[PCX_IMAGE_BYTES]);
    std::unique_ptr<uint8_t[]> block(new uint8_t[BLOCK_BYTES]);
    PcxDecoder decoder(image.get());
    for (uint64_t at = HEADER_BYTES; !decoder.done();) {
        const long n = pcxfile.read_at(at, {block.get(), BLOCK_BYTES});
        if (n < 0) return false;
        if (n == 0) break;
        decoder.feed({block.get(), static_cast<std::size_t>(n)});
        at += static_cast<uint64_t>(n);
    }
    decoder.finish();
    pcx->image = std::move(image);
    return true;
}

bool Pcx::load_palette(PictureFile& pcxfile, pcx_struct* pcx) {
    // A file shorter than a palette gives what it has, from its first byte;
    // the entries past its end are black.
    const uint64_t size = pcxfile.size();
    const uint64_t start = size > PCX_PALETTE_BYTES ? size - PCX_PALETTE_BYTES : 0;
    std::array<uint8_t, PCX_PALETTE_BYTES> raw{};
    const long n = pcxfile.read_at(start, {raw.data(), static_cast<std::size_t>(size - start)});
    if (n < 0) return false;
    for (std::size_t k = 0; k < raw.size(); ++k)
        pcx->palette[k] = static_cast<uint8_t>(raw[k] >> 2);
    return true;
}

// ---- the file --------------------------------------------------------------

bool PictureFile::open(const char* filename) {
    close();
    // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever;
    // a device is refused before anything is read from it.
    const int fd = ::open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
    return true;
}

void PictureFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

long PictureFile::read_at(uint64_t offset, std::span<uint8_t> out) {
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n =
            ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<long>(got);
}

}  // namespace stroller2
