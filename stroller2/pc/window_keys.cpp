/*
 * Looks up the window's shortcuts in one table and remembers which shortcut key is down. A press
 * goes through ShortcutKeys::pressed, which asks window_action and stores the key in held_ when it
 * matched. The matching call to released clears held_ again.
 */
#include "stroller2/pc/window_keys.h"

namespace pc {

namespace {

struct Shortcut {
    WindowKey key;
    Modifiers mods;
    WindowAction action;
};

constexpr Modifiers ALT{.alt = true};
constexpr Modifiers CTRL{.ctrl = true};

constexpr Shortcut SHORTCUTS[] = {
    {WindowKey::Enter, ALT, WindowAction::ToggleFullscreen},
    {WindowKey::F5, CTRL, WindowAction::SaveScreenshot},
    {WindowKey::F10, CTRL, WindowAction::ToggleMouseHold},
    {WindowKey::F11, CTRL, WindowAction::SlowerPause},
    {WindowKey::F12, CTRL, WindowAction::FasterPause},
};

bool same(Modifiers a, Modifiers b) {
    return a.shift == b.shift && a.ctrl == b.ctrl && a.alt == b.alt && a.gui == b.gui;
}

}  // namespace

WindowAction window_action(WindowKey key, Modifiers mods, bool repeat) {
    for (const Shortcut& s : SHORTCUTS) {
        if (s.key != key || !same(s.mods, mods)) continue;
        return repeat ? WindowAction::Ignore : s.action;
    }
    return WindowAction::None;
}

WindowAction ShortcutKeys::pressed(WindowKey key, Modifiers mods, bool repeat) {
    // Tested before the table, where Enter without Alt has no row: after Alt+Enter held_ is Enter,
    // so a bare Enter repeat still ends here.
    if (repeat && key != WindowKey::Other && key == held_) return WindowAction::Ignore;
    const WindowAction action = window_action(key, mods, repeat);
    // A fresh press replaces or clears the held key; a repeat leaves it alone.
    if (!repeat) held_ = action == WindowAction::None ? WindowKey::Other : key;
    return action;
}

void ShortcutKeys::released(WindowKey key) {
    if (key == held_) held_ = WindowKey::Other;
}

}  // namespace pc
