#include "stroller2/pc/term/half_block_picture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/escapes.h"
#include "stroller2/pc/term/nearest_colour.h"
#include "stroller2/pc/term/picture_bytes.h"

namespace pc::term {

namespace esc = console::esc;

namespace {

// A colour as the terminal is told it: the parameters after 38 or 48 (none
// for the 16 colours), and what tells two colours apart (the RGB value, the
// entry, the colour).
struct Sent {
    std::string params;  // ";2;170;85;0", ";5;130"
    uint32_t key;
};

Sent sent_as(const Rgb& v, console::Colours colours) {
    const uint32_t rgb = uint32_t{v.r} << 16 | uint32_t{v.g} << 8 | v.b;
    switch (colours) {
        case console::Colours::palette256: {
            const int e = nearest_palette256(rgb);
            return {";5;" + std::to_string(e), static_cast<uint32_t>(e)};
        }
        case console::Colours::ansi16:
            return {{}, static_cast<uint32_t>(nearest_ansi16(rgb))};
        default:
            return {
                ";2;" + std::to_string(v.r) + ";" + std::to_string(v.g) + ";" + std::to_string(v.b),
                rgb};
    }
}

// A colour set as foreground or background: 38 / 48 with its parameters; of
// the 16 colours 30-37 and 90-97, 40-47 and 100-107.
void put_colour(std::string& out, bool foreground, const Sent& v, console::Colours colours) {
    out += esc::CSI;
    if (colours == console::Colours::ansi16) {
        const bool bright = v.key >= 8;
        const int base = foreground ? (bright ? 90 : 30) : (bright ? 100 : 40);
        append_int(out, base + static_cast<int>(v.key & 7));
    } else {
        out += foreground ? "38" : "48";
        out += v.params;
    }
    out += esc::SGR;
}

// What each half cell is sent as: its source pixel's DAC entry inside the
// picture, black beside it.
class Samples {
  public:
    Samples(const Layout& layout, const Machine& m, console::Colours colours)
        : layout_(layout), m_(m), black_(sent_as({0, 0, 0}, colours)), pic_(picture_of(layout)) {
        table_.reserve(256);
        for (const Rgb& v : colours_of(m)) table_.push_back(sent_as(v, colours));
    }

    const Sent& at(int x, int y) const {
        if (x < pic_.x || x >= pic_.x + pic_.w || y < pic_.y || y >= pic_.y + pic_.h) return black_;
        return table_[source_pixel(layout_, m_, x - pic_.x, y - pic_.y)];
    }

  private:
    const Layout& layout_;
    const Machine& m_;
    std::vector<Sent> table_;
    Sent black_;
    Rect pic_;
};

}  // namespace

std::string symbols_cells(const Layout& layout, const Machine& m, const Rect& cells,
                          console::Colours colours) {
    if (layout.too_small()) return {};
    const Rect c = intersect(cells, drawable_cells(layout));
    if (c.empty()) return {};
    const Samples sample(layout, m, colours);
    std::string out;
    out.reserve(static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h) * 8);
    bool first = true;
    uint32_t fg = 0, bg = 0;
    for (int row = c.y; row < c.y + c.h; ++row) {
        move_to(out, c.x, row);
        for (int col = c.x; col < c.x + c.w; ++col) {
            const Sent& up = sample.at(col, 2 * row);
            const Sent& down = sample.at(col, 2 * row + 1);
            if (first || up.key != fg) put_colour(out, true, up, colours);
            if (first || down.key != bg) put_colour(out, false, down, colours);
            fg = up.key;
            bg = down.key;
            first = false;
            out += "\xe2\x96\x80";  // U+2580 upper half block
        }
    }
    out += esc::SGR0;
    return out;
}

}  // namespace pc::term
