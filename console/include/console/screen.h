#pragma once
// The 80x25 text screen: a character byte (CP437) and an attribute per cell,
// the current attribute and the cursor. Every rule of the console's contract
// (wrap, scroll, line feed, carriage return, positions outside the window)
// lives here. Pure: no I/O.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

inline constexpr int COLUMNS = 80;
inline constexpr int ROWS = 25;

// Attribute byte: background in bits 4-6, foreground in bits 0-3.
inline constexpr uint8_t make_attr(int fg, int bg) {
    return static_cast<uint8_t>(((bg & 7) << 4) | (fg & 15));
}
inline constexpr int attr_fg(uint8_t attr) {
    return attr & 15;
}
inline constexpr int attr_bg(uint8_t attr) {
    return (attr >> 4) & 7;
}

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 7;
    friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
  public:
    // The console starts in light grey on black with a blank screen.
    static constexpr uint8_t START_ATTR = 7;

    Screen();

    // 1-based positions.
    const Cell& at(int x, int y) const { return cells_[idx(x, y)]; }
    Cell& at(int x, int y) { return cells_[idx(x, y)]; }

    int cursor_x() const { return cx_; }
    int cursor_y() const { return cy_; }
    uint8_t attr() const { return attr_; }
    int foreground() const { return attr_fg(attr_); }
    int background() const { return attr_bg(attr_); }

    void set_attr(uint8_t a) { attr_ = static_cast<uint8_t>(a & 0x7F); }
    void textcolor(int c) { attr_ = make_attr(c, attr_bg(attr_)); }
    void textbackground(int c) { attr_ = make_attr(attr_fg(attr_), c); }

    // Ignored when (x, y) lies outside the 80x25 window.
    void gotoxy(int x, int y);
    // Blanks in the current attribute, cursor to (1, 1).
    void clrscr();
    // Writes one byte at the cursor in the current attribute and advances;
    // '\n' moves down in the same column, '\r' returns to column 1; past the
    // last row the screen scrolls up one line.
    void put(uint8_t ch);
    void write(std::string_view text);

    // The text of row y (80 characters, CP437), for tests and messages.
    std::string row_text(int y) const;

    friend bool operator==(const Screen&, const Screen&) = default;

  private:
    static int idx(int x, int y) { return (y - 1) * COLUMNS + (x - 1); }
    void line_feed();

    std::array<Cell, COLUMNS * ROWS> cells_{};
    uint8_t attr_ = START_ATTR;
    int cx_ = 1;
    int cy_ = 1;
};

}  // namespace console
