#include "stroller2/pc/key_words.h"

namespace pc {

namespace {

bool is_letter(uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

}  // namespace

uint16_t key_word(const KeyPlace& place, const ShiftState& state) {
    bool shift = state.shift;
    if (is_letter(place.ch) && state.caps_lock) shift = !shift;
    uint8_t ch = shift ? place.shifted : place.ch;
    if (state.alt && ch != 0) ch = 0;  // Alt combinations have no character
    if (state.ctrl && is_letter(ch)) ch = static_cast<uint8_t>(ch & 0x1F);
    return key_word(place.scan, ch);
}

uint16_t keypad_word(uint8_t scan, uint8_t digit, const ShiftState& state) {
    return key_word(scan, state.num_lock ? digit : 0);
}

}  // namespace pc
