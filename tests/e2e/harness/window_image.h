#pragma once
// A picture of a window as the X tools write it, read back pixel by pixel:
// the window tests compare what the demo shows with what it should.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct Rgb {
    uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The window pixel at the centre of pixel (x, y) of the 320x200 picture: the
// picture is scaled into the largest 4:3 area centred in the window.
inline Rgb picture_pixel(const Image& img, int x, int y) {
    double w = img.width, h = img.height;
    if (w * 3 > h * 4) {
        w = h * 4 / 3;
    } else {
        h = w * 3 / 4;
    }
    const double left = (img.width - w) / 2, top = (img.height - h) / 2;
    const int wx = static_cast<int>(left + (x + 0.5) * w / 320);
    const int wy = static_cast<int>(top + (y + 0.5) * h / 200);
    return img.at(wx, wy);
}

// A PPM (P6, maxval 255) as convert writes it, comment lines included.
inline std::optional<Image> parse_ppm(const std::string& data) {
    std::size_t pos = 0;
    auto token = [&]() -> std::string {
        for (;;) {
            while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
            if (pos < data.size() && data[pos] == '#') {
                while (pos < data.size() && data[pos] != '\n') ++pos;
                continue;
            }
            break;
        }
        const std::size_t start = pos;
        while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
        return data.substr(start, pos - start);
    };
    if (token() != "P6") return std::nullopt;
    Image img;
    img.width = std::atoi(token().c_str());
    img.height = std::atoi(token().c_str());
    if (token() != "255" || img.width <= 0 || img.height <= 0) return std::nullopt;
    const std::size_t start = pos + 1;  // one whitespace byte before the pixels
    const std::size_t count = static_cast<std::size_t>(img.width) * img.height;
    if (data.size() < start + count * 3) return std::nullopt;
    img.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        img.pixels[i] = Rgb{static_cast<uint8_t>(data[start + 3 * i]),
                            static_cast<uint8_t>(data[start + 3 * i + 1]),
                            static_cast<uint8_t>(data[start + 3 * i + 2])};
    return img;
}

// A window dump as xwd writes it: a header of big-endian 32-bit fields, the
// window's name, a colour map, then the pixels (ZPixmap, true colour).
inline std::optional<Image> parse_xwd(const std::string& data) {
    auto field = [&](std::size_t k) -> uint32_t {
        const std::size_t at = 4 * k;
        if (at + 4 > data.size()) return 0;
        uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(data[at + i]);
        return v;
    };
    const uint32_t header = field(0), bpp = field(11), stride = field(12), colours = field(19);
    const bool lsb_first = field(7) == 0;
    const uint32_t masks[3] = {field(14), field(15), field(16)};
    Image img;
    img.width = static_cast<int>(field(4));
    img.height = static_cast<int>(field(5));
    if (field(1) != 7 || field(2) != 2 || (bpp != 32 && bpp != 24) || img.width <= 0 ||
        img.height <= 0)
        return std::nullopt;
    const std::size_t start = header + static_cast<std::size_t>(colours) * 12;
    if (start + static_cast<std::size_t>(stride) * img.height > data.size()) return std::nullopt;
    const uint32_t bytes = bpp / 8;
    img.pixels.resize(static_cast<std::size_t>(img.width) * img.height);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const char* q = &data[start + static_cast<std::size_t>(y) * stride + x * bytes];
            uint32_t v = 0;
            for (uint32_t i = 0; i < bytes; ++i)
                v |= static_cast<uint32_t>(static_cast<uint8_t>(q[lsb_first ? i : bytes - 1 - i]))
                     << (8 * i);
            uint8_t c[3];
            for (int k = 0; k < 3; ++k) {
                uint32_t m = masks[k], part = v & m;
                for (; m != 0 && (m & 1) == 0; m >>= 1) part >>= 1;
                c[k] = static_cast<uint8_t>(part);
            }
            img.pixels[static_cast<std::size_t>(y) * img.width + x] = Rgb{c[0], c[1], c[2]};
        }
    return img;
}

}  // namespace e2e
