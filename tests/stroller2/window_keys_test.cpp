// The window's own keys: which presses are shortcuts, and which repeats go
// nowhere.
#include "stroller2/pc/window_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/print_name.h"

namespace {

// The cases below print as their names.
using support::PrintTo;

using pc::Modifiers;
using pc::WindowAction;
using pc::WindowKey;

// The sets of modifiers the tables use. Members a constant doesn't name keep their defaults, so
// each one states just the modifiers that are held.
constexpr Modifiers NONE{};
constexpr Modifiers ALT{.alt = true};
constexpr Modifiers CTRL{.ctrl = true};
constexpr Modifiers SHIFT{.shift = true};
constexpr Modifiers CTRL_ALT{.ctrl = true, .alt = true};
// Designated initializers have to follow the order in which Modifiers declares its members, so
// shift comes before ctrl here whatever the constant's name says.
constexpr Modifiers CTRL_SHIFT{.shift = true, .ctrl = true};
constexpr Modifiers ALT_SHIFT{.shift = true, .alt = true};
constexpr Modifiers CTRL_GUI{.ctrl = true, .gui = true};

// One row for the decision without history: the key, the modifiers and the repeat flag of a single
// event, and the answer they must give.
struct Press {
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only characters GoogleTest accepts there, with no spaces or dashes.
    const char* name;
    WindowKey key;
    Modifiers mods;
    bool repeat;
    // None and Ignore are different answers. A repeat of Enter alone expects None, while a repeat
    // of Alt+Enter expects Ignore.
    WindowAction action;
};

class WindowActionTest : public testing::TestWithParam<Press> {};

// Nothing is carried from one row to the next, so the answer rests on the three arguments alone.
// Cases that depend on earlier events are in ShortcutKeysTest.
TEST_P(WindowActionTest, DecidesWhatThePressDoes) {
    const Press& p = GetParam();
    EXPECT_EQ(pc::window_action(p.key, p.mods, p.repeat), p.action);
}

// The rows also tie each modifier to its own key: Alt+Enter and Ctrl+F5 act, while Ctrl+Enter and
// Alt+F5 both give None.
INSTANTIATE_TEST_SUITE_P(
    Shortcuts, WindowActionTest,
    testing::Values(Press{"AltEnter", WindowKey::Enter, ALT, false, WindowAction::ToggleFullscreen},
                    Press{"CtrlF5", WindowKey::F5, CTRL, false, WindowAction::SaveScreenshot},
                    Press{"CtrlF10", WindowKey::F10, CTRL, false, WindowAction::ToggleMouseHold},
                    Press{"CtrlF11", WindowKey::F11, CTRL, false, WindowAction::SlowerPause},
                    Press{"CtrlF12", WindowKey::F12, CTRL, false, WindowAction::FasterPause},
                    // A held shortcut does its work once; its repeats go nowhere.
                    Press{"AltEnterRepeat", WindowKey::Enter, ALT, true, WindowAction::Ignore},
                    Press{"CtrlF5Repeat", WindowKey::F5, CTRL, true, WindowAction::Ignore},
                    Press{"CtrlF12Repeat", WindowKey::F12, CTRL, true, WindowAction::Ignore},
                    // The demo's own keys: Enter ends the walk, the F keys are keys.
                    Press{"Enter", WindowKey::Enter, NONE, false, WindowAction::None},
                    Press{"EnterRepeat", WindowKey::Enter, NONE, true, WindowAction::None},
                    Press{"F5", WindowKey::F5, NONE, false, WindowAction::None},
                    Press{"F11", WindowKey::F11, NONE, false, WindowAction::None},
                    Press{"ShiftEnter", WindowKey::Enter, SHIFT, false, WindowAction::None},
                    Press{"CtrlEnter", WindowKey::Enter, CTRL, false, WindowAction::None},
                    Press{"AltF5", WindowKey::F5, ALT, false, WindowAction::None},
                    // Exactly the shortcut's modifiers, nothing more.
                    Press{"CtrlAltF5", WindowKey::F5, CTRL_ALT, false, WindowAction::None},
                    Press{"CtrlShiftF10", WindowKey::F10, CTRL_SHIFT, false, WindowAction::None},
                    Press{"AltShiftEnter", WindowKey::Enter, ALT_SHIFT, false, WindowAction::None},
                    Press{"CtrlGuiF11", WindowKey::F11, CTRL_GUI, false, WindowAction::None},
                    Press{"CtrlOtherKey", WindowKey::Other, CTRL, false, WindowAction::None},
                    Press{"AltOtherKey", WindowKey::Other, ALT, false, WindowAction::None}),
    [](const testing::TestParamInfo<Press>& info) { return std::string(info.param.name); });

// A run of key events through the shortcut keys, and what each press does.
struct KeyEvent {
    // Down and Repeat both go to pressed(), told apart by its last argument; Up goes to
    // released().
    enum Kind { Down, Repeat, Up } kind;
    WindowKey key;
    // Not used for Up, since released() takes the key alone.
    Modifiers mods;
    // The None written in the Up rows is filler that is never compared.
    WindowAction action;  // for Down and Repeat
};

// One test's events, in the order they are fed to a single ShortcutKeys. The order matters,
// because an answer may depend on the presses and releases before it.
struct Sequence {
    const char* name;
    std::vector<KeyEvent> events;
};

class ShortcutKeysTest : public testing::TestWithParam<Sequence> {};

TEST_P(ShortcutKeysTest, KeepsAShortcutsRepeatsFromTheDemo) {
    // A new object for each sequence, so a key left held at the end of one, as F5 is in the last,
    // can't affect another.
    pc::ShortcutKeys keys;
    // The event's position in the list, counted from zero, for the failure message.
    int i = 0;
    for (const KeyEvent& e : GetParam().events) {
        if (e.kind == KeyEvent::Up) {
            keys.released(e.key);
        } else {
            // EXPECT rather than ASSERT, so the rest of the sequence still runs after a mismatch
            // and shows which later events go wrong too.
            EXPECT_EQ(keys.pressed(e.key, e.mods, e.kind == KeyEvent::Repeat), e.action)
                << "event " << i;
        }
        // Counts Up events as well, so the number printed matches the row's place in the sequence.
        ++i;
    }
}

// The same event can need different answers. In AltLetGoFirst, event 2 is a repeat of Enter
// without modifiers and gives Ignore, because the press began as Alt+Enter. Event 5 is the same
// repeat but gives None, because the Up at event 3 ended the shortcut and event 4 was a plain
// press. The reverse also holds: a press that began plain gives Ignore once a repeat arrives with
// the shortcut's modifiers, as F11 does at the end of PlainKeyRepeats.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ShortcutKeysTest,
    testing::Values(
        // Alt let go while Enter still repeats: still the shortcut's key.
        Sequence{"AltLetGoFirst",
                 {{KeyEvent::Down, WindowKey::Enter, ALT, WindowAction::ToggleFullscreen},
                  {KeyEvent::Repeat, WindowKey::Enter, ALT, WindowAction::Ignore},
                  {KeyEvent::Repeat, WindowKey::Enter, NONE, WindowAction::Ignore},
                  {KeyEvent::Up, WindowKey::Enter, NONE, WindowAction::None},
                  {KeyEvent::Down, WindowKey::Enter, NONE, WindowAction::None},
                  {KeyEvent::Repeat, WindowKey::Enter, NONE, WindowAction::None}}},
        Sequence{"CtrlLetGoFirst",
                 {{KeyEvent::Down, WindowKey::F12, CTRL, WindowAction::FasterPause},
                  {KeyEvent::Repeat, WindowKey::F12, NONE, WindowAction::Ignore},
                  {KeyEvent::Up, WindowKey::F12, NONE, WindowAction::None},
                  {KeyEvent::Down, WindowKey::F12, NONE, WindowAction::None}}},
        // Another key pressed meanwhile takes over the repeat; its own
        // repeats are the demo's.
        Sequence{"AnotherKeyTakesOver",
                 {{KeyEvent::Down, WindowKey::F5, CTRL, WindowAction::SaveScreenshot},
                  {KeyEvent::Down, WindowKey::Other, CTRL, WindowAction::None},
                  {KeyEvent::Repeat, WindowKey::Other, CTRL, WindowAction::None},
                  {KeyEvent::Up, WindowKey::F5, NONE, WindowAction::None},
                  {KeyEvent::Repeat, WindowKey::Other, NONE, WindowAction::None}}},
        // A plain F key's repeats, and another key let go, change nothing.
        Sequence{"PlainKeyRepeats",
                 {{KeyEvent::Down, WindowKey::F11, NONE, WindowAction::None},
                  {KeyEvent::Up, WindowKey::F5, NONE, WindowAction::None},
                  {KeyEvent::Repeat, WindowKey::F11, NONE, WindowAction::None},
                  {KeyEvent::Repeat, WindowKey::F11, CTRL, WindowAction::Ignore}}},
        // F5 held alone, then Ctrl pressed while it repeats: the screenshot
        // is taken only by a fresh press of Ctrl+F5, never by a repeat.
        Sequence{"PlainF5GetsCtrlWhileRepeating",
                 {{KeyEvent::Down, WindowKey::F5, NONE, WindowAction::None},
                  {KeyEvent::Repeat, WindowKey::F5, NONE, WindowAction::None},
                  {KeyEvent::Repeat, WindowKey::F5, CTRL, WindowAction::Ignore},
                  {KeyEvent::Repeat, WindowKey::F5, CTRL, WindowAction::Ignore},
                  {KeyEvent::Up, WindowKey::F5, CTRL, WindowAction::None},
                  {KeyEvent::Down, WindowKey::F5, CTRL, WindowAction::SaveScreenshot},
                  {KeyEvent::Repeat, WindowKey::F5, CTRL, WindowAction::Ignore}}}),
    [](const testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

}  // namespace
