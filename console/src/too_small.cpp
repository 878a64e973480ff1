#include "console/too_small.h"

#include <algorithm>
#include <cstddef>

#include "console/escapes.h"
#include "console/screen.h"

namespace console {

namespace {

// The bytes that clear the terminal and show the text, broken into lines
// for a terminal `cols` wide; a '\n' in the text starts a line of its own.
std::string note(const std::string& text, int cols) {
    // Broken into lines by hand at word ends: autowrap is not relied on.
    std::string out(esc::join(esc::BSU, esc::SGR0, esc::HOME, esc::ED));
    std::string line;
    int row = 1;
    auto flush = [&] {
        if (row > 1) out += "\r\n";
        out += line;
        line.clear();
        ++row;
    };
    const std::size_t width = static_cast<std::size_t>(std::max(cols, 1));
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > width) flush();
        if (!line.empty()) line += ' ';
        line += word.substr(0, width);
        if (end < text.size() && text[end] == '\n') flush();
        at = end + 1;
    }
    flush();
    out += esc::join(esc::CNORM, esc::ESU);
    return out;
}

// "one line", "3 columns": how much larger, in words for the small counts.
std::string how_many(int n, std::string_view unit) {
    static constexpr std::string_view WORDS[] = {"", "one", "two", "three", "four", "five"};
    const std::string count =
        n < static_cast<int>(std::size(WORDS)) ? std::string(WORDS[n]) : std::to_string(n);
    return count + " " + std::string(unit) + (n == 1 ? "" : "s");
}

// What the user can do about it: the window (or the multiplexer's pane)
// made larger by what is missing, or the terminal started at the size
// needed.
std::string advice(int cols, int rows, int need_rows, Room where) {
    std::string larger;
    if (rows < need_rows) larger = how_many(need_rows - rows, "line") + " taller";
    if (cols < COLUMNS) {
        if (!larger.empty()) larger += " and ";
        larger += how_many(COLUMNS - cols, "column") + " wider";
    }
    const std::string size = std::to_string(COLUMNS) + "x" + std::to_string(need_rows);
    if (where == Room::pane) return "\nMake the pane " + larger + ", or the terminal around it.";
    return "\nMake the window " + larger + ", or start it as " + size + " (xterm -geometry " +
           size + ").";
}

bool blank_on_black(const Cell& c) {
    return (c.ch == ' ' || c.ch == 0 || c.ch == 0xFF) && attr_bg(c.attr) == 0;
}

}  // namespace

int rows_needed(const Screen& screen, RowsNeeded rows) {
    if (rows == RowsNeeded::all || screen.cursor_y() == ROWS) return ROWS;
    for (int x = 1; x <= COLUMNS; ++x)
        if (!blank_on_black(screen.at(x, ROWS))) return ROWS;
    return ROWS - 1;
}

std::string too_small_message(std::string_view program, int cols, int rows, int need_rows,
                              Room where) {
    // Short enough for one line on all but the narrowest terminals.
    const std::string need = std::to_string(COLUMNS) + "x" + std::to_string(need_rows);
    const std::string have = std::to_string(cols) + "x" + std::to_string(rows);
    const std::string what =
        program.empty()
            ? "An " + need + " terminal is needed; this one is " + have + "."
            : std::string(program) + " needs an " + need + " terminal; this one is " + have + ".";
    return note(what + advice(cols, rows, need_rows, where), cols);
}

std::string too_small_message(std::string_view program, std::string_view need,
                              std::string_view have, int cols) {
    return note(std::string(program) + " needs " + std::string(need) + "; this one is " +
                    std::string(have) + ".",
                cols);
}

}  // namespace console
