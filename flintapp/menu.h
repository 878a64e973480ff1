#pragma once
// The main menu: the questionnaires' entries and "Exit to DOS" under the
// logo, moved through with the arrows and chosen with Enter.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "flintapp/forms.h"
#include "flintapp/journal.h"

namespace flintapp {

// A menu entry's text: NUL-terminated, at most 127 characters, the rest of
// the slot NUL bytes.
using MenuItem = std::array<char, 128>;
// One entry per questionnaire, then "Exit to DOS".
inline constexpr std::size_t MENU_ENTRIES = std::size(QUESTIONNAIRES) + 1;
// Entry n (1 to MENU_ENTRIES) is slot n - 1.
extern const std::array<MenuItem, MENU_ENTRIES> menu_items;

// The heading and the entries, each faded in; leaves white current.
void draw_menu();
// Redraws entry n centred on its row in the colour, which stays current.
void draw_menu_item(int16_t n, int colour);
// Menu passes (the logo and the menu drawn afresh, a questionnaire run)
// until Esc or "Exit to DOS"; each questionnaire chosen, and what it
// wrote, goes to the journal.
void run_menu(Journal& journal = no_journal());

}  // namespace flintapp
