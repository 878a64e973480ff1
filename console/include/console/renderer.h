#pragma once
// Turns a Screen into the bytes that make a terminal show it in its top-left
// 80x25 cells. Pure: remembers what the terminal shows and sends only what
// changed, with the shortest safe cursor moves and a colour change only when
// the attribute changes. Characters go out as UTF-8, colours as explicit
// SGR codes of the 16 ANSI colours (black sent as black, never as the
// terminal's default), so a light terminal theme does not change the look.
//
// Each update is one block in synchronized-output mode (2026) with the
// cursor hidden while cells are written, then shown at the screen's cursor.
// An unchanged screen with an unchanged cursor gives no bytes at all.
//
// Autowrap is never relied on: after a write in column 80 the cursor's
// position counts as unknown and the next move is absolute. Writing the
// bottom-right cell is safe on terminals that defer the wrap (xterm, VTE,
// libvterm, the Linux console, tmux); they do not scroll until the next
// character.
#include <array>
#include <cstdint>
#include <string>

#include "console/screen.h"

namespace console {

// The ANSI colour number (0-15) that shows a PC colour (0-15).
int ansi_colour(int pc_colour);

class Renderer {
  public:
    Renderer() { reset(); }

    // The terminal's content, colours and cursor are unknown (just started,
    // resized, or drawn over): the next render sends every cell.
    void reset();

    // Appends the bytes that turn what the terminal shows into `screen`.
    void render(const Screen& screen, std::string& out);
    std::string render(const Screen& screen);

  private:
    void move_to(int x, int y, const Screen& screen, std::string& out);
    void set_attr(uint8_t attr, std::string& out);
    void put_cell(int x, int y, const Cell& cell, std::string& out);

    std::array<Cell, COLUMNS * ROWS> shown_{};
    bool shown_known_ = false;
    int x_ = 1, y_ = 1;  // the terminal's cursor
    bool pos_known_ = false;
    int sgr_ = -1;  // the attribute the terminal writes in; -1 unknown
};

}  // namespace console
