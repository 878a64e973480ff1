#include "stroller2/pc/key_words.h"

namespace pc {

namespace {

bool is_letter(uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// The arrows with Ctrl or Alt have scan codes of their own, which the walk
// does not take for arrows; with Shift they stay the arrows. Alt goes before
// Ctrl, as in the BIOS.
struct ArrowScans {
    uint8_t scan;
    uint8_t ctrl;
    uint8_t alt;
};

constexpr ArrowScans ARROWS[] = {{72, 141, 152}, {80, 145, 160}, {75, 115, 155}, {77, 116, 157}};

const ArrowScans* arrow(uint8_t scan) {
    for (const ArrowScans& a : ARROWS)
        if (a.scan == scan) return &a;
    return nullptr;
}

}  // namespace

uint16_t key_word(const KeyPlace& place, const ShiftState& state) {
    if (state.alt || state.ctrl)
        if (const ArrowScans* a = arrow(place.scan))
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
        if (const ArrowScans* a = arrow(scan)) return key_word(a->ctrl, 0);
    return key_word(scan, state.num_lock ? digit : 0);
}

}  // namespace pc
