#pragma once
// The window's screenshot (Ctrl+F5): the picture as the window shows it,
// saved as a PNG in the current directory.
#include <string>

#include "stroller2/pc/machine.h"

namespace pc {

// Screenshots are numbered from 000 to 999: "stroller2-000.png", ...
inline constexpr int SCREENSHOT_NAMES = 1000;
std::string screenshot_name(int number);

// Saves the machine's 320 x 200 picture, seen through the DAC as the window
// shows it, as a PNG in the current directory under the first free name from
// stroller2-000.png on; an existing file is never overwritten. Returns the
// name, or an empty string with the reason in `error`.
std::string save_screenshot(const Machine& m, std::string& error);

}  // namespace pc
