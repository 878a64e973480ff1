/*
 * Builds each title as a new string that starts with the same name.
 */
#include "stroller2/pc/window_titles.h"

#include <cstdio>

namespace pc {

namespace {
constexpr const char* TITLE = "STROLLER2";
}  // namespace

std::string window_title(bool mouse_held) {
    return mouse_held ? std::string(TITLE) + " - Ctrl+F10 releases the mouse" : TITLE;
}

std::string pace_title(const Pace& pace) {
    // For a double, %g prints at most 13 characters, as in -1.23457e+308, so 16 bytes hold the
    // number and its final zero.
    char number[16];
    std::snprintf(number, sizeof number, "%g", pace.microseconds_per_count());
    return std::string(TITLE) + " - pause " + number + " us per count";
}

std::string saved_title(const std::string& file_name) {
    return std::string(TITLE) + " - saved " + file_name;
}

std::string not_saved_title(const std::string& reason) {
    return std::string(TITLE) + " - no screenshot: " + reason;
}

}  // namespace pc
