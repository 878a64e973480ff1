#pragma once
// The demo's walk as it must look: its pictures read by its own loader, the
// figure put into a scene as the demo composes it, and a screenshot of a
// terminal's cell area compared with that through the layout's maps; what
// the bytes say was drawn.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "stroller2/pc/picture_maths.h"
#include "stroller2/pc/term/terminal_pictures.h"
#include "stroller2/pcx.h"
#include "stroller2/sprite.h"
#include "stroller2/stroller2.h"
#include "window_image.h"

namespace e2e::walk {

// The frame the figure stands in at the start, and those it walks left in.
constexpr int STANDING = 3;
constexpr int FACING_LEFT[] = {0, 1};
constexpr int WALKING_RIGHT[] = {5, 6};
constexpr int START_X = 0, START_Y = 10;

// The demo's pictures as its own loader reads them: the four scenes, the
// sheet's palette as the DAC widens it to 8 bits, and the figure's frames.
struct Pictures {
    std::array<std::vector<uint8_t>, 4> scene;
    std::array<Rgb, 256> colour{};
    stroller2::Sprite frames{stroller2::FRAMES_CUT, stroller2::SPRITE_WIDTH,
                             stroller2::SPRITE_HEIGHT};
    bool loaded = false;

    explicit Pictures(const std::filesystem::path& dir) {
        stroller2::Pcx loader;
        stroller2::pcx_struct sheet;
        if (loader.load((dir / "ship.res").c_str(), &sheet) != 0) return;
        for (std::size_t i = 0; i < 256; ++i)
            colour[i] = Rgb{pc::dac_to_8bit(sheet.palette[3 * i]),
                            pc::dac_to_8bit(sheet.palette[3 * i + 1]),
                            pc::dac_to_8bit(sheet.palette[3 * i + 2])};
        for (int16_t i = 0; i < stroller2::FRAMES_CUT; ++i)
            frames.grab(sheet.image.get(), i, static_cast<int16_t>(stroller2::SPRITE_WIDTH * i), 0);
        for (std::size_t k = 0; k < scene.size(); ++k) {
            stroller2::pcx_struct bg;
            if (loader.load((dir / ("b" + std::to_string(k) + ".res")).c_str(), &bg) != 0) return;
            scene[k].assign(bg.image.get(), bg.image.get() + pc::VGA_BYTES);
        }
        loaded = true;
    }

    // Scene k with the figure's frame at (x, y), as the demo composes it.
    std::vector<uint8_t> with_figure(int k, int frame, int x, int y) {
        std::vector<uint8_t> out = scene[static_cast<std::size_t>(k)];
        frames.put(static_cast<int16_t>(frame), static_cast<int16_t>(x), static_cast<int16_t>(y),
                   out.data());
        return out;
    }
};

// The rows the walking figure covers; the rest of a scene stays as loaded.
constexpr int BAND_FIRST = START_Y, BAND_LAST = START_Y + stroller2::SPRITE_HEIGHT - 1;

// Where a picture lands, and how close its colours must come.
struct Expectation {
    pc::term::Layout layout;
    int tolerance = 0;
};

inline bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline std::string describe(const char* what, int x, int y, Rgb got, Rgb want) {
    char s[128];
    std::snprintf(s, sizeof s, "%s (%d,%d) is %02x%02x%02x, not %02x%02x%02x", what, x, y, got.r,
                  got.g, got.b, want.r, want.g, want.b);
    return s;
}

// Each output pixel of the layout's picture that shows source rows
// first..last, as `look(ox, oy, want)` with the colour it must show; the
// first thing `look` says of one ("" for a pixel that is right), or "".
inline std::string first_wrong_pixel(
    const pc::PictureMap& map, const std::vector<uint8_t>& frame,
    const std::array<Rgb, 256>& colour, int first, int last,
    const std::function<std::string(int ox, int oy, int sx, int sy, Rgb want)>& look) {
    for (int oy = map.first_row[static_cast<std::size_t>(first)];
         oy < map.first_row[static_cast<std::size_t>(last + 1)]; ++oy)
        for (int ox = 0; ox < map.picture.w; ++ox) {
            const int sx = map.column[static_cast<std::size_t>(ox)];
            const int sy = map.row[static_cast<std::size_t>(oy)];
            const Rgb want = colour[frame[static_cast<std::size_t>(sy * pc::VGA_WIDTH + sx)]];
            if (std::string wrong = look(ox, oy, sx, sy, want); !wrong.empty()) return wrong;
        }
    return "";
}

// The first output pixel of source rows first..last that does not show
// `frame` through the layout's maps, or "". With `whole`, every pixel of
// the cell area outside the picture must be black as well.
inline std::string difference(const Image& shot, const Expectation& e,
                              const std::vector<uint8_t>& frame, const std::array<Rgb, 256>& colour,
                              int first, int last, bool whole = false) {
    const pc::PictureMap& map = e.layout.map;
    const pc::PictureRect& p = map.picture;
    if (shot.width < p.x + p.w || shot.height < p.y + p.h)
        return "the cell area is smaller than the picture";
    const std::string wrong = first_wrong_pixel(
        map, frame, colour, first, last, [&](int ox, int oy, int sx, int sy, Rgb want) {
            const Rgb got = shot.at(p.x + ox, p.y + oy);
            if (near(got, want, e.tolerance)) return std::string();
            return describe("picture pixel", ox, oy, got, want) + " (source " + std::to_string(sx) +
                   "," + std::to_string(sy) + ")";
        });
    if (!wrong.empty()) return wrong;
    if (whole)
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
                if (!inside && !near(shot.at(x, y), Rgb{0, 0, 0}, e.tolerance))
                    return describe("area pixel outside the picture", x, y, shot.at(x, y),
                                    Rgb{0, 0, 0});
            }
    return "";
}

