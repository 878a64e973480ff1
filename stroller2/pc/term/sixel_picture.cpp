#include "stroller2/pc/term/sixel_picture.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/escapes.h"
#include "stroller2/pc/picture_maths.h"
#include "stroller2/pc/term/picture_bytes.h"

namespace pc::term {

namespace esc = console::esc;

namespace {

// A sixel character repeated this often or more is sent as `!count`.
constexpr int SIXEL_RUN = 4;
constexpr int SIXEL_BAND = 6;
// Raster attributes: pixels of 1:1, then the image's width and height.
constexpr char SIXEL_RASTER[] = "\"1;1;";

inline int percent(uint8_t v) {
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
    std::array<int16_t, 256> slot_of{};
    std::vector<uint8_t> present;  // colours, in the order met
    std::vector<uint8_t> bits;     // slot * width + column
    std::vector<int> first, last;
    int width = 0;

    explicit Band(int w) : width(w) { slot_of.fill(-1); }

    // The bits of `colour`, which reaches columns x..to of the band.
    uint8_t* row_of(uint8_t colour, int x, int to) {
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
        for (uint8_t c : present) slot_of[c] = -1;
        present.clear();
        bits.clear();
        first.clear();
        last.clear();
    }
};

// The image begun: its size in pixels, and with `with_palette` every colour
// register set to its DAC entry.
void put_start(std::string& out, const Machine& m, const Rect& px, bool with_palette) {
    out += esc::SIXEL_START;
    out += SIXEL_RASTER;
    append_int(out, px.w);
    out += ';';
    append_int(out, px.h);
    if (!with_palette) return;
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

// Row y of the set pixels `in` (in the terminal's pixels) into the band that
// starts at row `top`. Runs of one source pixel: the colour's slot is found
// once a run.
void mark_row(Band& band, const Layout& layout, const Machine& m, const Rect& in, int y, int top) {
    const Rect pic = picture_of(layout);
    const uint8_t bit = static_cast<uint8_t>(1 << (y - top));
    const uint8_t* source =
        m.vram.data() +
        static_cast<std::size_t>(layout.map.row[static_cast<std::size_t>(y - pic.y)]) * VGA_WIDTH;
    const uint16_t* column = layout.map.column.data() + (in.x - pic.x);
    for (int x = 0; x < in.w;) {
        const uint16_t sx = column[x];
        int end = x + 1;
        while (end < in.w && column[end] == sx) ++end;
        uint8_t* bits = band.row_of(source[sx], x, end - 1);
        for (int i = x; i < end; ++i) bits[i] |= bit;
        x = end;
    }
}

// The band's colours in the order of their registers, each over the columns
// it reaches, after `lead` transparent columns of the image's own.
void put_band(std::string& out, const Band& band, int lead) {
    std::vector<uint8_t> order = band.present;
    std::sort(order.begin(), order.end());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const uint8_t colour = order[k];
        const auto s = static_cast<std::size_t>(band.slot_of[colour]);
        const uint8_t* bits = band.bits.data() + s * static_cast<std::size_t>(band.width);
        if (k > 0) out += '$';
        out += '#';
        append_int(out, colour);
        const int first = band.first[s], last = band.last[s];
        if (lead + first > 0) sixel_run(out, '?', lead + first);
        for (int x = first; x <= last;) {
            int end = x + 1;
            while (end <= last && bits[end] == bits[x]) ++end;
            sixel_run(out, static_cast<char>('?' + bits[x]), end - x);
            x = end;
        }
    }
}

}  // namespace

std::string sixel_cells(const Layout& layout, const Machine& m, const Rect& cells,
                        bool with_palette) {
    if (layout.too_small()) return {};
    const int cw = layout.area.cell_w, ch = layout.area.cell_h;
    const Rect c = intersect(cells, drawable_cells(layout));
    if (c.empty()) return {};
    const Rect px{c.x * cw, c.y * ch, c.w * cw, c.h * ch};
    const Rect in = intersect(px, picture_of(layout));  // the pixels that are set

    std::string out;
    out.reserve(static_cast<std::size_t>(in.w) * static_cast<std::size_t>(in.h) / 2 + 8192);
    move_to(out, c.x, c.y);
    put_start(out, m, px, with_palette);
    Band band(std::max(in.w, 1));
    for (int top = px.y; top < px.y + px.h; top += SIXEL_BAND) {
        if (top > px.y) out += '-';
        const int from = std::max(top, in.y);
        const int to = std::min(top + SIXEL_BAND, in.y + in.h);
        if (in.empty() || from >= to) continue;
        for (int y = from; y < to; ++y) mark_row(band, layout, m, in, y, top);
        put_band(out, band, in.x - px.x);
        band.clear();
    }
    out += esc::ST;
    return out;
}

std::string sixel_begin() {
    return std::string(esc::join(esc::SIXEL_SHARED_REGISTERS, esc::SIXEL_SCROLLING));
}

std::string sixel_end() {
    return esc::SIXEL_OWN_REGISTERS;
}

}  // namespace pc::term
