// Where the picture lands in a terminal of any said size, and the bytes that
// draw it. The input: a byte whose value modulo 3 is the protocol (kitty,
// sixel, symbols) and whose higher bits choose what the encoders do, then
// little-endian ints: the terminal's Area (columns, rows, cell width and
// height, sixel limits), a source rectangle, an output rectangle, a
// rectangle of cells to draw and an image id; the rest, repeated, is the
// DAC's bytes and the video memory.
//
// Whatever the numbers: the layout holds the terminal to MOST_COLS x
// MOST_ROWS cells and a plausible cell, the picture is within MOST_PICTURE_W x
// MOST_PICTURE_H and inside the terminal at the largest scale it holds,
// rectangles stay inside the picture and the terminal, and each encoder's
// output is no longer than the bound worked out below from what it draws. The
// encoders draw only pictures of scale 1 or 2, at most 64 x 32 cells and
// MOST_DRAWN pixels (the whole picture for kitty at scale 1), so that a run
// stays short; the layout itself is fitted at any size.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/renderer.h"
#include "stroller2/pc/machine.h"
#include "stroller2/pc/term/terminal_pictures.h"

namespace {

using pc::term::Area;
using pc::term::Layout;
using pc::term::Protocol;
using pc::term::Rect;

// A failed check names its line before the abort that the fuzzer reports.
void check(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "check failed at line %d of %s\n", line, __FILE__);
    std::abort();
}

// Little-endian ints from the input, 0 once it has run out.
struct Reader {
    const uint8_t* at;
    const uint8_t* end;
    int next() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            if (at < end) v |= uint32_t{*at++} << (8 * i);
        int out;
        std::memcpy(&out, &v, sizeof out);
        return out;
    }
    Rect rect() {
        Rect r;
        r.x = next();
        r.y = next();
        r.w = next();
        r.h = next();
        return r;
    }
};

// `inner` lies inside the rectangle x, y, w, h (in longs: no sum overflows).
bool inside(const Rect& inner, long x, long y, long w, long h) {
    return inner.x >= x && inner.y >= y && long{inner.x} + inner.w <= x + w &&
           long{inner.y} + inner.h <= y + h;
}

// The terminal's area in the layout's units: pixels (sixel keeps its last
// row free) or, for symbols, half cells.
void output_size(const Layout& l, long& w, long& h) {
    const Area& a = l.area;
    if (l.protocol == Protocol::symbols) {
        w = a.cols;
        h = 2L * a.rows;
        return;
    }
    w = long{a.cols} * a.cell_w;
    h = long{l.protocol == Protocol::sixel ? a.rows - 1 : a.rows} * a.cell_h;
}

// The most pixels a run draws with sixel or in a kitty patch: 28 x 13 cells
// of 9 x 18 pixels.
constexpr long MOST_DRAWN = 65536;

// The cursor moved: ESC [ row ; col H, each of an int's digits at most.
constexpr long MOVE_TO = 2 + 11 + 1 + 11 + 1;

// Kitty: `pixels` RGB pixels, 3 bytes each, deflated into at most
// n + (n + 7) / 8 + (n + 63) / 64 + 5 bytes (zlib's bound for any setting)
// and 6 of zlib's own, in base64 (4 for each 3, rounded up), in chunks of
// 4096 each framed in 13 bytes (ESC _ G, q=2,m=1; and ST), the first also with
// the keys (under 96 bytes) and a comma, after the cursor's move.
long kitty_bound(long pixels) {
    const long n = 3 * pixels;
    const long deflated = n + (n + 7) / 8 + (n + 63) / 64 + 5 + 6;
    const long b64 = (deflated + 2) / 3 * 4;
    const long chunks = std::max(1L, (b64 + 4095) / 4096);
    return MOVE_TO + 96 + 1 + 13 * chunks + b64;
}

// Sixel, `cells` of cw x ch pixels: the move, the DCS and raster
// attributes (8 + 2 ints), all 256 registers with the palette (# n ;2; r;g;b
// at most 18 bytes each), then for each band of six pixel rows a '-' and,
// for each colour in it (at most 256, and at most the band's pixels), '$',
// '#', the colour and at most one byte per pixel column (a run of one
// character is never longer than its count), and ST.
long sixel_bound(const Rect& cells, int cw, int ch, bool palette) {
    const long w = std::max(0L, long{cells.w} * cw), h = std::max(0L, long{cells.h} * ch);
    const long bands = (h + 5) / 6;
    const long colours = std::min(256L, 6 * w);
    return MOVE_TO + 8 + 2 * 11 + (palette ? 256 * 18 : 0) + bands * (1 + colours * (5 + w)) + 2;
}

