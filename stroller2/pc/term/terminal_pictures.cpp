#include "stroller2/pc/term/terminal_pictures.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "stroller2/pc/term/nearest_colour.h"

namespace pc::term {

namespace {

// The picture at scale 1: 320 x 200 shown at 4:3.
constexpr int BASE_WIDTH = 320;
constexpr int BASE_HEIGHT = 240;
// Symbols need the dialogue's own smallest terminal: it draws nothing on
// the 25th row.
constexpr int SYMBOL_COLS = 80;
constexpr int SYMBOL_ROWS = 24;
// Kitty takes at most 4096 bytes of base64 in one escape sequence.
constexpr std::size_t KITTY_CHUNK = 4096;
// zlib's fastest kind of deflate, at the setting of it that finds most of the
// rows the scaling repeats: measured on the first scene, a whole frame at
// scale 3 (960 x 720) is 100 kB in 9 ms against 190 kB at level 1 and 94 kB
// in 30 ms at level 6; a figure's step stays about 0.7 kB in 0.05 ms.
constexpr int KITTY_ZLIB_LEVEL = 3;
// A sixel character repeated this often or more is sent as `!count`.
constexpr int SIXEL_RUN = 4;
// A sixel character codes six pixels standing one above the other, so pictures are written in
// bands of this height.
constexpr int SIXEL_BAND = 6;

constexpr char ESC = '\x1b';
const char* const CSI = "\x1b[";
const char* const ST = "\x1b\\";

// Builds the digits backwards from the end of the buffer, which has room for a 64-bit value and
// its sign.
void append_int(std::string& out, long v) {
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    const bool negative = v < 0;
    // Negating in unsigned arithmetic keeps the most negative long from overflowing.
    unsigned long u =
        negative ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    // The loop runs at least once, so that 0 comes out as "0".
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (negative) *--p = '-';
    out.append(p, static_cast<std::size_t>(end - p));
}

// The cursor to 0-based cell (col, row).
void move_to(std::string& out, int col, int row) {
    // The sequence wants the row first and counts from 1: cell (4, 2) becomes ESC [ 3 ; 5 H.
    out += CSI;
    append_int(out, row + 1);
    out += ';';
    append_int(out, col + 1);
    out += 'H';
}

// The rows a picture may use. The result can be 0 for a one-row sixel terminal, which fit() turns
// away.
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

struct Rgb {
    uint8_t r, g, b;
};

std::array<Rgb, 256> colours_of(const Machine& m) {
    std::array<Rgb, 256> c{};
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = {dac_to_8bit(m.dac[i].r), dac_to_8bit(m.dac[i].g), dac_to_8bit(m.dac[i].b)};
    return c;
}

// The source pixel under output pixel (x, y) of the picture, relative to the
// picture's top-left corner.
inline uint8_t source_pixel(const Layout& layout, const Machine& m, int x, int y) {
    // There is no bounds check: the caller must keep x and y inside the picture.
    return m
        .vram[static_cast<std::size_t>(layout.map.row[static_cast<std::size_t>(y)]) * VGA_WIDTH +
              layout.map.column[static_cast<std::size_t>(x)]];
}

// ---- kitty -------------------------------------------------------------

constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters of six bits each. A shorter end is filled up with '=': the
// single byte 0x4D gives "TQ==".
std::string base64(const std::vector<uint8_t>& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        const uint32_t v = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2];
        out += BASE64[v >> 18];
        out += BASE64[v >> 12 & 63];
        out += BASE64[v >> 6 & 63];
        out += BASE64[v & 63];
    }
    const std::size_t rest = in.size() - i;
    // One byte left over fills two characters and two bytes fill three; the missing low bits are
    // zero.
    if (rest > 0) {
        uint32_t v = uint32_t{in[i]} << 16;
        if (rest == 2) v |= uint32_t{in[i + 1]} << 8;
        out += BASE64[v >> 18];
        out += BASE64[v >> 12 & 63];
        out += rest == 2 ? BASE64[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// The RGB bytes of a rectangle of the picture (in picture coordinates) as
// kitty takes them: zlib-compressed as they are made, a row at a time, so
// that a picture of any size costs one row and what it compresses to; in
// base64.
std::string kitty_data(const Layout& layout, const Machine& m, const Rect& r) {
    if (r.empty()) return {};
    const std::array<Rgb, 256> c = colours_of(m);
    std::vector<uint8_t> row(static_cast<std::size_t>(r.w) * 3);
    z_stream z{};
    if (deflateInit(&z, KITTY_ZLIB_LEVEL) != Z_OK) return {};
    std::vector<uint8_t> deflated;
    std::array<uint8_t, 16384> chunk{};
    bool ok = true;
    for (int y = 0; y < r.h && ok; ++y) {
        // Output rows of one source row are alike: the row made last serves.
        if (y == 0 || layout.map.row[static_cast<std::size_t>(r.y + y)] !=
                          layout.map.row[static_cast<std::size_t>(r.y + y - 1)]) {
            uint8_t* p = row.data();
            for (int x = 0; x < r.w; ++x) {
                const Rgb& v = c[source_pixel(layout, m, r.x + x, r.y + y)];
                *p++ = v.r;
                *p++ = v.g;
                *p++ = v.b;
            }
        }
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == r.h ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = chunk.data();
            z.avail_out = static_cast<uInt>(chunk.size());
            if (deflate(&z, flush) == Z_STREAM_ERROR) ok = false;
            deflated.insert(deflated.end(), chunk.data(),
                            chunk.data() + (chunk.size() - z.avail_out));
        } while (ok && z.avail_out == 0);
    }
    deflateEnd(&z);
    if (!ok) return {};
    return base64(deflated);
}

// The escape sequences carrying `keys` and the pixels' data, in chunks.
std::string kitty_transfer(const std::string& keys, const std::string& data) {
    std::string out;
    out.reserve(data.size() + data.size() / KITTY_CHUNK * 16 + keys.size() + 32);
    std::size_t at = 0;
    do {
        const std::size_t n = std::min(KITTY_CHUNK, data.size() - at);
        const bool more = at + n < data.size();
        out += ESC;
        out += "_G";
        if (at == 0) {
            out += keys;
            out += ',';
        }
        out += more ? "q=2,m=1;" : "q=2,m=0;";
        out.append(data, at, n);
        out += ST;
        at += n;
    } while (at < data.size());
    return out;
}

// ---- sixel -------------------------------------------------------------

inline int percent(uint8_t v) {
    // Adding 127 rounds to the nearest percent: 130 gives 13127 / 255 = 51, where plain division
    // would give 50.
    return (v * 100 + 127) / 255;
}

// One sixel character `count` times.
void sixel_run(std::string& out, char c, int count) {
    if (count >= SIXEL_RUN) {
        out += '!';
        append_int(out, count);
        out += c;
    } else {
        out.append(static_cast<std::size_t>(count), c);
    }
}

// What a band of six rows needs: for each colour present, its sixel bits per
// column and the columns it reaches.
struct Band {
    // The colour's slot, or -1 when the band lacks it. Slots reach 255, so a signed byte would be
    // too small.
    std::array<int16_t, 256> slot_of{};
    std::vector<uint8_t> present;  // colours, in the order met
    std::vector<uint8_t> bits;     // slot * width + column
    std::vector<int> first, last;
    int width = 0;

    explicit Band(int w) : width(w) { slot_of.fill(-1); }

    // The bits of `colour`, which reaches columns x..to of the band.
    uint8_t* row_of(uint8_t colour, int x, int to) {
        // A colour met for the first time gets the next slot and a zeroed row of bits. Growing the
        // vector may move it, so a pointer returned earlier must not be used after another call.
        int16_t s = slot_of[colour];
        if (s < 0) {
            s = static_cast<int16_t>(present.size());
            slot_of[colour] = s;
            present.push_back(colour);
            bits.resize(bits.size() + static_cast<std::size_t>(width), 0);
            first.push_back(x);
            last.push_back(to);
        }
        const auto i = static_cast<std::size_t>(s);
        first[i] = std::min(first[i], x);
        last[i] = std::max(last[i], to);
        return bits.data() + i * static_cast<std::size_t>(width);
    }

    void clear() {
        // Only the entries in use are reset, so this must come before present is emptied.
        for (uint8_t c : present) slot_of[c] = -1;
        present.clear();
        bits.clear();
        first.clear();
        last.clear();
    }
};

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

// One bounding box for all the differences: columns 10 to 12 in row 5 and column 40 in row 9 give
// {10, 5, 31, 5}. Rows outside the screen are clamped away, and an empty range gives nothing.
std::optional<Rect> changed(const uint8_t* shown, const uint8_t* now, int first_row, int last_row) {
    first_row = std::max(first_row, 0);
    last_row = std::min(last_row, VGA_HEIGHT - 1);
    int x0 = VGA_WIDTH, x1 = -1, y0 = -1, y1 = -1;
    for (int y = first_row; y <= last_row; ++y) {
        const uint8_t* a = shown + static_cast<std::size_t>(y) * VGA_WIDTH;
        const uint8_t* b = now + static_cast<std::size_t>(y) * VGA_WIDTH;
        if (std::memcmp(a, b, VGA_WIDTH) == 0) continue;
        // The scans need no bounds check, because memcmp has just shown that the row holds a
        // difference.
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
    // The column map must not decrease, as this is a binary search. At scale 2 it runs 0, 0, 1, 1,
    // 2, 2 and so on, so source columns 3 and 4 give x0 = 6 and x1 = 10.
    const auto x0 = std::lower_bound(column.begin(), column.end(), s.x) - column.begin();
    const auto x1 = std::lower_bound(column.begin(), column.end(), s.x + s.w) - column.begin();
    const int y0 = layout.map.first_row[static_cast<std::size_t>(s.y)];
    // For a rectangle that reaches the bottom this reads entry VGA_HEIGHT, so first_row needs one
    // entry past the last source row.
    const int y1 = layout.map.first_row[static_cast<std::size_t>(s.y + s.h)];
    // When symbols shrink the picture, a thin source strip may have no output column or row of its
    // own; then there is nothing to redraw.
    if (x1 <= x0 || y1 <= y0) return {};
    return {layout.map.picture.x + static_cast<int>(x0), layout.map.picture.y + y0,
            static_cast<int>(x1 - x0), y1 - y0};
}

Rect whole_cells(const Layout& layout, const Rect& output) {
    if (output.empty()) return {};
    int cw = layout.area.cell_w, ch = layout.area.cell_h;
    if (layout.protocol == Protocol::symbols) cw = 1, ch = 2;
    if (cw <= 0 || ch <= 0) return {};
    // Clipping first makes the coordinates non-negative, which the rounding below relies on, and
    // keeps sixel off its last row.
    const Rect o = intersect(output, output_area(layout));
    if (o.empty()) return {};
    // The start rounds down and the end up: with cells 10 wide, pixels 15 to 24 give x0 = 1 and x1
    // = 3, which is cells 1 and 2.
    const int x0 = o.x / cw, y0 = o.y / ch;
    const int x1 = (o.x + o.w + cw - 1) / cw, y1 = (o.y + o.h + ch - 1) / ch;
    return {x0, y0, x1 - x0, y1 - y0};
}

std::string kitty_picture(const Layout& layout, const Machine& m, uint32_t id) {
    if (layout.too_small()) return {};
    const PictureRect& p = layout.map.picture;
    const int cw = layout.area.cell_w, ch = layout.area.cell_h;
    std::string keys = "a=T,f=24,o=z,s=";
    append_int(keys, p.w);
    keys += ",v=";
    append_int(keys, p.h);
    keys += ",i=";
    append_int(keys, id);
    keys += ",X=";
    append_int(keys, p.x % cw);
    keys += ",Y=";
    append_int(keys, p.y % ch);
    keys += ",C=1";
    std::string out;
    move_to(out, p.x / cw, p.y / ch);
    out += kitty_transfer(keys, kitty_data(layout, m, {0, 0, p.w, p.h}));
    return out;
}

std::string kitty_patch(const Layout& layout, const Machine& m, uint32_t id, const Rect& output) {
    if (layout.too_small()) return {};
    const Rect pic = picture_of(layout);
    Rect r = intersect(output, pic);
    if (r.empty()) return {};
    r.x -= pic.x;
    r.y -= pic.y;
    std::string keys = "a=f,r=1,i=";
    append_int(keys, id);
    keys += ",f=24,o=z,x=";
    append_int(keys, r.x);
    keys += ",y=";
    append_int(keys, r.y);
    keys += ",s=";
    append_int(keys, r.w);
    keys += ",v=";
    append_int(keys, r.h);
    const std::string data = kitty_data(layout, m, r);
    // Kitty (0.26) draws a frame edit sent in several chunks with its rows
    // misplaced, where a whole image under the same id replaces the old one
    // exactly; an edit that large costs nearly a picture anyway.
    if (data.size() > KITTY_CHUNK) return kitty_picture(layout, m, id);
    return kitty_transfer(keys, data);
}

std::string kitty_delete(uint32_t id) {
    std::string out;
    out += ESC;
    out += "_Ga=d,d=I,i=";
    append_int(out, id);
    out += ",q=2";
    out += ST;
    return out;
}

// Each band gathers one bit row for each colour, then draws the colours over one another. Edge
// cells may be partly outside the picture, so px is the area of the cells and in the part of it
// that has pixels.
std::string sixel_cells(const Layout& layout, const Machine& m, const Rect& cells,
                        bool with_palette) {
    if (layout.too_small()) return {};
    const int cw = layout.area.cell_w, ch = layout.area.cell_h;
    const Rect c =
        intersect(cells, {0, 0, layout.area.cols, usable_rows(Protocol::sixel, layout.area)});
    if (c.empty()) return {};
    const Rect px{c.x * cw, c.y * ch, c.w * cw, c.h * ch};
    const Rect pic = picture_of(layout);
    const Rect in = intersect(px, pic);  // the pixels that are set

    std::string out;
    out.reserve(static_cast<std::size_t>(in.w) * static_cast<std::size_t>(in.h) / 2 + 8192);
    move_to(out, c.x, c.y);
    out += ESC;
    // The second parameter, 1, leaves pixels without a set bit as they are; the numbers after the
    // quote give square pixels and the image's size.
    out += "P0;1;0q\"1;1;";
    append_int(out, px.w);
    out += ';';
    append_int(out, px.h);
    if (with_palette) {
        for (int n = 0; n < 256; ++n) {
            const DacEntry& d = m.dac[static_cast<std::size_t>(n)];
            out += '#';
            append_int(out, n);
            out += ";2;";
            append_int(out, percent(dac_to_8bit(d.r)));
            out += ';';
            append_int(out, percent(dac_to_8bit(d.g)));
            out += ';';
            append_int(out, percent(dac_to_8bit(d.b)));
        }
    }

    Band band(std::max(in.w, 1));
    const int lead = in.x - px.x;  // transparent columns before the picture
    for (int top = px.y; top < px.y + px.h; top += SIXEL_BAND) {
        // Written even for a band with no picture in it, since it moves the drawing position down;
        // without it the later bands would land too high.
        if (top > px.y) out += '-';
        // With px.y = 40 and in.y = 50, the band at 40 is empty and the one at 46 starts at row
        // 50.
        const int from = std::max(top, in.y);
        const int to = std::min(top + SIXEL_BAND, in.y + in.h);
        if (in.empty() || from >= to) continue;
        for (int y = from; y < to; ++y) {
            // Bit 0 is the band's top row: row 50 in a band starting at 46 sets bit 4.
            const uint8_t bit = static_cast<uint8_t>(1 << (y - top));
            const uint8_t* source =
                m.vram.data() +
                static_cast<std::size_t>(layout.map.row[static_cast<std::size_t>(y - pic.y)]) *
                    VGA_WIDTH;
            const uint16_t* column = layout.map.column.data() + (in.x - pic.x);
            // Runs of one source pixel: the colour's slot is found once a run.
            for (int x = 0; x < in.w;) {
                const uint16_t sx = column[x];
                int end = x + 1;
                while (end < in.w && column[end] == sx) ++end;
                // The pointer is used up before the next call to row_of, which may move the bits.
                uint8_t* bits = band.row_of(source[sx], x, end - 1);
                for (int i = x; i < end; ++i) bits[i] |= bit;
                x = end;
            }
        }
        // Sorting settles the drawing order only; slots follow the order met, so they are still
        // looked up by colour.
        std::vector<uint8_t> order = band.present;
        std::sort(order.begin(), order.end());
        for (std::size_t k = 0; k < order.size(); ++k) {
            const uint8_t colour = order[k];
            const auto s = static_cast<std::size_t>(band.slot_of[colour]);
            const uint8_t* bits = band.bits.data() + s * static_cast<std::size_t>(band.width);
            // Back to the left edge of the same band. Colours can overlay because each pixel has
            // its bit in just one of them.
            if (k > 0) out += '$';
            out += '#';
            append_int(out, colour);
            const int first = band.first[s], last = band.last[s];
            // '?' has no bits set, so it skips the columns before the colour's first one. Nothing
            // is written after its last column.
            if (lead + first > 0) sixel_run(out, '?', lead + first);
            for (int x = first; x <= last;) {
                int end = x + 1;
                while (end <= last && bits[end] == bits[x]) ++end;
                // Six bits added to '?' give a character from '?' to '~': rows 4 and 5 set make
                // 48, which is 'o'.
                sixel_run(out, static_cast<char>('?' + bits[x]), end - x);
                x = end;
            }
        }
        band.clear();
    }
    out += ST;
    return out;
}

std::string sixel_begin() {
    // Shared colour registers; sixel scrolling on, so that an image goes at
    // the cursor.
    return "\x1b[?1070l\x1b[?80l";
}

// Gives each picture its own colour registers again, so a palette sent earlier can no longer be
// relied on.
std::string sixel_end() {
    return "\x1b[?1070h";
}

std::string symbols_cells(const Layout& layout, const Machine& m, const Rect& cells,
                          console::Colours colours) {
    if (layout.too_small()) return {};
    const Rect c = intersect(cells, {0, 0, layout.area.cols, layout.area.rows});
    if (c.empty()) return {};
    // Each DAC entry as the terminal is told it, and black beside the
    // picture: the parameters after 38 or 48 (none for the 16 colours), and
    // what tells two colours apart (the RGB value, the entry, the colour).
    struct Sent {
        std::string params;  // ";2;170;85;0", ";5;130"
        uint32_t key;
    };
    auto sent = [&](const Rgb& v) -> Sent {
        const uint32_t rgb = uint32_t{v.r} << 16 | uint32_t{v.g} << 8 | v.b;
        switch (colours) {
            case console::Colours::palette256: {
                const int e = nearest_palette256(rgb);
                return {";5;" + std::to_string(e), static_cast<uint32_t>(e)};
            }
            case console::Colours::ansi16:
                return {{}, static_cast<uint32_t>(nearest_ansi16(rgb))};
            default:
                return {";2;" + std::to_string(v.r) + ";" + std::to_string(v.g) + ";" +
                            std::to_string(v.b),
                        rgb};
        }
    };
    const std::array<Rgb, 256> dac = colours_of(m);
    std::vector<Sent> table;
    table.reserve(257);
    for (const Rgb& v : dac) table.push_back(sent(v));
    const Sent black = sent({0, 0, 0});
    const Rect pic = picture_of(layout);
    auto sample = [&](int x, int y) -> const Sent& {
        if (x < pic.x || x >= pic.x + pic.w || y < pic.y || y >= pic.y + pic.h) return black;
        return table[source_pixel(layout, m, x - pic.x, y - pic.y)];
    };
    // 38 / 48 with the parameters; of the 16 colours 30-37 and 90-97, 40-47
    // and 100-107.
    auto sgr = [&](std::string& out, bool foreground, const Sent& v) {
        out += CSI;
        if (colours == console::Colours::ansi16) {
            const bool bright = v.key >= 8;
            const int base = foreground ? (bright ? 90 : 30) : (bright ? 100 : 40);
            append_int(out, base + static_cast<int>(v.key & 7));
        } else {
            out += foreground ? "38" : "48";
            out += v.params;
        }
        out += 'm';
    };
    std::string out;
    out.reserve(static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h) * 8);
    bool first = true;
    uint32_t fg = 0, bg = 0;
    for (int row = c.y; row < c.y + c.h; ++row) {
        move_to(out, c.x, row);
        for (int col = c.x; col < c.x + c.w; ++col) {
            const Sent& up = sample(col, 2 * row);
            const Sent& down = sample(col, 2 * row + 1);
            if (first || up.key != fg) sgr(out, true, up);
            if (first || down.key != bg) sgr(out, false, down);
            fg = up.key;
            bg = down.key;
            first = false;
            out += "\xe2\x96\x80";  // U+2580 upper half block
        }
    }
    out += "\x1b[0m";
    return out;
}

std::string black_screen(const Area&) {
    // The background is set before the erase, since terminals commonly clear with the current
    // background. The erase covers the whole screen, so the size is not needed. The black
    // background stays in force afterwards, with the cursor at the top left.
    return "\x1b[0m\x1b[48;2;0;0;0m\x1b[2J\x1b[H";
}

}  // namespace pc::term
