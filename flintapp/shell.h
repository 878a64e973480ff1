#pragma once
// FLiNTAPP's spine: the title, the logo with its menu, and the menu loop that
// runs the questionnaires and ends on the farewell screen.
#include <array>
#include <cstdint>

namespace flintapp {

// A menu entry's text: NUL-terminated, at most 127 characters, the rest of
// the slot NUL bytes.
using MenuItem = std::array<char, 128>;
// Entry n (1-4) is slot n - 1.
extern const std::array<MenuItem, 4> menu_items;

// Plays the title, runs the menu until Esc or "Exit to DOS", shows the
// farewell screen; returns the exit status: 0, or the status of the call
// limit that ended it (session_log.h).
int main();

// The opening title: three lines flashed and recoloured, then a pause.
void show_title();
// The heading and the four entries, each faded in; leaves white current.
void draw_menu();
// Redraws entry n (1-4) centred on its row in the colour, which stays current.
void draw_menu_item(int16_t n, int colour);

}  // namespace flintapp
