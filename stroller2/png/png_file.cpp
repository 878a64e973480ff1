/*
 * Turns raw 8-bit pixels into a PNG, in memory or on disk. write_file encodes the whole picture
 * before it opens the path, so a picture that cannot be encoded leaves an existing file as it was.
 * encode compresses the rows first, then appends signature, header, data and end chunk to one byte
 * vector. A failure comes back as false with the reason in the caller's string, which success
 * leaves alone.
 */
#include "stroller2/png/png_file.h"

#include <zlib.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace png {

namespace {

// Every PNG file begins with these eight bytes.
constexpr uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// IHDR's colour types: truecolour, and truecolour with alpha.
constexpr uint8_t TRUECOLOUR = 2;
constexpr uint8_t TRUECOLOUR_ALPHA = 6;

std::size_t bytes_per_pixel(Layout layout) {
    return layout == Layout::Rgb ? 3 : 4;
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    // Most significant byte first, as PNG requires: 320 (0x00000140) is appended as 00 00 01 40.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// One chunk: its length, its type, its data and the CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
    put_u32(out, static_cast<uint32_t>(data.size()));
    // An index, not a pointer, because the inserts below may reallocate the vector.
    const std::size_t typed_at = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + typed_at,
                            static_cast<uInt>(out.size() - typed_at));
    put_u32(out, static_cast<uint32_t>(crc));
}

std::vector<uint8_t> header(const Picture& picture) {
    std::vector<uint8_t> h;
    put_u32(h, static_cast<uint32_t>(picture.width));
    put_u32(h, static_cast<uint32_t>(picture.height));
    // 8 bits a channel; deflate, adaptive filtering, no interlace.
    h.insert(h.end(), {8, picture.layout == Layout::Rgb ? TRUECOLOUR : TRUECOLOUR_ALPHA, 0, 0, 0});
    return h;
}

// The rows, each after its filter byte (0: none), as one zlib stream.
bool image_data(const Picture& picture, std::vector<uint8_t>& out, std::string& error) {
    const std::size_t row =
        static_cast<std::size_t>(picture.width) * bytes_per_pixel(picture.layout);
    std::vector<uint8_t> rows;
    // One extra byte a row for the filter: 48 x 48 in Rgba has rows of 192 bytes, so 48 x 193 =
    // 9264 are reserved.
    rows.reserve(static_cast<std::size_t>(picture.height) * (row + 1));
    for (int y = 0; y < picture.height; ++y) {
        rows.push_back(0);
        const uint8_t* from = picture.pixels + static_cast<std::size_t>(y) * row;
        rows.insert(rows.end(), from, from + row);
    }
    // The worst-case size, so compress2 has room for any input; it then sets size to the length
    // used, and the buffer is cut to that.
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    out.assign(size, 0);
    if (compress2(out.data(), &size, rows.data(), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        error = "the picture could not be compressed";
        return false;
    }
    out.resize(size);
    return true;
}

}  // namespace

bool encode(const Picture& picture, std::vector<uint8_t>& file, std::string& error) {
    file.clear();
    // Tested before image_data casts the sizes to unsigned, where a negative one would become
    // huge.
    if (picture.width <= 0 || picture.height <= 0 || !picture.pixels) {
        error = "the picture has no pixels";
        return false;
    }
    std::vector<uint8_t> data;
    if (!image_data(picture, data, error)) return false;
    file.assign(std::begin(SIGNATURE), std::end(SIGNATURE));
    put_chunk(file, "IHDR", header(picture));
    put_chunk(file, "IDAT", data);
    put_chunk(file, "IEND", {});
    return true;
}

bool write_file(const std::string& path, const Picture& picture, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!encode(picture, bytes, error)) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Saved at once, since fclose may change errno.
    const int write_errno = errno;
    // Buffered bytes may reach the disk only here, so a full disk can show up as a failed close
    // after a complete fwrite.
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    error = std::strerror(written ? errno : write_errno);
    // No partial picture stays behind; a file that was there before is gone too, as fopen had
    // already emptied it.
    std::remove(path.c_str());
    return false;
}

}  // namespace png
