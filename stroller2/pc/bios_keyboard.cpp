#include "stroller2/pc/bios_keyboard.h"

#include <cstddef>

#include "console/keys.h"

namespace pc {

namespace {

// The characters of the main block's keys by scan code, unshifted and
// shifted; a scan code missing here gives no character (the function keys,
// the grey block).
struct Chars {
    uint8_t scan;
    uint8_t ch;
    uint8_t shifted;
};

using namespace console::scan;

constexpr Chars MAIN_BLOCK[] = {
    {ESC, 27, 27},
    {DIGIT_1, '1', '!'},
    {DIGIT_2, '2', '@'},
    {DIGIT_3, '3', '#'},
    {DIGIT_4, '4', '$'},
    {DIGIT_5, '5', '%'},
    {DIGIT_6, '6', '^'},
    {DIGIT_7, '7', '&'},
    {DIGIT_8, '8', '*'},
    {DIGIT_9, '9', '('},
    {DIGIT_0, '0', ')'},
    {MINUS, '-', '_'},
    {EQUALS, '=', '+'},
    {BACKSPACE, 8, 8},
    {TAB, 9, 0},
    {Q, 'q', 'Q'},
    {W, 'w', 'W'},
    {E, 'e', 'E'},
    {R, 'r', 'R'},
    {T, 't', 'T'},
    {Y, 'y', 'Y'},
    {U, 'u', 'U'},
    {I, 'i', 'I'},
    {O, 'o', 'O'},
    {P, 'p', 'P'},
    {LEFT_BRACKET, '[', '{'},
    {RIGHT_BRACKET, ']', '}'},
    {ENTER, 13, 13},
    {A, 'a', 'A'},
    {S, 's', 'S'},
    {D, 'd', 'D'},
    {F, 'f', 'F'},
    {G, 'g', 'G'},
    {H, 'h', 'H'},
    {J, 'j', 'J'},
    {K, 'k', 'K'},
    {L, 'l', 'L'},
    {SEMICOLON, ';', ':'},
    {APOSTROPHE, '\'', '"'},
    {GRAVE, '`', '~'},
    {BACKSLASH, '\\', '|'},
    {Z, 'z', 'Z'},
    {X, 'x', 'X'},
    {C, 'c', 'C'},
    {V, 'v', 'V'},
    {B, 'b', 'B'},
    {N, 'n', 'N'},
    {M, 'm', 'M'},
    {COMMA, ',', '<'},
    {PERIOD, '.', '>'},
    {SLASH, '/', '?'},
    {SPACE, ' ', ' '},
};

// The keypad's digits and operators by scan code.
constexpr Chars KEYPAD[] = {
    {HOME, '7', 0},
    {UP, '8', 0},
    {PGUP, '9', 0},
    {LEFT, '4', 0},
    {CENTER, '5', 0},
    {RIGHT, '6', 0},
    {END, '1', 0},
    {DOWN, '2', 0},
    {PGDN, '3', 0},
    {INS, '0', 0},
    {DEL, '.', 0},
    {ENTER, 13, 13},
    {SLASH, '/', '/'},
    {KEYPAD_STAR, '*', '*'},
    {KEYPAD_MINUS, '-', '-'},
    {KEYPAD_PLUS, '+', '+'},
};

template <std::size_t N>
Chars chars_of(const Chars (&table)[N], uint8_t scan) {
    for (const Chars& c : table)
        if (c.scan == scan) return c;
    return {scan, 0, 0};
}

bool is_letter(uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// The arrows with Ctrl or Alt have scan codes of their own, which the walk
// does not take for arrows; with Shift they stay the arrows. Alt goes before
// Ctrl, as in the BIOS.
using console::arrow_codes;
using console::ArrowCodes;

uint16_t character_key_word(const Chars& place, const ShiftState& state) {
    if (state.alt || state.ctrl)
        if (const ArrowCodes* a = arrow_codes(place.scan))
            return key_word(state.alt ? a->alt : a->ctrl, 0);
    bool shift = state.shift;
    if (is_letter(place.ch) && state.caps_lock) shift = !shift;
    uint8_t ch = shift ? place.shifted : place.ch;
    if (state.alt && ch != 0) ch = 0;  // Alt combinations have no character
    if (state.ctrl && is_letter(ch)) ch = static_cast<uint8_t>(ch & 0x1F);
    return key_word(place.scan, ch);
}

uint16_t keypad_word(uint8_t scan, uint8_t digit, const ShiftState& state) {
    // Alt with the keypad enters a character by its number: the buffer gets
    // it, with scan code 0, only when Alt is let go, and the demo reads that
    // as no key.
    if (state.alt) return 0;
    if (state.ctrl)
        if (const ArrowCodes* a = arrow_codes(scan)) return key_word(a->ctrl, 0);
    return key_word(scan, state.num_lock ? digit : 0);
}

}  // namespace

uint16_t key_word(PhysicalKey key, const ShiftState& state) {
    switch (key.block) {
        case KeyBlock::KeypadDigit:
            return keypad_word(key.scan, chars_of(KEYPAD, key.scan).ch, state);
        case KeyBlock::KeypadOperator:
            return character_key_word(chars_of(KEYPAD, key.scan), state);
        case KeyBlock::Main:
            break;
    }
    return character_key_word(chars_of(MAIN_BLOCK, key.scan), state);
}

}  // namespace pc
