// Browser key presses, named by KeyboardEvent.code, as the PC key words the
// BIOS puts in its buffer.
#include "web_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "support/print_name.h"

namespace {

// The cases below print as their names.
using support::PrintTo;

struct CodeCase {
    const char* name;
    const char* code;
    pc::ShiftState state;
    // The character byte is 0 for a key that gives none, as in 0x4800 for up; a whole word of 0
    // means the press yields no key.
    uint16_t word;  // scan code << 8 | character
};

class WebKeys : public ::testing::TestWithParam<CodeCase> {};

TEST_P(WebKeys, APressBecomesThePcKeyWord) {
    const CodeCase& c = GetParam();
    EXPECT_EQ(web::key_word_for(c.code, c.state), c.word);
}

// Fields left out keep their defaults. Designators must follow the order in which ShiftState
// declares its fields, so shift comes before caps_lock.
constexpr pc::ShiftState NONE{};
constexpr pc::ShiftState SHIFT{.shift = true};
constexpr pc::ShiftState CAPS{.caps_lock = true};
constexpr pc::ShiftState CAPS_SHIFT{.shift = true, .caps_lock = true};
constexpr pc::ShiftState CTRL{.ctrl = true};
constexpr pc::ShiftState ALT{.alt = true};
constexpr pc::ShiftState NUM{.num_lock = true};

// KeyA gives 0x1E61, scan code 0x1E and 'a' (0x61); Shift or Caps Lock alone makes it 'A' (0x41),
// and both together cancel out. Caps Lock leaves the semicolon as it is, since it acts on letters
// only. Ctrl+C keeps its scan code with character 3, while Alt+X has character 0. Ctrl or Alt on
// an arrow changes the scan code itself: right goes from 0x4D to 0x74 with Ctrl. Num Lock adds the
// digit to a keypad key, 0x4C35 for '5'. Alt with a keypad digit, a modifier alone and an unknown
// or empty code all give 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, WebKeys,
    ::testing::Values(
        CodeCase{"up", "ArrowUp", NONE, 0x4800}, CodeCase{"down", "ArrowDown", NONE, 0x5000},
        CodeCase{"left", "ArrowLeft", NONE, 0x4B00}, CodeCase{"right", "ArrowRight", NONE, 0x4D00},
        CodeCase{"enter", "Enter", NONE, 0x1C0D},
        CodeCase{"keypad_enter", "NumpadEnter", NONE, 0x1C0D},
        CodeCase{"centre", "Numpad5", NONE, 0x4C00},
        CodeCase{"centre_numlock", "Numpad5", NUM, 0x4C35},
        CodeCase{"keypad_up", "Numpad8", NONE, 0x4800},
        CodeCase{"keypad_right_numlock", "Numpad6", NUM, 0x4D36},
        CodeCase{"esc", "Escape", NONE, 0x011B}, CodeCase{"digit_1", "Digit1", NONE, 0x0231},
        CodeCase{"digit_0_shifted", "Digit0", SHIFT, 0x0B29}, CodeCase{"a", "KeyA", NONE, 0x1E61},
        CodeCase{"a_shifted", "KeyA", SHIFT, 0x1E41}, CodeCase{"a_caps", "KeyA", CAPS, 0x1E41},
        CodeCase{"a_caps_shifted", "KeyA", CAPS_SHIFT, 0x1E61},
        CodeCase{"semicolon_caps", "Semicolon", CAPS, 0x273B},
        CodeCase{"ctrl_c", "KeyC", CTRL, 0x2E03}, CodeCase{"alt_x", "KeyX", ALT, 0x2D00},
        CodeCase{"space", "Space", NONE, 0x3920}, CodeCase{"tab", "Tab", NONE, 0x0F09},
        CodeCase{"f1", "F1", NONE, 0x3B00}, CodeCase{"f12", "F12", NONE, 0x8600},
        CodeCase{"intl_backslash", "IntlBackslash", NONE, 0x2B5C},
        CodeCase{"ctrl_right", "ArrowRight", CTRL, 0x7400},
        CodeCase{"alt_up", "ArrowUp", ALT, 0x9800},
        CodeCase{"shift_left_stays_left", "ArrowLeft", SHIFT, 0x4B00},
        CodeCase{"ctrl_keypad_left", "Numpad4", CTRL, 0x7300},
        CodeCase{"alt_keypad_down", "Numpad2", ALT, 0},
        CodeCase{"shift_alone", "ShiftLeft", SHIFT, 0}, CodeCase{"num_lock", "NumLock", NONE, 0},
        CodeCase{"no_pc_key", "MediaPlayPause", NONE, 0}, CodeCase{"unnamed", "", NONE, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