// What the bytes say was drawn: kitty images sent, sixel images sent.
inline bool sent_kitty_images(const std::string& out) {
    return out.find("\x1b_Ga=T") != std::string::npos;
}
inline bool sent_sixel(const std::string& out) {
    return out.find("\x1bP0;1;0q") != std::string::npos;
}

// The colours a terminal shows: direct colour, the fixed entries of the
// 256-colour palette (16-255), or the PC's sixteen.
enum class Colours { direct, palette256, sixteen };

inline const char* name_of(Colours c) {
    return c == Colours::direct       ? "direct colour"
           : c == Colours::palette256 ? "256 colours"
                                      : "16 colours";
}

// The 256-colour palette's fixed entries as xterm shows them: the 6x6x6
// cube and the grey ramp.
inline Rgb palette_entry(int n) {
    if (n >= 232) {
        const auto v = static_cast<uint8_t>(8 + 10 * (n - 232));
        return {v, v, v};
    }
    static constexpr uint8_t LEVEL[] = {0, 95, 135, 175, 215, 255};
    const int i = n - 16;
    return {LEVEL[i / 36], LEVEL[i / 6 % 6], LEVEL[i % 6]};
}

// The PC's sixteen text colours.
inline Rgb vga_colour(int n) {
    static constexpr Rgb VGA[16] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
    return VGA[n & 15];
}

// An ANSI colour number (0-15: black, red, green, yellow, blue, magenta,
// cyan, white, then their bright halves) as the PC's colour it stands for.
inline Rgb ansi_colour(int n) {
    static constexpr int PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return vga_colour(PC[n & 7] + (n & 8));
}

inline int distance2(Rgb a, Rgb b) {
    const int r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
    return r * r + g * g + bl * bl;
}

// Whether a shown colour stands for the picture's: the same (within the
// tolerance) in direct colour; with fewer colours one of the set, and
// about as near as its nearest member (within half as far again, so that
// any fair measure of nearness passes and a colour from elsewhere does not).
inline bool stands_for(Rgb shown, Rgb want, Colours c, int tolerance) {
    if (c == Colours::direct) return near(shown, want, tolerance);
    const int first = c == Colours::palette256 ? 16 : 0, last = c == Colours::palette256 ? 255 : 15;
    bool member = false;
    int best = 1 << 30;
    for (int n = first; n <= last; ++n) {
        const Rgb entry = c == Colours::palette256 ? palette_entry(n) : vga_colour(n);
        member |= near(shown, entry, tolerance);
        best = std::min(best, distance2(entry, want));
    }
    return member && 4 * distance2(shown, want) <= 9 * best + 4 * 3 * tolerance * tolerance;
}

// A cell shown in half blocks: its upper and its lower half's colours.
struct HalfCell {
    Rgb upper, lower;
};
// The cell at column col, row row (from 0) as the terminal shows it, or
// nothing when it cannot be read.
using CellReader = std::function<std::optional<HalfCell>(int col, int row)>;

// The half cells of source rows first..last that do not show `frame`
// through the symbols layout's maps: "" when all do, else the first.
inline std::string half_cell_difference(const CellReader& cells, const pc::term::Layout& layout,
                                        const std::vector<uint8_t>& frame,
                                        const std::array<Rgb, 256>& colour, Colours mode,
                                        int tolerance, int first, int last) {
    const pc::PictureMap& map = layout.map;
    const pc::PictureRect& p = map.picture;
    return first_wrong_pixel(
        map, frame, colour, first, last, [&](int ox, int oy, int sx, int sy, Rgb want) {
            const int hy = p.y + oy;
            const auto cell = cells(p.x + ox, hy / 2);
            if (!cell)
                return "cell " + std::to_string(p.x + ox + 1) + "," + std::to_string(hy / 2 + 1) +
                       " cannot be read";
            const Rgb got = hy % 2 == 0 ? cell->upper : cell->lower;
            if (stands_for(got, want, mode, tolerance)) return std::string();
            return describe(hy % 2 == 0 ? "upper half of cell" : "lower half of cell", p.x + ox + 1,
                            hy / 2 + 1, got, want) +
                   " in " + name_of(mode) + " (source " + std::to_string(sx) + "," +
                   std::to_string(sy) + ")";
        });
}

// A cell's halves as a screenshot of the cell area shows them: a pixel in
// the middle of each half's middle row.
inline std::optional<HalfCell> half_cell_of(const Image& shot, int cell_w, int cell_h, int col,
                                            int row) {
    const int x = col * cell_w + cell_w / 2, y = row * cell_h;
    if (cell_w <= 0 || x >= shot.width || y + cell_h > shot.height) return std::nullopt;
    return HalfCell{shot.at(x, y + cell_h / 4), shot.at(x, y + (3 * cell_h) / 4)};
}

}  // namespace e2e::walk
