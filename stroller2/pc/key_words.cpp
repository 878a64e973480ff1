#include "stroller2/pc/key_words.h"

#include <cstddef>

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

constexpr Chars MAIN_BLOCK[] = {
    {1, 27, 27},     {2, '1', '!'},  {3, '2', '@'},  {4, '3', '#'},   {5, '4', '$'},
    {6, '5', '%'},   {7, '6', '^'},  {8, '7', '&'},  {9, '8', '*'},   {10, '9', '('},
    {11, '0', ')'},  {12, '-', '_'}, {13, '=', '+'}, {14, 8, 8},      {15, 9, 0},
    {16, 'q', 'Q'},  {17, 'w', 'W'}, {18, 'e', 'E'}, {19, 'r', 'R'},  {20, 't', 'T'},
    {21, 'y', 'Y'},  {22, 'u', 'U'}, {23, 'i', 'I'}, {24, 'o', 'O'},  {25, 'p', 'P'},
    {26, '[', '{'},  {27, ']', '}'}, {28, 13, 13},   {30, 'a', 'A'},  {31, 's', 'S'},
    {32, 'd', 'D'},  {33, 'f', 'F'}, {34, 'g', 'G'}, {35, 'h', 'H'},  {36, 'j', 'J'},
    {37, 'k', 'K'},  {38, 'l', 'L'}, {39, ';', ':'}, {40, '\'', '"'}, {41, '`', '~'},
    {43, '\\', '|'}, {44, 'z', 'Z'}, {45, 'x', 'X'}, {46, 'c', 'C'},  {47, 'v', 'V'},
    {48, 'b', 'B'},  {49, 'n', 'N'}, {50, 'm', 'M'}, {51, ',', '<'},  {52, '.', '>'},
    {53, '/', '?'},  {57, ' ', ' '},
};

// The keypad's digits and operators by scan code.
constexpr Chars KEYPAD[] = {
    {71, '7', 0},   {72, '8', 0},   {73, '9', 0},   {75, '4', 0},   {76, '5', 0}, {77, '6', 0},
    {79, '1', 0},   {80, '2', 0},   {81, '3', 0},   {82, '0', 0},   {83, '.', 0}, {28, 13, 13},
    {53, '/', '/'}, {55, '*', '*'}, {74, '-', '-'}, {78, '+', '+'},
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

uint16_t character_key_word(const Chars& place, const ShiftState& state) {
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
