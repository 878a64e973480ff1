// Draws STROLLER2's icon from the walker's sprite sheet as the demo reads it:
// the figure walking right, as PNG files at the desktop's sizes, or at the
// sizes named after the directory (the web page's 192 and 512). Each pose
// pixel becomes a block of the largest whole number of pixels that fits, so
// the icon is the same pixels scaled, without blur, centred on a clear square.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "stroller2/pcx.h"
#include "stroller2/png/png_file.h"

namespace {

constexpr int POSE = 24;      // a pose's width and height in the sheet
constexpr int SLOT = 5;       // walking right
constexpr uint8_t CLEAR = 0;  // the sheet's transparent colour
constexpr int DESKTOP_SIZES[] = {48, 64, 128};

std::vector<uint8_t> icon(const stroller2::pcx_struct& sheet, int size) {
    const int scale = size / POSE;
    const int margin = (size - POSE * scale) / 2;
    auto up = [](uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); };
    std::vector<uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
    for (int y = 0; y < POSE * scale; ++y)
        for (int x = 0; x < POSE * scale; ++x) {
            const uint8_t v =
                sheet.image[static_cast<std::size_t>(y / scale) * 320 + SLOT * POSE + x / scale];
            if (v == CLEAR) continue;
            uint8_t* p = &rgba[(static_cast<std::size_t>(margin + y) * size + margin + x) * 4];
            for (int k = 0; k < 3; ++k) p[k] = up(sheet.palette[3 * v + static_cast<unsigned>(k)]);
            p[3] = 255;
        }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icons <ship.res> <directory> [size...]\n");
        return 2;
    }
    std::vector<int> sizes(std::begin(DESKTOP_SIZES), std::end(DESKTOP_SIZES));
    if (argc > 3) sizes.clear();
    for (int i = 3; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*argv[i] == '\0' || *end != '\0' || size < POSE || size > 4096) {
            std::fprintf(stderr,
                         "make_icons: a size is a number of pixels from %d to 4096, not %s\n", POSE,
                         argv[i]);
            return 2;
        }
        sizes.push_back(static_cast<int>(size));
    }
    stroller2::Pcx loader;
    stroller2::pcx_struct sheet;
    if (loader.load(argv[1], &sheet) != 0) {
        std::fprintf(stderr, "make_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int size : sizes) {
        const std::vector<uint8_t> rgba = icon(sheet, size);
        const std::string path =
            std::string(argv[2]) + "/stroller2-" + std::to_string(size) + ".png";
        std::string error;
        const png::Picture picture{
            .width = size, .height = size, .layout = png::Layout::Rgba, .pixels = rgba.data()};
        if (!png::write_file(path, picture, error)) {
            std::fprintf(stderr, "make_icons: cannot write %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
