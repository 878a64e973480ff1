#pragma once
// What the window's title bar says: its name, and for a while after a
// shortcut what the shortcut did.
#include <string>

#include "stroller2/pc/pace.h"

namespace pc {

// "STROLLER2", and while the window holds the mouse pointer, how to let go
// of it.
std::string window_title(bool mouse_held);
// Shown for a while after the pace changed, e.g. "STROLLER2 - pause 0.5 us
// per count".
std::string pace_title(const Pace& pace);
// Shown for a while after a screenshot was saved, or could not be.
std::string saved_title(const std::string& file_name);
std::string not_saved_title(const std::string& reason);

}  // namespace pc
