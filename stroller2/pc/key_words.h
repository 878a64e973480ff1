#pragma once
// How the BIOS keyboard service turns a key press into the word it puts in
// the keyboard buffer: the key's scan code of set 1 in the high byte, its
// character in the low byte. Which physical key is which place is each
// host's own table; the rule for the character is the same for all.
#include <cstdint>

namespace pc {

// A key by its place on the PC keyboard: its scan code, and the characters
// it gives unshifted and shifted (0 for a key without a character).
struct KeyPlace {
    uint8_t scan;
    uint8_t ch;
    uint8_t shifted;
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

// Shift picks the shifted character, Caps Lock turns that around for
// letters, Alt leaves no character and Ctrl makes a letter its control code;
// the arrows with Ctrl or Alt are keys of their own.
uint16_t key_word(const KeyPlace& place, const ShiftState& state);

// A digit key of the keypad: the same scan code with NUM LOCK on or off, so
// the walker moves either way; the digit only with NUM LOCK on. With Ctrl its
// arrows are the Ctrl arrows; with Alt it puts nothing in the buffer.
uint16_t keypad_word(uint8_t scan, uint8_t digit, const ShiftState& state);

}  // namespace pc
