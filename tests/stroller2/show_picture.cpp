// A picture of the demo in a real window, and the checks of what the window
// shows.
//
//   show_picture show <res dir> <scene> [<slot> <x> <y>]
//       opens the STROLLER2 window through the SDL host, shows b<scene>.res in
//       ship.res's palette (with the walker's frame <slot> at x, y), prints
//       "shown" and keeps the window up until it is closed (at most a minute).
//   show_picture compare <res dir> <scene> <shot.xwd> [<width> <height>
//                        [<slot> <x> <y>]]
//       compares a screenshot of the window with the picture as SDL2_image
//       decodes it (with the walker's frame over it), scaled to 4:3 into the shot's size with
//       nearest-neighbour sampling and black bars; exit 0 when every pixel matches.
//   show_picture dump <res dir> <scene> <out.ppm> [<slot> <x> <y>]
//       writes the 320 x 200 frame as the demo composes it, for looking at.
#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"
#include "stroller2/pc/sdl/sdl_host.h"
#include "stroller2/pcx.h"
#include "stroller2/screen.h"
#include "stroller2/sprite.h"
#include "stroller2/stroller2.h"

namespace {

struct Rgb8 {
    uint8_t r, g, b;
};

std::string scene_file(const std::string& dir, const char* scene) {
    return dir + "/b" + scene + ".res";
}

// The frame the demo would compose: the scene, and the walker if asked for.
bool compose(const std::string& dir, const char* scene, int argc, char** argv, int at,
             std::vector<uint8_t>& screenbuf, stroller2::pcx_struct& sheet) {
    stroller2::Pcx loader;
    stroller2::pcx_struct bg;
    if (loader.load((dir + "/ship.res").c_str(), &sheet) != 0 ||
        loader.load(scene_file(dir, scene).c_str(), &bg) != 0) {
        std::fprintf(stderr, "show_picture: cannot load the pictures in %s\n", dir.c_str());
        return false;
    }
    screenbuf.assign(bg.image.get(), bg.image.get() + stroller2::PCX_IMAGE_BYTES);
    if (argc >= at + 3) {
        stroller2::Sprite walker(12, 24, 24);
        for (int16_t i = 0; i < 10; ++i)
            walker.grab(sheet.image.get(), i, static_cast<int16_t>(24 * i), 0);
        walker.put(static_cast<int16_t>(std::atoi(argv[at])),
                   static_cast<int16_t>(std::atoi(argv[at + 1])),
                   static_cast<int16_t>(std::atoi(argv[at + 2])), screenbuf.data());
    }
    return true;
}

int show(const std::string& dir, const char* scene, int argc, char** argv) {
    std::vector<uint8_t> screenbuf;
    stroller2::pcx_struct sheet;
    if (!compose(dir, scene, 0, argv, 0, screenbuf, sheet)) return 1;
    pc::SdlHost host;
    const auto attached = pc::attach(host);
    stroller2::setmode(0x13);
    if (!stroller2::setmode_error().empty()) {
        std::fprintf(stderr, "show_picture: %s\n", stroller2::setmode_error().c_str());
        return 1;
    }
    // The scene goes up while the colour registers are still black, and the
    // palette comes after: the window must follow a change of the DAC alone.
    stroller2::putbuffer(screenbuf.data(), 0, 200);
    host.present();
    stroller2::setpalette(sheet.palette.data(), 0, 256);
    host.present();
    // The walker, as the walk loop shows it: only its 24-row band is sent.
    if (argc >= 7) {
        std::vector<uint8_t> with_walker;
        if (!compose(dir, scene, argc, argv, 4, with_walker, sheet)) return 1;
        stroller2::putbuffer(with_walker.data(), static_cast<int16_t>(std::atoi(argv[6])), 24);
        host.present();
    }
    std::printf("shown\n");
    std::fflush(stdout);
    const auto end = host.now() + std::chrono::seconds(60);
    while (!host.quit_requested() && host.now() < end) {
        host.pump();
        host.sleep_until(host.now() + std::chrono::milliseconds(20));
    }
    stroller2::setmode(0x5003);
    return 0;
}

// A window dump as `xwd` writes it: a header of big-endian 32-bit fields,
// the window's name, a colour map, then the pixels (ZPixmap, true colour).
bool read_xwd(const char* path, int& w, int& h, std::vector<Rgb8>& pixels) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto field = [&d](std::size_t k) {
        const std::size_t at = 4 * k;
        return at + 4 > d.size() ? 0u
                                 : static_cast<uint32_t>(d[at] << 24 | d[at + 1] << 16 |
                                                         d[at + 2] << 8 | d[at + 3]);
    };
    const uint32_t header_size = field(0), format = field(2), lsb_first = field(7) == 0;
    const uint32_t bpp = field(11), stride = field(12), ncolors = field(19);
    const uint32_t masks[3] = {field(14), field(15), field(16)};
    w = static_cast<int>(field(4));
    h = static_cast<int>(field(5));
    if (field(1) != 7 || format != 2 || (bpp != 32 && bpp != 24) || w <= 0 || h <= 0) return false;
    const std::size_t start = header_size + static_cast<std::size_t>(ncolors) * 12;
    if (start + static_cast<std::size_t>(stride) * h > d.size()) return false;
    pixels.resize(static_cast<std::size_t>(w) * h);
    const uint32_t bytes = bpp / 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* q = &d[start + static_cast<std::size_t>(y) * stride + x * bytes];
            uint32_t v = 0;
            for (uint32_t i = 0; i < bytes; ++i)
                v |= static_cast<uint32_t>(q[lsb_first ? i : bytes - 1 - i]) << (8 * i);
            uint8_t c[3];
            for (int k = 0; k < 3; ++k) {
                uint32_t m = masks[k], shifted = v & m;
                while (m != 0 && (m & 1) == 0) {
                    m >>= 1;
                    shifted >>= 1;
                }
                c[k] = static_cast<uint8_t>(shifted);
            }
            pixels[static_cast<std::size_t>(y) * w + x] = Rgb8{c[0], c[1], c[2]};
        }
    return true;
}

