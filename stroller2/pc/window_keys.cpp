#include "stroller2/pc/window_keys.h"

#include <cmath>
#include <cstdio>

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

constexpr const char* TITLE = "STROLLER2";

}  // namespace

WindowAction window_action(WindowKey key, Modifiers mods, bool repeat) {
    for (const Shortcut& s : SHORTCUTS) {
        if (s.key != key || !same(s.mods, mods)) continue;
        return repeat ? WindowAction::Ignore : s.action;
    }
    return WindowAction::None;
}

WindowAction ShortcutKeys::pressed(WindowKey key, Modifiers mods, bool repeat) {
    if (repeat && key != WindowKey::Other && key == held_) return WindowAction::Ignore;
    const WindowAction action = window_action(key, mods, repeat);
    if (!repeat) held_ = action == WindowAction::None ? WindowKey::Other : key;
    return action;
}

void ShortcutKeys::released(WindowKey key) {
    if (key == held_) held_ = WindowKey::Other;
}

double Pace::microseconds_per_count() const {
    return std::ldexp(1.0, step_);
}

bool Pace::slower() {
    if (step_ >= SLOWEST) return false;
    ++step_;
    return true;
}

bool Pace::faster() {
    if (step_ <= FASTEST) return false;
    --step_;
    return true;
}

std::string window_title(bool mouse_held) {
    return mouse_held ? std::string(TITLE) + " - Ctrl+F10 releases the mouse" : TITLE;
}

std::string pace_title(const Pace& pace) {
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

std::string screenshot_name(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "stroller2-%03d.png", number);
    return name;
}

}  // namespace pc
