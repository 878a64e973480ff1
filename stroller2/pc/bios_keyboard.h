#pragma once
// How the BIOS keyboard service turns a key press into the word it puts in
// the keyboard buffer: the key's scan code of set 1 in the high byte, its
// character in the low byte. The characters and the rule are the same for
// every host; each host only names which of its keys is which place.
#include <cstdint>

namespace pc {

// A key by its place on the PC keyboard: the scan code of set 1 it sends,
// and which block it sits in. The main block's keys (and the grey block's,
// which send the keypad's scan codes without a character) give the
// characters printed on them; the keypad's digits give theirs only with NUM
// LOCK on; the keypad's operators (/ * - + Enter) give the same character
// shifted or not.
enum class KeyBlock : uint8_t { Main, KeypadDigit, KeypadOperator };

struct PhysicalKey {
    uint8_t scan;
    KeyBlock block = KeyBlock::Main;
};

// The shift keys and locks as they stand at the press.
struct ShiftState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool caps_lock = false;
    bool num_lock = false;
};

inline constexpr uint16_t key_word(uint8_t scan, uint8_t ch) {
    return static_cast<uint16_t>(scan << 8 | ch);
}

// The word for a press of the key. Shift picks the shifted character, Caps
// Lock turns that around for letters, Alt leaves no character and Ctrl makes
// a letter its control code; the arrows with Ctrl or Alt are keys of their
// own. A keypad digit has the same scan code with NUM LOCK on or off, so the
// walker moves either way, and its digit only with NUM LOCK on; with Ctrl its
// arrows are the Ctrl arrows, and with Alt it puts nothing in the buffer.
uint16_t key_word(PhysicalKey key, const ShiftState& state);

}  // namespace pc
