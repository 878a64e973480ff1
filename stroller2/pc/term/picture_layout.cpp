#include "stroller2/pc/term/picture_layout.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pc::term {

namespace {

// The picture at scale 1: 320 x 200 shown at 4:3.
constexpr int BASE_WIDTH = 320;
constexpr int BASE_HEIGHT = 240;
// Symbols need the dialogue's own smallest terminal: it draws nothing on
// the 25th row.
constexpr int SYMBOL_COLS = 80;
constexpr int SYMBOL_ROWS = 24;

int usable_rows(Protocol protocol, const Area& area) {
    return protocol == Protocol::sixel ? area.rows - 1 : area.rows;
}

// The terminal's area in the layout's units: pixels (sixel without its last
// row) or half cells.
Rect output_area(const Layout& layout) {
    const Area& a = layout.area;
    if (layout.protocol == Protocol::symbols) return {0, 0, a.cols, 2 * a.rows};
    return {0, 0, a.cols * a.cell_w, usable_rows(layout.protocol, a) * a.cell_h};
}

// The largest sixel image the terminal draws, one side.
int sixel_most(int said) {
    return said > 0 ? std::min(said, SIXEL_MOST) : SIXEL_DEFAULT_MAX;
}

bool cell_known(const Area& area) {
    return plausible_cell(area.cell_w, area.cell_h);
}

// The terminal as the layout takes it: no more than MOST_COLS x MOST_ROWS
// cells, and a cell of no plausible size not known.
Area held(Area a) {
    a.cols = std::clamp(a.cols, 0, MOST_COLS);
    a.rows = std::clamp(a.rows, 0, MOST_ROWS);
    if (!cell_known(a)) a.cell_w = a.cell_h = 0;
    a.sixel_max_w = std::max(a.sixel_max_w, 0);
    a.sixel_max_h = std::max(a.sixel_max_h, 0);
    return a;
}

// The symbols' picture: as wide as the terminal, or as tall, whichever
// keeps it inside at 4:3. A half cell is cw x ch / 2 pixels, so w half
// cells by h show 4:3 where 3 w cw = 2 h ch; without a cell size, square.
PictureRect symbols_place(const Area& area) {
    const long cw = cell_known(area) ? area.cell_w : 1;
    const long ch = cell_known(area) ? area.cell_h : 2;
    const long most_w = area.cols, most_h = 2L * area.rows;
    long w = most_w, h = 3 * w * cw / (2 * ch);
    if (h > most_h) {
        h = most_h;
        w = std::min(most_w, 2 * h * ch / (3 * cw));
    }
    return {static_cast<int>((most_w - w) / 2), static_cast<int>((most_h - h) / 2),
            static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace

// In longs: a rectangle's far edge may lie beyond an int.
Rect intersect(const Rect& a, const Rect& b) {
    const long x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const long x1 = std::min(static_cast<long>(a.x) + a.w, static_cast<long>(b.x) + b.w);
    const long y1 = std::min(static_cast<long>(a.y) + a.h, static_cast<long>(b.y) + b.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

Rect picture_of(const Layout& layout) {
    const PictureRect& p = layout.map.picture;
    return {p.x, p.y, p.w, p.h};
}

Rect drawable_cells(const Layout& layout) {
    return {0, 0, layout.area.cols, usable_rows(layout.protocol, layout.area)};
}

Layout fit(Protocol protocol, const Area& said) {
    const Area area = held(said);
    Layout layout;
    layout.protocol = protocol;
    layout.area = area;
    if (protocol == Protocol::symbols) {
        if (area.cols < SYMBOL_COLS || area.rows < SYMBOL_ROWS) return layout;
        const PictureRect place = symbols_place(area);
        if (place.w <= 0 || place.h <= 0) return layout;
        layout.scale = 1;
        layout.map.fit_to(place);
        return layout;
    }
    if (!cell_known(area) || area.cols <= 0) return layout;
    const int rows = usable_rows(protocol, area);
    if (rows <= 0) return layout;
    const int w = area.cols * area.cell_w;
    const int h = rows * area.cell_h;
    const int most_w = sixel_most(area.sixel_max_w), most_h = sixel_most(area.sixel_max_h);
    const int largest = std::min({w / BASE_WIDTH, h / BASE_HEIGHT, MOST_PICTURE_W / BASE_WIDTH,
                                  MOST_PICTURE_H / BASE_HEIGHT});
    for (int k = largest; k >= 1; --k) {
        layout.scale = k;
        layout.map.fit(BASE_WIDTH * k, BASE_HEIGHT * k);
        layout.map.picture.x = (w - BASE_WIDTH * k) / 2;
        layout.map.picture.y = (h - BASE_HEIGHT * k) / 2;
        if (protocol != Protocol::sixel) return layout;
        // The whole frame is drawn as the cells holding the picture.
        const Rect cells = whole_cells(layout, picture_of(layout));
        if (cells.w * area.cell_w <= most_w && cells.h * area.cell_h <= most_h) return layout;
    }
    return Layout{protocol, area, 0, {}};
}

std::optional<Rect> changed(const uint8_t* shown, const uint8_t* now, int first_row, int last_row) {
    first_row = std::max(first_row, 0);
    last_row = std::min(last_row, VGA_HEIGHT - 1);
    int x0 = VGA_WIDTH, x1 = -1, y0 = -1, y1 = -1;
    for (int y = first_row; y <= last_row; ++y) {
        const uint8_t* a = shown + static_cast<std::size_t>(y) * VGA_WIDTH;
        const uint8_t* b = now + static_cast<std::size_t>(y) * VGA_WIDTH;
        if (std::memcmp(a, b, VGA_WIDTH) == 0) continue;
        int l = 0;
        while (a[l] == b[l]) ++l;
        int r = VGA_WIDTH - 1;
        while (a[r] == b[r]) --r;
        x0 = std::min(x0, l);
        x1 = std::max(x1, r);
        if (y0 < 0) y0 = y;
        y1 = y;
    }
    if (y0 < 0) return std::nullopt;
    return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Rect output_rect(const Layout& layout, const Rect& source) {
    if (layout.too_small()) return {};
    const Rect s = intersect(source, {0, 0, VGA_WIDTH, VGA_HEIGHT});
    if (s.empty()) return {};
    const std::vector<uint16_t>& column = layout.map.column;
    const auto x0 = std::lower_bound(column.begin(), column.end(), s.x) - column.begin();
    const auto x1 = std::lower_bound(column.begin(), column.end(), s.x + s.w) - column.begin();
    const int y0 = layout.map.first_row[static_cast<std::size_t>(s.y)];
    const int y1 = layout.map.first_row[static_cast<std::size_t>(s.y + s.h)];
    if (x1 <= x0 || y1 <= y0) return {};
    return {layout.map.picture.x + static_cast<int>(x0), layout.map.picture.y + y0,
            static_cast<int>(x1 - x0), y1 - y0};
}

Rect whole_cells(const Layout& layout, const Rect& output) {
    if (output.empty()) return {};
    int cw = layout.area.cell_w, ch = layout.area.cell_h;
    if (layout.protocol == Protocol::symbols) cw = 1, ch = 2;
    if (cw <= 0 || ch <= 0) return {};
    const Rect o = intersect(output, output_area(layout));
    if (o.empty()) return {};
    const int x0 = o.x / cw, y0 = o.y / ch;
    const int x1 = (o.x + o.w + cw - 1) / cw, y1 = (o.y + o.h + ch - 1) / ch;
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace pc::term
