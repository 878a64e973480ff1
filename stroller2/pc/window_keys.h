#pragma once
// The window's own keys, which the demo never sees: Alt+Enter for the full
// screen, Ctrl+F5 for a screenshot, Ctrl+F10 to let go of the mouse and take
// it back, Ctrl+F11 and Ctrl+F12 for a slower and a faster pause. What a key
// does is decided here, apart from any window library; the host only names
// the key and its modifiers.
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

}  // namespace pc
