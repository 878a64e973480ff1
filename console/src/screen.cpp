/*
 * Keeps a grid of character cells with a 1-based cursor and a current attribute. Bytes from write
 * pass one by one through put, which stores or interprets them and moves the cursor; line_feed
 * scrolls once the bottom row is reached.
 */
#include "console/screen.h"

#include <algorithm>

namespace console {

Screen::Screen() {
    cells_.fill(Cell{' ', START_ATTR});
}

void Screen::gotoxy(int x, int y) {
    // A position off the grid is ignored whole: neither coordinate is clamped.
    if (x < 1 || x > COLUMNS || y < 1 || y > ROWS) return;
    cx_ = x;
    cy_ = y;
}

void Screen::clrscr() {
    cells_.fill(Cell{' ', attr_});
    cx_ = 1;
    cy_ = 1;
}

void Screen::line_feed() {
    if (cy_ < ROWS) {
        ++cy_;
        return;
    }
    // Scroll the window up one line; the new bottom line takes the current
    // attribute, as the PC's scroll service fills it.
    std::copy(cells_.begin() + COLUMNS, cells_.end(), cells_.begin());
    std::fill(cells_.end() - COLUMNS, cells_.end(), Cell{' ', attr_});
}

void Screen::put(uint8_t ch) {
    switch (ch) {
        case '\n':
            line_feed();
            return;
        case '\r':
            cx_ = 1;
            return;
        default:
            break;
    }
    at(cx_, cy_) = Cell{ch, attr_};
    // The wrap comes at once, not with the next character, so filling the last cell of the bottom
    // row already scrolls.
    if (++cx_ > COLUMNS) {
        cx_ = 1;
        line_feed();
    }
}

void Screen::write(std::string_view text) {
    for (char c : text) put(static_cast<uint8_t>(c));
}

std::string Screen::row_text(int y) const {
    std::string s(COLUMNS, ' ');
    for (int x = 1; x <= COLUMNS; ++x) s[x - 1] = static_cast<char>(at(x, y).ch);
    return s;
}

}  // namespace console
