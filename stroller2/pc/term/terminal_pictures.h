#pragma once
// Mode 0x13 drawn inside a terminal: where the picture lands in the
// terminal's pixels (or, for Unicode symbols, its half cells), which part of
// it changed since the terminal last showed it, and the bytes that show it in
// kitty's graphics protocol, in sixel, or in half blocks in true colour.
// Pure: the terminal host sends the bytes and keeps what was shown.
#include <cstdint>
#include <optional>
#include <string>

#include "stroller2/pc/machine.h"
#include "stroller2/pc/picture_maths.h"

namespace pc::term {

enum class Protocol : uint8_t { kitty, sixel, symbols };

// The terminal as the host found it: its size in cells, and one cell's size
// in pixels (0 when the terminal does not say; only symbols can do without).
struct Area {
    int cols = 0;
    int rows = 0;
    int cell_w = 0;
    int cell_h = 0;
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
// terminal's pixel area holds, through the window's own nearest-neighbour
// maps, centred, black around it; sixel keeps the last row free, since a
// picture reaching it would scroll the screen, and keeps a whole frame's
// image within 1000 x 1000 pixels, the most xterm draws unless told more. For symbols each cell is
// two samples, its upper and lower half, and the picture is the largest 4:3 rectangle of half cells
// (taken as square) that the terminal holds.
struct Layout {
    Protocol protocol = Protocol::symbols;
    Area area;
    // 0 when the terminal is too small: under 320 x 240 pixels for kitty and
    // sixel, under 80 x 25 cells for symbols (or without a cell size in
    // pixels for kitty and sixel).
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

// Kitty's graphics protocol. The whole picture as image `id` (the DAC's
// colours, 8 bits each, zlib-compressed RGB, sent in chunks), placed at the
// cell holding its top-left pixel with the pixel offset within that cell,
// the cursor left where it was; a replacement of the pixels of an output
// rectangle of that image in place (or, when they need more than one chunk,
// the whole picture again under the same id); the image deleted with its
// placements.
std::string kitty_picture(const Layout& layout, const Machine& m, uint32_t id);
std::string kitty_patch(const Layout& layout, const Machine& m, uint32_t id, const Rect& output);
std::string kitty_delete(uint32_t id);

// Sixel: the cells of `cells` (from whole_cells) drawn at their place, the
// cursor moved there first. Colour register n is DAC entry n; with
// `with_palette` all 256 registers are set first (in the percent that sixel
// speaks), otherwise the registers set before are used. Pixels of the
// rectangle outside the picture are left unset (transparent), so the black
// cells around the picture stay as they are.
std::string sixel_cells(const Layout& layout, const Machine& m, const Rect& cells,
                        bool with_palette);
// What the host sends around sixel pictures: shared colour registers, so
// that a palette set once holds for every later picture, and back.
std::string sixel_begin();
std::string sixel_end();

// Unicode symbols: each cell of `cells` an upper half block in true colour,
// the upper sample as foreground and the lower as background; cells outside
// the picture black. The cursor is moved to each row's first cell.
std::string symbols_cells(const Layout& layout, const Machine& m, const Rect& cells);

// Every cell of the terminal black: what goes around the picture.
std::string black_screen(const Area& area);

}  // namespace pc::term
