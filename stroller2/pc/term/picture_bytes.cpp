/*
 * Appends numbers and cursor moves to the caller's string, so one buffer grows through a whole
 * picture.
 */
#include "stroller2/pc/term/picture_bytes.h"

#include <cstddef>

#include "console/escapes.h"
#include "stroller2/pc/picture_maths.h"

namespace pc::term {

namespace esc = console::esc;

void append_int(std::string& out, long v) {
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    const bool negative = v < 0;
    // Negated as unsigned, since the most negative long has no positive counterpart in a long.
    unsigned long u =
        negative ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    // Digits come lowest first, so they fill the buffer backwards; testing afterwards gives 0 its
    // one digit.
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (negative) *--p = '-';
    out.append(p, static_cast<std::size_t>(end - p));
}

void move_to(std::string& out, int col, int row) {
    out += esc::CSI;
    // Row before column, counted from 1: cell (0, 0) goes out as 1;1.
    append_int(out, row + 1);
    out += ';';
    append_int(out, col + 1);
    out += esc::CUP;
}

std::array<Rgb, 256> colours_of(const Machine& m) {
    std::array<Rgb, 256> c{};
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = {dac_to_8bit(m.dac[i].r), dac_to_8bit(m.dac[i].g), dac_to_8bit(m.dac[i].b)};
    return c;
}

std::string black_screen(const Area&) {
    // The background is set before the erase, which fills with it.
    static constexpr auto BLACK =
        esc::join(esc::SGR0, esc::SGR_BLACK_BACKGROUND, esc::ED, esc::HOME);
    return std::string(BLACK);
}

}  // namespace pc::term
