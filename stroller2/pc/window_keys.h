#pragma once
// The window's own keys, which the demo never sees: Alt+Enter for the full
// screen, Ctrl+F5 for a screenshot, Ctrl+F10 to let go of the mouse and take
// it back, Ctrl+F11 and Ctrl+F12 for a slower and a faster pause. What a key
// does is decided here, apart from any window library; the host only names
// the key and its modifiers.
#include <string>

namespace pc {

// The keys a window shortcut is made of; every other key is `Other`.
enum class WindowKey { Other, Enter, F5, F10, F11, F12 };

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool gui = false;  // the "Windows" or command key
};

enum class WindowAction {
    None,              // not a shortcut: the key goes to the keyboard buffer
    Ignore,            // a shortcut's key repeat: held back, nothing done
    ToggleFullscreen,  // Alt+Enter
    SaveScreenshot,    // Ctrl+F5
    ToggleMouseHold,   // Ctrl+F10
    SlowerPause,       // Ctrl+F11
    FasterPause,       // Ctrl+F12
};

// What a key press does. A shortcut needs exactly its modifiers, so that
// Ctrl+Alt+F5 and Shift+Alt+Enter stay keys of the demo; the lock keys do
// not count. A shortcut's repeat does nothing, and neither does it reach
// the demo.
WindowAction window_action(WindowKey key, Modifiers mods, bool repeat);

// Follows the shortcut key held down, so that its repeats go nowhere even
// when its modifier is let go first: Alt+Enter held, then Alt released, must
// not become Enter, which ends the demo.
class ShortcutKeys {
  public:
    WindowAction pressed(WindowKey key, Modifiers mods, bool repeat);
    void released(WindowKey key);

  private:
    WindowKey held_ = WindowKey::Other;
};

// The pause's length per count of the walk loop's counter, in microseconds:
// 1 at start, halved or doubled a step at a time between 0.25 and 4.
class Pace {
  public:
    static constexpr int FASTEST = -2;  // steps, as powers of two
    static constexpr int SLOWEST = 2;

    double microseconds_per_count() const;
    // One step; false when already at the end of the range.
    bool slower();
    bool faster();

  private:
    int step_ = 0;
};

// The window's title: "STROLLER2", and while the window holds the mouse
// pointer, how to let go of it.
std::string window_title(bool mouse_held);
// Shown for a while after the pace changed, e.g. "STROLLER2 - pause 0.5 us
// per count".
std::string pace_title(const Pace& pace);
// Shown for a while after a screenshot was saved, or could not be.
std::string saved_title(const std::string& file_name);
std::string not_saved_title(const std::string& reason);

// Screenshots are numbered from 000 to 999: "stroller2-000.png", ...
inline constexpr int SCREENSHOT_NAMES = 1000;
std::string screenshot_name(int number);

}  // namespace pc
