// The PCX loader on any bytes as a file: it always loads, the image is the
// one a plain reading of the run-length rules gives, and every palette value
// is a 6-bit DAC intensity. The sanitizers catch any read or write outside
// the file's buffer, the image or the palette.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "stroller2/pcx.h"

namespace {

// A failed check names its line before the abort that the fuzzer reports.
void check(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "check failed at line %d of %s\n", line, __FILE__);
    std::abort();
}

// The pixels as the rules read: from offset 128 on, a byte below 0xC0 is a
// pixel, a byte with both top bits set repeats the next byte (its low six
// bits) times, a count of zero makes no pixel, and past the end of the file
// every byte reads as 255.
std::vector<uint8_t> reference_image(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(stroller2::PCX_IMAGE_BYTES);
    size_t at = 128, n = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : (++at, 0xFF); };
    while (n < out.size()) {
        const uint8_t b = next();
        if (b < 0xC0) {
            out[n++] = b;
            continue;
        }
        const uint8_t value = next();
        const size_t count = std::min<size_t>(b & 0x3F, out.size() - n);
        std::memset(out.data() + n, value, count);
        n += count;
    }
    return out;
}

// The last 768 bytes shifted to 6 bits; a shorter file gives what it has
// from its first byte on, and black after it.
std::vector<uint8_t> reference_palette(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(stroller2::PCX_PALETTE_BYTES, 0);
    const size_t start = size > out.size() ? size - out.size() : 0;
    for (size_t i = start; i < size; ++i) out[i - start] = static_cast<uint8_t>(data[i] >> 2);
    return out;
}

// An in-memory file reached by a path, as the loader opens files by name.
struct MemoryFile {
    int fd = ::memfd_create("pcx", 0);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    ~MemoryFile() { ::close(fd); }
    void set(const uint8_t* data, size_t size) {
        check(::ftruncate(fd, 0) == 0);
        check(::lseek(fd, 0, SEEK_SET) == 0);
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            check(n > 0);
            data += n;
            size -= static_cast<size_t>(n);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryFile file;
    check(file.fd >= 0);
    file.set(data, size);

    // One loader and one picture for every input, as the demo loads four
    // backgrounds with one loader: nothing may carry over between loads.
    static stroller2::Pcx loader;
    static stroller2::pcx_struct picture;
    check(loader.load(file.path.c_str(), &picture) == 0);
    check(picture.image != nullptr);
    check(!loader.infile.is_open());

    const std::vector<uint8_t> image = reference_image(data, size);
    // One comparison of the whole image: a check per pixel would cost the
    // fuzzer most of its runs.
    check(std::memcmp(picture.image.get(), image.data(), stroller2::PCX_IMAGE_BYTES) == 0);
    const std::vector<uint8_t> palette = reference_palette(data, size);
    for (size_t i = 0; i < stroller2::PCX_PALETTE_BYTES; ++i) {
        check(picture.palette[i] <= 63);
        check(picture.palette[i] == palette[i]);
    }
    // The header as stored; a short file leaves the rest of it zero.
    const auto* header = reinterpret_cast<const uint8_t*>(&picture.header);
    for (size_t i = 0; i < sizeof(stroller2::pcx_header); ++i)
        check(header[i] == (i < size ? data[i] : 0));
    return 0;
}
