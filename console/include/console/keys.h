#pragma once
// PC keys as the keyboard service delivers them: a character code and a
// scan code of set 1. A key without a character (arrows, function keys)
// has character code 0; getch() then yields 0 followed by the scan code.
#include <cstdint>

namespace console {

struct PcKey {
    uint8_t ch = 0;    // character code (CP437), 0 for an extended key
    uint8_t scan = 0;  // scan code of set 1; 0 when not known
    friend bool operator==(const PcKey&, const PcKey&) = default;
};

namespace key {
inline constexpr uint8_t ENTER = 13;
inline constexpr uint8_t ESC = 27;
inline constexpr uint8_t BACKSPACE = 8;
inline constexpr uint8_t TAB = 9;
}  // namespace key

// The PC's key codes, by the PC's names: the scan codes of set 1 that the
// keys send (the keypad's digits share theirs with the grey block's arrows
// and editing keys), then the extended codes the keyboard service gives for
// combinations that have a code of their own. Every decoder and host takes
// its codes from here.
namespace scan {
inline constexpr uint8_t ESC = 1;
inline constexpr uint8_t DIGIT_1 = 2;
inline constexpr uint8_t DIGIT_2 = 3;
inline constexpr uint8_t DIGIT_3 = 4;
inline constexpr uint8_t DIGIT_4 = 5;
inline constexpr uint8_t DIGIT_5 = 6;
inline constexpr uint8_t DIGIT_6 = 7;
inline constexpr uint8_t DIGIT_7 = 8;
inline constexpr uint8_t DIGIT_8 = 9;
inline constexpr uint8_t DIGIT_9 = 10;
inline constexpr uint8_t DIGIT_0 = 11;
inline constexpr uint8_t MINUS = 12;
inline constexpr uint8_t EQUALS = 13;
inline constexpr uint8_t BACKSPACE = 14;
inline constexpr uint8_t TAB = 15;
inline constexpr uint8_t Q = 16;
inline constexpr uint8_t W = 17;
inline constexpr uint8_t E = 18;
inline constexpr uint8_t R = 19;
inline constexpr uint8_t T = 20;
inline constexpr uint8_t Y = 21;
inline constexpr uint8_t U = 22;
inline constexpr uint8_t I = 23;
inline constexpr uint8_t O = 24;
inline constexpr uint8_t P = 25;
inline constexpr uint8_t LEFT_BRACKET = 26;
inline constexpr uint8_t RIGHT_BRACKET = 27;
inline constexpr uint8_t ENTER = 28;
inline constexpr uint8_t CTRL = 29;
inline constexpr uint8_t A = 30;
inline constexpr uint8_t S = 31;
inline constexpr uint8_t D = 32;
inline constexpr uint8_t F = 33;
inline constexpr uint8_t G = 34;
inline constexpr uint8_t H = 35;
inline constexpr uint8_t J = 36;
inline constexpr uint8_t K = 37;
inline constexpr uint8_t L = 38;
inline constexpr uint8_t SEMICOLON = 39;
inline constexpr uint8_t APOSTROPHE = 40;
inline constexpr uint8_t GRAVE = 41;
inline constexpr uint8_t LEFT_SHIFT = 42;
inline constexpr uint8_t BACKSLASH = 43;
inline constexpr uint8_t Z = 44;
inline constexpr uint8_t X = 45;
inline constexpr uint8_t C = 46;
inline constexpr uint8_t V = 47;
inline constexpr uint8_t B = 48;
inline constexpr uint8_t N = 49;
inline constexpr uint8_t M = 50;
inline constexpr uint8_t COMMA = 51;
inline constexpr uint8_t PERIOD = 52;
inline constexpr uint8_t SLASH = 53;  // also the keypad's /
inline constexpr uint8_t RIGHT_SHIFT = 54;
inline constexpr uint8_t KEYPAD_STAR = 55;
inline constexpr uint8_t ALT = 56;
inline constexpr uint8_t SPACE = 57;
inline constexpr uint8_t CAPS_LOCK = 58;
inline constexpr uint8_t F1 = 59;
inline constexpr uint8_t F2 = 60;
inline constexpr uint8_t F3 = 61;
inline constexpr uint8_t F4 = 62;
inline constexpr uint8_t F5 = 63;
inline constexpr uint8_t F6 = 64;
inline constexpr uint8_t F7 = 65;
inline constexpr uint8_t F8 = 66;
inline constexpr uint8_t F9 = 67;
inline constexpr uint8_t F10 = 68;
inline constexpr uint8_t NUM_LOCK = 69;
inline constexpr uint8_t SCROLL_LOCK = 70;
inline constexpr uint8_t HOME = 71;  // keypad 7
inline constexpr uint8_t UP = 72;    // keypad 8
inline constexpr uint8_t PGUP = 73;  // keypad 9
inline constexpr uint8_t KEYPAD_MINUS = 74;
inline constexpr uint8_t LEFT = 75;    // keypad 4
inline constexpr uint8_t CENTER = 76;  // keypad 5, the keypad's middle key
inline constexpr uint8_t RIGHT = 77;   // keypad 6
inline constexpr uint8_t KEYPAD_PLUS = 78;
inline constexpr uint8_t END = 79;   // keypad 1
inline constexpr uint8_t DOWN = 80;  // keypad 2
inline constexpr uint8_t PGDN = 81;  // keypad 3
inline constexpr uint8_t INS = 82;   // keypad 0
inline constexpr uint8_t DEL = 83;   // keypad .

// Extended codes of combinations.
inline constexpr uint8_t CTRL_AT = 3;     // Ctrl+@ (the NUL character)
inline constexpr uint8_t SHIFT_TAB = 15;  // Tab's own code, without a character
inline constexpr uint8_t CTRL_LEFT = 115;
inline constexpr uint8_t CTRL_RIGHT = 116;
inline constexpr uint8_t ALT_1 = 120;  // Alt with 2 to 9 follows in order
inline constexpr uint8_t ALT_0 = 129;
inline constexpr uint8_t F11 = 133;
inline constexpr uint8_t F12 = 134;
inline constexpr uint8_t CTRL_UP = 141;
inline constexpr uint8_t CTRL_DOWN = 145;
inline constexpr uint8_t ALT_UP = 152;
inline constexpr uint8_t ALT_LEFT = 155;
inline constexpr uint8_t ALT_RIGHT = 157;
inline constexpr uint8_t ALT_DOWN = 160;
}  // namespace scan

// The arrows with Ctrl or with Alt have codes of their own; with Shift, or
// with nothing, they are the plain arrows. Up, Down, Right, Left: the order
// of xterm's final bytes A to D.
struct ArrowCodes {
    uint8_t plain;
    uint8_t ctrl;
    uint8_t alt;
};

inline constexpr ArrowCodes ARROWS[] = {
    {scan::UP, scan::CTRL_UP, scan::ALT_UP},
    {scan::DOWN, scan::CTRL_DOWN, scan::ALT_DOWN},
    {scan::RIGHT, scan::CTRL_RIGHT, scan::ALT_RIGHT},
    {scan::LEFT, scan::CTRL_LEFT, scan::ALT_LEFT},
};

// The codes of an arrow by its plain scan code; nothing for any other key.
inline constexpr const ArrowCodes* arrow_codes(uint8_t plain_scan) {
    for (const ArrowCodes& a : ARROWS)
        if (a.plain == plain_scan) return &a;
    return nullptr;
}

// A mouse report in xterm's SGR form (ESC [ < b ; x ; y M, or m for a
// release): at the cell x, y (mode 1006) or the pixel (mode 1016), counted
// from 1 as the terminal sends them.
struct MouseEvent {
    enum class Kind : uint8_t { press, release, motion, wheel };
    Kind kind = Kind::press;
    // 0 left, 1 middle, 2 right, 8 to 11 the extra buttons; -1 for a motion
    // with no button held. A wheel step: 0 up, 1 down, 2 left, 3 right.
    int button = 0;
    int x = 0;
    int y = 0;
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
    friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

inline constexpr PcKey extended(uint8_t scan_code) {
    return PcKey{0, scan_code};
}
inline constexpr PcKey plain(uint8_t ch) {
    return PcKey{ch, 0};
}

// A key that shows as a character: neither an extended key nor a control
// code (Enter, Tab, Esc, Backspace, Ctrl+letters, Delete).
inline constexpr bool is_printable(PcKey k) {
    return k.ch >= 0x20 && k.ch != 0x7F;
}

}  // namespace console
