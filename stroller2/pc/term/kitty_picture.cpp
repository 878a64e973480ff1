#include "stroller2/pc/term/kitty_picture.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "console/escapes.h"
#include "stroller2/pc/term/picture_bytes.h"

namespace pc::term {

namespace esc = console::esc;

namespace {

// Kitty takes at most 4096 bytes of base64 in one escape sequence.
constexpr std::size_t KITTY_CHUNK = 4096;
// zlib's fastest kind of deflate, at the setting of it that finds most of the
// rows the scaling repeats: measured on the first scene, a whole frame at
// scale 3 (960 x 720) is 100 kB in 9 ms against 190 kB at level 1 and 94 kB
// in 30 ms at level 6; a figure's step stays about 0.7 kB in 0.05 ms.
constexpr int KITTY_ZLIB_LEVEL = 3;

constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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
        out += esc::KITTY_GRAPHICS;
        if (at == 0) {
            out += keys;
            out += ',';
        }
        out += more ? "q=2,m=1;" : "q=2,m=0;";
        out.append(data, at, n);
        out += esc::ST;
        at += n;
    } while (at < data.size());
    return out;
}

}  // namespace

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
    out += esc::KITTY_GRAPHICS;
    out += "a=d,d=I,i=";
    append_int(out, id);
    out += ",q=2";
    out += esc::ST;
    return out;
}

}  // namespace pc::term