// Symbols: for each row the cursor's move, for each cell the half block (3
// bytes of UTF-8) and at most two colours of at most 19 bytes
// (ESC [ 38;2;255;255;255 m), and the reset at the end.
long symbols_bound(const Rect& cells) {
    return std::max(0, cells.h) * (MOVE_TO + std::max(0, cells.w) * (3 + 2 * 19)) + 4;
}

void check_layout(Protocol protocol, const Area& said, const Layout& l) {
    check(l.protocol == protocol);
    const Area& a = l.area;
    check(a.cols >= 0 && a.cols <= pc::term::MOST_COLS);
    check(a.rows >= 0 && a.rows <= pc::term::MOST_ROWS);
    check(pc::term::plausible_cell(a.cell_w, a.cell_h) || (a.cell_w == 0 && a.cell_h == 0));
    check(a.sixel_max_w >= 0 && a.sixel_max_h >= 0);
    // A terminal within the bounds is taken as it says.
    if (said.cols >= 0 && said.cols <= pc::term::MOST_COLS && said.rows >= 0 &&
        said.rows <= pc::term::MOST_ROWS && pc::term::plausible_cell(said.cell_w, said.cell_h) &&
        said.sixel_max_w >= 0 && said.sixel_max_h >= 0)
        check(a == said);
    check(l.too_small() == (l.scale == 0));

    long w = 0, h = 0;
    output_size(l, w, h);
    const bool cell = pc::term::plausible_cell(a.cell_w, a.cell_h);
    if (protocol == Protocol::symbols) {
        // Under 80 x 24 cells is too small; 80 x 24 is enough where the
        // cell's size is not known, and the half cells are taken as square.
        if (a.cols < 80 || a.rows < 24) check(l.too_small());
        if (!cell && a.cols >= 80 && a.rows >= 24) check(!l.too_small());
    } else if (protocol == Protocol::kitty) {
        // The largest scale that fits, up to the 8K screen's.
        if (!cell || w < 320 || h < 240) check(l.too_small());
        if (cell && w >= 320 && h >= 240) {
            check(!l.too_small());
            check(320L * (l.scale + 1) > w || 240L * (l.scale + 1) > h ||
                  320L * (l.scale + 1) > pc::term::MOST_PICTURE_W ||
                  240L * (l.scale + 1) > pc::term::MOST_PICTURE_H);
        }
    } else if (!cell || w < 320 || h < 240) {
        check(l.too_small());
    }
    if (l.too_small()) return;

    const pc::PictureRect& p = l.map.picture;
    const Rect pic{p.x, p.y, p.w, p.h};
    check(!pic.empty());
    check(p.w <= pc::term::MOST_PICTURE_W && p.h <= pc::term::MOST_PICTURE_H);
    check(inside(pic, 0, 0, w, h));
    if (protocol != Protocol::symbols) check(p.w == 320 * l.scale && p.h == 240 * l.scale);
    check(l.map.column.size() == static_cast<std::size_t>(p.w));
    check(l.map.row.size() == static_cast<std::size_t>(p.h));
    check(l.map.first_row[pc::VGA_HEIGHT] == p.h);
    // The whole source shows as the whole picture.
    check(pc::term::output_rect(l, {0, 0, pc::VGA_WIDTH, pc::VGA_HEIGHT}) == pic);
    const Rect cells = pc::term::whole_cells(l, pic);
    check(inside(cells, 0, 0, a.cols, protocol == Protocol::sixel ? a.rows - 1 : a.rows));
    if (protocol == Protocol::sixel) {
        // A whole frame's image is within the largest the terminal draws.
        const long most_w = a.sixel_max_w > 0 ? std::min(a.sixel_max_w, pc::term::SIXEL_MOST)
                                              : pc::term::SIXEL_DEFAULT_MAX;
        const long most_h = a.sixel_max_h > 0 ? std::min(a.sixel_max_h, pc::term::SIXEL_MOST)
                                              : pc::term::SIXEL_DEFAULT_MAX;
        check(long{cells.w} * a.cell_w <= most_w && long{cells.h} * a.cell_h <= most_h);
    }
}

// The numbers after the first byte.
struct Said {
    Area area;
    Rect source, output, draw;
    uint32_t id = 0;
};

Said read_said(Reader& in) {
    Said said;
    said.area.cols = in.next();
    said.area.rows = in.next();
    said.area.cell_w = in.next();
    said.area.cell_h = in.next();
    said.area.sixel_max_w = in.next();
    said.area.sixel_max_h = in.next();
    said.source = in.rect();
    said.output = in.rect();
    said.draw = in.rect();
    said.id = static_cast<uint32_t>(in.next());
    return said;
}

