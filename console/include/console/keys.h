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

// Scan codes of the extended keys.
namespace scan {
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
inline constexpr uint8_t HOME = 71;
inline constexpr uint8_t UP = 72;
inline constexpr uint8_t PGUP = 73;
inline constexpr uint8_t LEFT = 75;
inline constexpr uint8_t CENTER = 76;  // the keypad's middle key
inline constexpr uint8_t RIGHT = 77;
inline constexpr uint8_t END = 79;
inline constexpr uint8_t DOWN = 80;
inline constexpr uint8_t PGDN = 81;
inline constexpr uint8_t INS = 82;
inline constexpr uint8_t DEL = 83;
inline constexpr uint8_t CTRL_LEFT = 115;
inline constexpr uint8_t CTRL_RIGHT = 116;
inline constexpr uint8_t F11 = 133;
inline constexpr uint8_t F12 = 134;
inline constexpr uint8_t CTRL_UP = 141;
inline constexpr uint8_t CTRL_DOWN = 145;
inline constexpr uint8_t ALT_UP = 152;
inline constexpr uint8_t ALT_LEFT = 155;
inline constexpr uint8_t ALT_RIGHT = 157;
inline constexpr uint8_t ALT_DOWN = 160;
}  // namespace scan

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
