/*
 * Looks a terminal type up in the terminfo database, and after a successful lookup frees the entry
 * and puts the previous cur_term back, so other curses use in the process is undisturbed.
 */
#include "terminfo.h"

#include <curses.h>
#include <term.h>

#include <string_view>

namespace console {

bool cursor_addressable(const char* term) {
    if (term == nullptr || *term == '\0') return true;
    int found = 0;
    TERMINAL* previous = cur_term;
    // Standard output is only looked at for its size, which is not asked.
    if (::setupterm(term, 1, &found) != OK) return std::string_view(term) != "dumb";
    const char* cup = ::tigetstr("cup");
    // tigetstr gives null for a missing capability and -1 for a name that is no string capability.
    const bool able = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
    ::del_curterm(cur_term);
    ::set_curterm(previous);
    return able;
}

int palette_size(const char* term) {
    if (term == nullptr || *term == '\0') return 0;
    int found = 0;
    TERMINAL* previous = cur_term;
    if (::setupterm(term, 1, &found) != OK)
        return std::string_view(term).find("256col") != std::string_view::npos ? 256 : 0;
    const int colours = ::tigetnum("colors");
    ::del_curterm(cur_term);
    ::set_curterm(previous);
    // tigetnum reports a missing number as a negative value, which becomes 0 here.
    return colours > 0 ? colours : 0;
}

}  // namespace console