// Which source pixel an output pixel of a `size`-long picture shows, sampled
// at the pixel's centre; `near_edge` tells that the centre lies so close to
// the border between two source pixels that either is a fair answer.
int source_of(int out, int size, int source_size, bool& near_edge) {
    const double s = (out + 0.5) * source_size / size;
    const double frac = s - std::floor(s);
    near_edge = frac < 0.02 || frac > 0.98;
    return static_cast<int>(s);
}

// Where the 4:3 picture stands, centred in a w x h window.
struct Area {
    int x, y, w, h;
};
Area picture_area(int w, int h) {
    int rw = w, rh = w * 3 / 4;
    if (static_cast<long>(w) * 3 > static_cast<long>(h) * 4) {
        rh = h;
        rw = h * 4 / 3;
    }
    return {(w - rw) / 2, (h - rh) / 2, rw, rh};
}

// The expected picture: the scene, with the walker's frame (argv[7], at
// argv[8], argv[9]) laid over it where its pixels are not 0. Both surfaces
// are locked.
std::vector<uint8_t> expected_picture(const SDL_Surface* bg, const SDL_Surface* sheet, int argc,
                                      char** argv) {
    std::vector<uint8_t> expected(320 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            expected[static_cast<std::size_t>(y * 320 + x)] =
                static_cast<const uint8_t*>(bg->pixels)[y * bg->pitch + x];
    if (argc >= 10) {
        const int slot = std::atoi(argv[7]), wx = std::atoi(argv[8]), wy = std::atoi(argv[9]);
        const auto* frames = static_cast<const uint8_t*>(sheet->pixels);
        for (int i = 0; i < 24; ++i)
            for (int j = 0; j < 24; ++j) {
                const uint8_t f = frames[i * sheet->pitch + slot * 24 + j];
                if (f != 0) expected[static_cast<std::size_t>((wy + i) * 320 + wx + j)] = f;
            }
    }
    return expected;
}

bool same(Rgb8 a, Rgb8 b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Whether window pixel (x, y) shows what it should: black around the
// picture, inside it the source pixel its centre falls on, through the
// sheet's palette.
bool pixel_as_expected(Rgb8 got, int x, int y, const Area& a, const std::vector<uint8_t>& expected,
                       const SDL_Color* colours) {
    if (!(x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h)) return same(got, Rgb8{0, 0, 0});
    auto colour_at = [&](int sx, int sy) {
        const SDL_Color c = colours[expected[static_cast<std::size_t>(sy * 320 + sx)]];
        // The shown value of a 6-bit DAC entry, as the VGA widens it.
        auto widen = [](uint8_t v8) {
            const int v = v8 >> 2;
            return static_cast<uint8_t>(v << 2 | v >> 4);
        };
        return Rgb8{widen(c.r), widen(c.g), widen(c.b)};
    };
    bool edge_x = false, edge_y = false;
    const int sx = source_of(x - a.x, a.w, 320, edge_x);
    const int sy = source_of(y - a.y, a.h, 200, edge_y);
    bool ok = same(got, colour_at(sx, sy));
    // Right on a border between source pixels, rounding may pick either
    // neighbour.
    for (int dy = -1; !ok && edge_y && dy <= 1; dy += 2)
        if (sy + dy >= 0 && sy + dy < 200) ok = same(got, colour_at(sx, sy + dy));
    for (int dx = -1; !ok && edge_x && dx <= 1; dx += 2)
        if (sx + dx >= 0 && sx + dx < 320) ok = same(got, colour_at(sx + dx, sy));
    return ok;
}

int compare(const std::string& dir, const char* scene, const char* shot, int argc, char** argv) {
    int w = 0, h = 0;
    std::vector<Rgb8> pixels;
    if (!read_xwd(shot, w, h, pixels)) {
        std::fprintf(stderr, "compare: cannot read %s\n", shot);
        return 1;
    }
    if (argc >= 7 && (w != std::atoi(argv[5]) || h != std::atoi(argv[6]))) {
        std::fprintf(stderr, "compare: the window is %dx%d, not %sx%s\n", w, h, argv[5], argv[6]);
        return 1;
    }
    // The independent decoder gives the picture; the sheet gives the palette.
    SDL_Surface* bg = IMG_Load(scene_file(dir, scene).c_str());
    SDL_Surface* sheet = IMG_Load((dir + "/ship.res").c_str());
    if (!bg || !sheet || bg->format->BitsPerPixel != 8 || !sheet->format->palette) {
        std::fprintf(stderr, "compare: %s\n", IMG_GetError());
        return 1;
    }
    const SDL_Color* colours = sheet->format->palette->colors;
    const Area area = picture_area(w, h);
    SDL_LockSurface(bg);
    SDL_LockSurface(sheet);
    const std::vector<uint8_t> expected = expected_picture(bg, sheet, argc, argv);
    long mismatches = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb8 got = pixels[static_cast<std::size_t>(y) * w + x];
            if (!pixel_as_expected(got, x, y, area, expected, colours) && mismatches++ < 5)
                std::fprintf(stderr, "compare: pixel %d,%d is %d,%d,%d\n", x, y, got.r, got.g,
                             got.b);
        }
    SDL_UnlockSurface(sheet);
    SDL_UnlockSurface(bg);
    SDL_FreeSurface(bg);
    SDL_FreeSurface(sheet);
    std::printf("compare: %dx%d window, picture %dx%d at %d,%d, %ld pixels differ\n", w, h, area.w,
                area.h, area.x, area.y, mismatches);
    return mismatches == 0 ? 0 : 1;
}

int dump(const std::string& dir, const char* scene, const char* out, int argc, char** argv) {
    std::vector<uint8_t> screenbuf;
    stroller2::pcx_struct sheet;
    if (!compose(dir, scene, argc, argv, 5, screenbuf, sheet)) return 1;
    std::ofstream f(out, std::ios::binary);
    f << "P6 320 200 255\n";
    for (uint8_t index : screenbuf)
        for (int c = 0; c < 3; ++c) {
            const int v = sheet.palette[static_cast<std::size_t>(index) * 3 + c];
            f.put(static_cast<char>(v << 2 | v >> 4));
        }
    return f ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "show") == 0) return show(argv[2], argv[3], argc, argv);
    if (argc >= 5 && std::strcmp(argv[1], "compare") == 0)
        return compare(argv[2], argv[3], argv[4], argc, argv);
    if (argc >= 5 && std::strcmp(argv[1], "dump") == 0)
        return dump(argv[2], argv[3], argv[4], argc, argv);
    std::fprintf(stderr,
                 "usage: show_picture show <res> <scene> [slot x y]\n"
                 "       show_picture compare <res> <scene> <shot.xwd> [w h [slot x y]]\n"
                 "       show_picture dump <res> <scene> <out.ppm> [slot x y]\n");
    return 2;
}
