#pragma once
// Where mode 0x13 lands inside a terminal: the picture's place in the
// terminal's pixels (or, for Unicode symbols, its half cells), the sizes a
// terminal's word is held to, which part of the picture changed since the
// terminal last showed it, and the cells that part covers. Pure; the
// encoders (kitty_picture.h, sixel_picture.h, half_block_picture.h) turn a
// layout's cells into bytes.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "stroller2/pc/machine.h"
#include "stroller2/pc/picture_maths.h"

namespace pc::term {

enum class Protocol : uint8_t { kitty, sixel, symbols };

// What a terminal says of itself is held to what real ones have, so that no
// answer, however forged, costs more than a real terminal's picture would.
// A cell larger than this, in pixels, is a terminal's mistake, not a cell.
inline constexpr int MAX_CELL_PIXELS = 1024;
// The picture goes within this many columns and rows of a terminal that
// says it has more (an 8K screen holds about 1500 columns of the smallest
// font anyone reads).
inline constexpr int MOST_COLS = 2048;
inline constexpr int MOST_ROWS = 1024;
// No picture is larger than an 8K screen, whatever the terminal's size: at
// most scale 18, 5760 x 4320 pixels.
inline constexpr int MOST_PICTURE_W = 7680;
inline constexpr int MOST_PICTURE_H = 4320;
// Without the terminal's word, the largest sixel image is taken to be
// xterm's default (its maxGraphicSize; a larger one shows nothing at all),
// and whatever a terminal says is held to SIXEL_MOST.
inline constexpr int SIXEL_DEFAULT_MAX = 1000;
inline constexpr int SIXEL_MOST = 8192;

// The terminal as the host found it: its size in cells, one cell's size in
// pixels (0 when the terminal does not say; only symbols can do without)
// and the largest sixel image it says it draws (0: it did not say).
// A cell of that size in pixels, as a terminal reports it, is one a font
// can have.
inline constexpr bool plausible_cell(long w, long h) {
    return w > 0 && h > 0 && w <= MAX_CELL_PIXELS && h <= MAX_CELL_PIXELS;
}

struct Area {
    int cols = 0;
    int rows = 0;
    int cell_w = 0;
    int cell_h = 0;
    int sixel_max_w = 0;
    int sixel_max_h = 0;
    friend bool operator==(const Area&, const Area&) = default;
};

// A rectangle of whole pixels: of the 320 x 200 source, of the terminal's
// pixel area, or (symbols) of its half cells, as the call says.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Where the picture goes. For kitty and sixel the 320 x 200 picture is shown
// at 4:3 at the largest whole scale (320 x 240 times `scale`) that the
// terminal's pixel area holds (up to MOST_PICTURE_W x MOST_PICTURE_H),
// through the window's own nearest-neighbour maps, centred, black around it; sixel keeps the last
// row free, since a picture reaching it would scroll the screen, and keeps a whole frame's image
// within the largest the terminal draws. For symbols each cell is two samples, its upper and lower
// half, and the picture is the largest rectangle of half cells that the terminal holds and that
// shows 4:3: a half cell is cell_w x cell_h / 2 pixels where the cell's size is known (xterm's 6 x
// 13 font: 1.08 times as tall as wide), square where not.
struct Layout {
    Protocol protocol = Protocol::symbols;
    // The terminal, its columns and rows held to MOST_COLS and MOST_ROWS and
    // a cell of no plausible size taken as not known.
    Area area;
    // 0 when the terminal is too small: under 320 x 240 pixels for kitty and
    // sixel (or without a cell size in pixels, or a sixel image too small
    // for that), under 80 x 24 cells for symbols.
    int scale = 0;
    // The output's columns and rows of source pixels; map.picture is the
    // picture's place in the terminal's pixels (symbols: half cells).
    PictureMap map;
    bool too_small() const { return scale == 0; }
};
Layout fit(Protocol protocol, const Area& area);

// The source rectangle (in the 320 x 200 picture) whose pixels differ
// between `shown` and `now`, looking at rows first..last only; nothing when
// none differs.
std::optional<Rect> changed(const uint8_t* shown, const uint8_t* now, int first_row, int last_row);
// The output pixels (half cells for symbols) that show a source rectangle.
Rect output_rect(const Layout& layout, const Rect& source);
// An output rectangle rounded outward to whole cells, in cells.
Rect whole_cells(const Layout& layout, const Rect& output);

// What the encoders take of a layout. The intersection of two rectangles
// (empty where they do not meet); the picture's place in the output; the
// cells a picture may be drawn in (sixel leaves the last row alone: an image
// reaching it would scroll the screen).
Rect intersect(const Rect& a, const Rect& b);
Rect picture_of(const Layout& layout);
Rect drawable_cells(const Layout& layout);

// The source pixel under output pixel (x, y) of the picture, counted from
// the picture's top-left corner.
inline uint8_t source_pixel(const Layout& layout, const Machine& m, int x, int y) {
    return m
        .vram[static_cast<std::size_t>(layout.map.row[static_cast<std::size_t>(y)]) * VGA_WIDTH +
              layout.map.column[static_cast<std::size_t>(x)]];
}

}  // namespace pc::term
