#include "console/too_small.h"

#include <algorithm>
#include <cstddef>

#include "console/screen.h"
#include "escapes.h"

namespace console {

namespace {

// The bytes that clear the terminal and show the text, broken into lines
// for a terminal `cols` wide.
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
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        const std::size_t width = static_cast<std::size_t>(std::max(cols, 1));
        if (!line.empty() && line.size() + 1 + word.size() > width) flush();
        if (!line.empty()) line += ' ';
        line += word.substr(0, width);
    }
    flush();
    out += esc::join(esc::CNORM, esc::ESU);
    return out;
}

}  // namespace

std::string too_small_message(std::string_view program, int cols, int rows) {
    // Short enough for one line on all but the narrowest terminals.
    const std::string need = std::to_string(COLUMNS) + "x" + std::to_string(ROWS);
    const std::string have = std::to_string(cols) + "x" + std::to_string(rows);
    if (program.empty())
        return note("An " + need + " terminal is needed; this one is " + have + ".", cols);
    return too_small_message(program, "an " + need + " terminal", have, cols);
}

std::string too_small_message(std::string_view program, std::string_view need,
                              std::string_view have, int cols) {
    return note(std::string(program) + " needs " + std::string(need) + "; this one is " +
                    std::string(have) + ".",
                cols);
}

}  // namespace console
