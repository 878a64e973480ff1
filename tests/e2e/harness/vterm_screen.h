#pragma once
// An independent terminal emulator (libvterm) that reads back what a program
// sent: characters as Unicode, colours as palette indices, the cursor.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace e2e {

// A colour as the emulator holds it.
inline constexpr int DEFAULT_COLOUR = -1;  // the terminal's default (never set)
inline constexpr int RGB_COLOUR = -2;      // a direct colour, not from the palette

struct CellView {
    char32_t ch = U' ';  // a cell never written reads as a blank
    int fg = DEFAULT_COLOUR;
    int bg = DEFAULT_COLOUR;
    // 0xRRGGBB of a direct colour (fg or bg RGB_COLOUR), else 0.
    uint32_t fg_rgb = 0;
    uint32_t bg_rgb = 0;
};

struct Position {
    int x = 1;  // column, 1-based
    int y = 1;  // row, 1-based
    friend bool operator==(const Position&, const Position&) = default;
};

class VtermScreen {
  public:
    VtermScreen(int cols, int rows);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void write(std::string_view bytes);
    void resize(int cols, int rows);
    // Bold shows the bright half of the first eight colours, as on ANSI-BBS
    // terminals: colour 1 in bold reads as colour 9.
    void set_bold_is_bright(bool on);

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    // 1-based column x, row y.
    CellView cell(int x, int y) const;
    // The characters of row y from column x, as UTF-8.
    std::string text(int x, int y, int length) const;
    std::string row_text(int y) const { return text(1, y, cols_); }
    // The first place the UTF-8 text appears within one row.
    std::optional<Position> find(std::string_view utf8) const;
    bool shows(std::string_view utf8) const { return find(utf8).has_value(); }
    Position cursor() const;
    bool cursor_visible() const { return cursor_visible_; }
    // The whole screen as text, for failure messages.
    std::string dump() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
    int cols_;
    int rows_;
    bool cursor_visible_ = true;
};

// UTF-8 encoding of one character.
std::string utf8(char32_t c);

// A CP437 stream as a UTF-8 terminal must be given it to show the same:
// escape sequences and control bytes are ASCII and pass as they are; every
// byte from 0x80 up is a character of the PC's screen.
std::string cp437_stream_as_utf8(std::string_view cp437);

}  // namespace e2e