// Any source rectangle shows inside the picture, in whole cells inside the
// terminal that cover it; any output rectangle rounds to cells inside the
// terminal. The output rectangle the source shows in.
Rect check_rects(const Layout& l, const Said& said) {
    const Protocol protocol = l.protocol;
    const int usable_rows = protocol == Protocol::sixel ? l.area.rows - 1 : l.area.rows;
    const Rect shown = pc::term::output_rect(l, said.source);
    const pc::PictureRect& p = l.map.picture;
    if (!shown.empty()) check(!l.too_small() && inside(shown, p.x, p.y, p.w, p.h));
    const Rect shown_cells = pc::term::whole_cells(l, shown);
    const int cw = protocol == Protocol::symbols ? 1 : l.area.cell_w;
    const int ch = protocol == Protocol::symbols ? 2 : l.area.cell_h;
    if (!shown.empty()) {
        check(!shown_cells.empty());
        check(inside(shown, long{shown_cells.x} * cw, long{shown_cells.y} * ch,
                     long{shown_cells.w} * cw, long{shown_cells.h} * ch));
    }
    const Rect any_cells = pc::term::whole_cells(l, said.output);
    if (!any_cells.empty()) check(inside(any_cells, 0, 0, l.area.cols, usable_rows));
    return shown;
}

// The DAC and the video memory, the rest of the input repeated.
void fill_machine(pc::Machine& m, const Reader& in) {
    const uint8_t* rest = in.at;
    const auto left = static_cast<std::size_t>(in.end - in.at);
    if (left == 0) return;
    for (std::size_t i = 0; i < m.dac.size(); ++i) {
        m.dac[i].r = rest[(3 * i) % left];
        m.dac[i].g = rest[(3 * i + 1) % left];
        m.dac[i].b = rest[(3 * i + 2) % left];
    }
    for (std::size_t i = 0; i < m.vram.size(); i += left)
        std::memcpy(m.vram.data() + i, rest, std::min(left, m.vram.size() - i));
}

void check_kitty(const Layout& l, const pc::Machine& m, uint32_t id, const Rect& shown,
                 int choice) {
    if (l.scale != 1) return;
    const pc::PictureRect& p = l.map.picture;
    const long picture = kitty_bound(long{p.w} * p.h);
    if (choice & 1) {
        const std::string out = pc::term::kitty_picture(l, m, id);
        check(static_cast<long>(out.size()) <= picture);
        check(out.starts_with("\x1b[") && out.ends_with("\x1b\\"));
    }
    // A patch that needs more than one chunk is the whole picture.
    if (long{shown.w} * shown.h > MOST_DRAWN) return;
    const std::string patch = pc::term::kitty_patch(l, m, id, shown);
    check(static_cast<long>(patch.size()) <=
          std::max(kitty_bound(long{shown.w} * shown.h), picture));
    check(patch.empty() == shown.empty());
}

void check_sixel(const Layout& l, const pc::Machine& m, const Rect& draw, int choice) {
    if (std::max(0, draw.w) * long{l.area.cell_w} * std::max(0, draw.h) * l.area.cell_h >
        MOST_DRAWN)
        return;
    const bool palette = (choice & 1) != 0;
    const std::string out = pc::term::sixel_cells(l, m, draw, palette);
    check(static_cast<long>(out.size()) <=
          sixel_bound(draw, l.area.cell_w, l.area.cell_h, palette));
    if (!out.empty()) check(out.starts_with("\x1b[") && out.ends_with("\x1b\\"));
}

void check_symbols(const Layout& l, const pc::Machine& m, const Rect& draw, int choice) {
    const auto colours = static_cast<console::Colours>(1 + (choice & 3) % 3);
    const std::string out = pc::term::symbols_cells(l, m, draw, colours);
    check(static_cast<long>(out.size()) <= symbols_bound(draw));
    if (!out.empty()) check(out.ends_with("\x1b[0m"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto protocol = static_cast<Protocol>(data[0] % 3);
    const int choice = data[0] / 3;
    Reader in{data + 1, data + size};
    const Said said = read_said(in);

    const Layout l = pc::term::fit(protocol, said.area);
    check_layout(protocol, said.area, l);
    long w = 0, h = 0;
    output_size(l, w, h);
    const Rect shown = check_rects(l, said);
    check(pc::term::black_screen(l.area).size() <= 32);
    if (l.too_small() || l.scale > 2) return 0;

    pc::Machine m;
    fill_machine(m, in);
    const bool small = said.draw.w <= 64 && said.draw.h <= 32;
    switch (protocol) {
        case Protocol::kitty:
            check_kitty(l, m, said.id, shown, choice);
            break;
        case Protocol::sixel:
            if (small) check_sixel(l, m, said.draw, choice);
            break;
        case Protocol::symbols:
            if (small) check_symbols(l, m, said.draw, choice);
            break;
    }
    return 0;
}
