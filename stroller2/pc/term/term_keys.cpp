#include "stroller2/pc/term/term_keys.h"

#include <array>

#include "stroller2/pc/bios_keyboard.h"

namespace pc::term {

namespace {

// For each character, the word of the first main-block key that types it:
// unshifted first, then with Shift, then with Ctrl (the control codes).
std::array<uint16_t, 256> character_words() {
    std::array<uint16_t, 256> words{};
    constexpr ShiftState STATES[] = {{}, {.shift = true}, {.ctrl = true}};
    for (const ShiftState& state : STATES)
        for (int scan = console::scan::ESC; scan <= console::scan::SPACE; ++scan) {
            const uint16_t word = key_word(PhysicalKey{static_cast<uint8_t>(scan)}, state);
            const uint8_t ch = static_cast<uint8_t>(word & 0xFF);
            if (ch != 0 && words[ch] == 0) words[ch] = word;
        }
    return words;
}

// The keypad's digits that the walk reads, by their place.
struct KeypadDigit {
    uint8_t ch;
    uint8_t scan;
};
constexpr KeypadDigit WALK_DIGITS[] = {{'8', console::scan::UP},
                                       {'4', console::scan::LEFT},
                                       {'6', console::scan::RIGHT},
                                       {'2', console::scan::DOWN},
                                       {'5', console::scan::CENTER}};

}  // namespace

console::PcKey as_keypad(console::PcKey key) {
    if (key.scan != 0) return key;
    for (const KeypadDigit& d : WALK_DIGITS)
        if (key.ch == d.ch) return console::PcKey{d.ch, d.scan};
    return key;
}

uint16_t key_word_for(console::PcKey key) {
    if (key.ch == 0) return key_word(key.scan, 0);
    if (key.scan != 0) return key_word(key.scan, key.ch);
    static const std::array<uint16_t, 256> WORDS = character_words();
    // A character no key types (one of CP437's upper half) comes as a
    // character typed on the keypad with Alt does: without a scan code.
    const uint16_t word = WORDS[key.ch];
    return word != 0 ? word : key_word(0, key.ch);
}

}  // namespace pc::term
