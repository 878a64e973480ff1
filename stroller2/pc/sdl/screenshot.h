#pragma once
// The window's screenshot (Ctrl+F5): the picture as the window shows it,
// saved as a PNG in the current directory, or in the user's pictures or home
// folder when the current one cannot be written (an installed program run
// where its pictures are).
#include <string>

#include "stroller2/pc/machine.h"

namespace pc {

// Screenshots are numbered from 000 to 999: "stroller2-000.png", ...
inline constexpr int SCREENSHOT_NAMES = 1000;
std::string screenshot_name(int number);

// Where screenshots go: the current directory (".") when it can be written,
// else $XDG_PICTURES_DIR when that is a directory that can be written, else
// $HOME. `xdg_pictures` and `home` are the variables' values (null: unset);
// `writable` tells whether a directory can be written (access(2) by default).
bool can_write(const char* directory);
std::string screenshot_folder(const char* xdg_pictures, const char* home,
                              bool (*writable)(const char*) = can_write);

// Saves the machine's 320 x 200 picture, seen through the DAC as the window
// shows it, as a PNG in `folder` under the first free name from
// stroller2-000.png on; an existing file is never overwritten. Returns the
// path written (the bare name in "."), or an empty string with the reason in
// `error`.
std::string save_screenshot(const Machine& m, const std::string& folder, std::string& error);
inline std::string save_screenshot(const Machine& m, std::string& error) {
    return save_screenshot(m, ".", error);
}

}  // namespace pc
