#pragma once
// What a terminal smaller than the screen shows instead of it: one message,
// broken into lines at word ends for a terminal of that width, and the rule
// for how many of the screen's rows a terminal must have.
#include <string>
#include <string_view>

#include "console/screen.h"

namespace console {

// Which of the screen's rows the terminal must have. `all`: the screen's 25
// rows, always. `drawn`: 24 rows do while nothing is drawn on the 25th
// (every cell there blank on black, the cursor elsewhere); once something
// is, the terminal needs 25 rows as for `all`.
enum class RowsNeeded { all, drawn };

// The rows a terminal must have to show `screen`.
int rows_needed(const Screen& screen, RowsNeeded rows);
// The fewest rows a program that draws `rows` can start in.
inline int least_rows(RowsNeeded rows) {
    return rows == RowsNeeded::all ? ROWS : ROWS - 1;
}

// Where the terminal is: a window of its own, or a pane of a multiplexer
// (tmux, GNU screen), which sizes it.
enum class Room { window, pane };

// The bytes that clear a cols x rows terminal and say that `program` (or,
// unnamed, the program) needs an 80 x `need_rows` one, and what to do: make
// the window that much larger or start the terminal at that size, or make
// the pane larger.
std::string too_small_message(std::string_view program, int cols, int rows, int need_rows = ROWS,
                              Room where = Room::window);
// The same note for another need: "<program> needs <need>; this one is
// <have>.", e.g. a picture's need of "a terminal of 320x240 pixels".
std::string too_small_message(std::string_view program, std::string_view need,
                              std::string_view have, int cols);

}  // namespace console
