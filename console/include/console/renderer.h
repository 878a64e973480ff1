#pragma once
// Turns a Screen into the bytes that make a terminal show it in its top-left
// 80x25 cells. Pure: remembers what the terminal shows and sends only what
// changed, with the shortest safe cursor moves and a colour change only when
// the attribute changes. Colours are always explicit (black sent as black,
// never as the terminal's default), so a light terminal theme does not change
// the look. How characters and colours are spelled depends on the Style:
//
// - characters as UTF-8 (any modern terminal) or as the CP437 bytes
//   themselves (BBS terminals). The PC's glyphs of the control range have no
//   safe CP437 byte, so they go out as a printable look-alike;
// - colours as the 16 ANSI SGR codes, whose shades the terminal's theme picks,
//   or, on a UTF-8 terminal, as the VGA's own RGB values in 24-bit SGR
//   (38;2 / 48;2), or as the fixed entries of the 256-colour palette nearest
//   them (38;5 / 48;5: the 6x6x6 cube and the grey ramp, never the first 16,
//   which the theme shades).
//
// A CP437 terminal is a BBS terminal, and it is spoken to only in the subset
// ANSI.SYS, SyncTERM-style clients and the art scene's renderers (ansilove)
// all draw alike: cursor position and relative moves, erase in line, SGR 0,
// 1 and 30-37 / 40-47 (bright foregrounds in bold), and hiding and showing
// the cursor. Nothing else: no synchronized output, no 90-97, no direct
// colour, no insert-character.
//
// On a UTF-8 terminal an update of more than two runs of changed cells, and
// every redraw from scratch, is one block in synchronized-output mode (2026)
// with the cursor hidden while cells are written, then shown at the screen's
// cursor; on a CP437 terminal the same update only hides the cursor. A
// smaller update goes out bare: its moves, colours and characters, then the
// move to the screen's cursor, which stays shown throughout. An unchanged
// screen with an unchanged cursor gives no bytes at all.
//
// Autowrap is never relied on. After a write in column 80 a UTF-8 terminal
// (xterm, VTE, libvterm, the Linux console, rxvt, screen, tmux) holds the
// wrap pending, or has no wrap to make if it is wider: the next move starts
// with a carriage return, which lands in column 1 of that row either way, or
// is absolute. In CP437 mode the cursor's position counts as unknown there
// and the next move is absolute. Writing the bottom-right cell is safe on
// terminals that defer the wrap; they do not scroll until the next
// character. BBS terminals may wrap, and so scroll, at once: in CP437 mode
// no character is ever written there. The cell is erased (EL) in its own
// background, which makes a blank exactly; any other character there gets
// its closest blank (bottom_right_stand_in). FLiNTAPP's screens leave that
// cell blank.
#include <array>
#include <cstdint>
#include <string>

#include "console/screen.h"
#include "console/style.h"

namespace console {

// The ANSI colour number (0-15) that shows a PC colour (0-15).
int ansi_colour(int pc_colour);

// The VGA's RGB value (0xRRGGBB) of a PC text colour (0-15).
uint32_t vga_rgb(int pc_colour);

// The printable CP437 byte that stands in for a glyph of the control range
// (0x00-0x1F, 0x7F) on a CP437 terminal; any other byte is itself.
uint8_t cp437_wire_byte(uint8_t ch);

// What a CP437 terminal that wraps at once is shown in the bottom-right
// cell instead of `cell`: a blank in the cell's background, or, for a full
// block in one of the eight background colours, a blank in that colour.
Cell bottom_right_stand_in(const Cell& cell);

// The entry of the 256-colour palette (16-255) nearest a PC text colour
// (0-15), as xterm and its followers fill it: the cube's levels 00, 5F, 87,
// AF, D7, FF and the greys 08, 12 ... EE.
int palette256_colour(int pc_colour);

// The RGB value (0xRRGGBB) of an entry of the 256-colour palette, 16-255.
uint32_t palette256_rgb(int entry);

class Renderer {
  public:
    explicit Renderer(Style style = {}) : style_(style) { reset(); }

    // The terminal's content, colours and cursor are unknown (just started,
    // resized, or drawn over): the next render sends every cell.
    void reset();

    // The terminal's own size. Only when the 80x25 screen fills it is the
    // bottom-right cell the terminal's last, the one a BBS terminal that
    // wraps at once scrolls on; on a larger terminal that cell is written
    // like any other. A terminal of fewer than 25 rows is sent only the rows
    // it has (whoever chose to draw in it knows the rest are blank), and
    // the cursor goes no lower than its last row. Until told, the terminal
    // counts as 80x25.
    void set_terminal_size(int cols, int rows);

    // Appends the bytes that turn what the terminal shows into `screen`.
    void render(const Screen& screen, std::string& out);
    std::string render(const Screen& screen);

  private:
    void move_to(int x, int y, const Screen& screen, std::string& out);
    void set_attr(uint8_t attr, std::string& out);
    void put_cell(int x, int y, const Cell& cell, std::string& out);
    void put_bottom_right(const Screen& screen, std::string& out);
    void put_char(uint8_t ch, std::string& out) const;

    Style style_;
    std::array<Cell, COLUMNS * ROWS> shown_{};
    bool shown_known_ = false;
    bool corner_is_last_ = true;  // cell (80, 25) is the terminal's bottom-right
    int rows_ = ROWS;             // the screen's rows the terminal has
    int x_ = 1, y_ = 1;           // the terminal's cursor; column 81: just past column 80
    bool pos_known_ = false;
    int sgr_ = -1;  // the attribute the terminal writes in; -1 unknown
};

}  // namespace console
