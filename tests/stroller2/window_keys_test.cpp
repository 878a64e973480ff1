// The window's own keys: which presses are shortcuts, and the pace steps and
// titles they lead to.
#include "stroller2/pc/window_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::Modifiers;
using pc::WindowAction;
using pc::WindowKey;

constexpr Modifiers NONE{};
constexpr Modifiers ALT{.alt = true};
constexpr Modifiers CTRL{.ctrl = true};
constexpr Modifiers SHIFT{.shift = true};
constexpr Modifiers CTRL_ALT{.ctrl = true, .alt = true};
constexpr Modifiers CTRL_SHIFT{.shift = true, .ctrl = true};
constexpr Modifiers ALT_SHIFT{.shift = true, .alt = true};
constexpr Modifiers CTRL_GUI{.ctrl = true, .gui = true};

struct Press {
    const char* name;
    WindowKey key;
    Modifiers mods;
    bool repeat;
    WindowAction action;
};

class WindowActionTest : public testing::TestWithParam<Press> {};

TEST_P(WindowActionTest, DecidesWhatThePressDoes) {
    const Press& p = GetParam();
    EXPECT_EQ(pc::window_action(p.key, p.mods, p.repeat), p.action);
}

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
    enum Kind { Down, Repeat, Up } kind;
    WindowKey key;
    Modifiers mods;
    WindowAction action;  // for Down and Repeat
};

struct Sequence {
    const char* name;
    std::vector<KeyEvent> events;
};

class ShortcutKeysTest : public testing::TestWithParam<Sequence> {};

TEST_P(ShortcutKeysTest, KeepsAShortcutsRepeatsFromTheDemo) {
    pc::ShortcutKeys keys;
    int i = 0;
    for (const KeyEvent& e : GetParam().events) {
        if (e.kind == KeyEvent::Up) {
            keys.released(e.key);
        } else {
            EXPECT_EQ(keys.pressed(e.key, e.mods, e.kind == KeyEvent::Repeat), e.action)
                << "event " << i;
        }
        ++i;
    }
}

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
                  {KeyEvent::Repeat, WindowKey::F11, CTRL, WindowAction::Ignore}}}),
    [](const testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

// The pace after a run of steps from the start; 'S' slower, 'F' faster.
struct PaceCase {
    const char* name;
    const char* steps;
    std::vector<double> after_each;  // microseconds per count after each step
    std::vector<bool> moved;         // whether each step changed it
};

class PaceTest : public testing::TestWithParam<PaceCase> {};

TEST_P(PaceTest, StepsBetweenAQuarterAndFour) {
    const PaceCase& c = GetParam();
    pc::Pace pace;
    EXPECT_EQ(pace.microseconds_per_count(), 1.0);
    for (std::size_t i = 0; c.steps[i] != '\0'; ++i) {
        const bool moved = c.steps[i] == 'S' ? pace.slower() : pace.faster();
        EXPECT_EQ(moved, c.moved[i]) << "step " << i;
        EXPECT_EQ(pace.microseconds_per_count(), c.after_each[i]) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PaceTest,
    testing::Values(PaceCase{"SlowerToTheEnd", "SSS", {2, 4, 4}, {true, true, false}},
                    PaceCase{"FasterToTheEnd", "FFF", {0.5, 0.25, 0.25}, {true, true, false}},
                    PaceCase{"BackAndForth", "SFFS", {2, 1, 0.5, 1}, {true, true, true, true}},
                    PaceCase{"AtTheEndAndBack",
                             "FFFFS",
                             {0.5, 0.25, 0.25, 0.25, 0.5},
                             {true, true, false, false, true}}),
    [](const testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

struct PaceTitleCase {
    const char* name;
    const char* steps;
    const char* title;
};

class PaceTitleTest : public testing::TestWithParam<PaceTitleCase> {};

TEST_P(PaceTitleTest, NamesTheMicrosecondsPerCount) {
    const PaceTitleCase& c = GetParam();
    pc::Pace pace;
    for (const char* s = c.steps; *s != '\0'; ++s) *s == 'S' ? pace.slower() : pace.faster();
    EXPECT_EQ(pc::pace_title(pace), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, PaceTitleTest,
    testing::Values(PaceTitleCase{"Quarter", "FF", "STROLLER2 - pause 0.25 us per count"},
                    PaceTitleCase{"Half", "F", "STROLLER2 - pause 0.5 us per count"},
                    PaceTitleCase{"One", "SF", "STROLLER2 - pause 1 us per count"},
                    PaceTitleCase{"Two", "S", "STROLLER2 - pause 2 us per count"},
                    PaceTitleCase{"Four", "SSS", "STROLLER2 - pause 4 us per count"}),
    [](const testing::TestParamInfo<PaceTitleCase>& info) { return std::string(info.param.name); });

TEST(WindowTitle, SaysHowToLetGoOfTheMouseOnlyWhileItIsHeld) {
    EXPECT_EQ(pc::window_title(true), "STROLLER2 - Ctrl+F10 releases the mouse");
    EXPECT_EQ(pc::window_title(false), "STROLLER2");
}

TEST(WindowTitle, NamesTheSavedFileOrWhyNot) {
    EXPECT_EQ(pc::saved_title("stroller2-004.png"), "STROLLER2 - saved stroller2-004.png");
    EXPECT_EQ(pc::not_saved_title("stroller2-000.png: No space left on device"),
              "STROLLER2 - no screenshot: stroller2-000.png: No space left on device");
}

TEST(ScreenshotName, HasThreeDigits) {
    EXPECT_EQ(pc::screenshot_name(0), "stroller2-000.png");
    EXPECT_EQ(pc::screenshot_name(42), "stroller2-042.png");
    EXPECT_EQ(pc::screenshot_name(pc::SCREENSHOT_NAMES - 1), "stroller2-999.png");
}

}  // namespace
