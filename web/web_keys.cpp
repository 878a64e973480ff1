/*
 * Looks up a browser key's place name in a constant table and hands the PC key found there, with
 * the caller's shift state, to pc::key_word, which works out the result. The search goes by name
 * alone; shift state matters only after a row has matched. Nothing is remembered between calls.
 */
#include "web_keys.h"

#include "console/keys.h"

namespace web {

namespace {

using namespace console::scan;

// Each key by its physical place: the PC key in that place.
struct CodeKey {
    // Compared whole and case-sensitively, so "keya" would not find "KeyA". It views a string
    // literal, which lives as long as the program.
    std::string_view code;
    // Rows that give only a scan code leave the block at its default. "Enter" and "NumpadEnter"
    // both carry ENTER and differ in the block alone.
    pc::PhysicalKey key;
};

// Names must stay unique, since a second row with the same name would never be reached. Keys may
// repeat: "Backslash" and "IntlBackslash" both give BACKSLASH.
constexpr CodeKey KEYS[] = {
    {"Escape", {ESC}},
    {"Digit1", {DIGIT_1}},
    {"Digit2", {DIGIT_2}},
    {"Digit3", {DIGIT_3}},
    {"Digit4", {DIGIT_4}},
    {"Digit5", {DIGIT_5}},
    {"Digit6", {DIGIT_6}},
    {"Digit7", {DIGIT_7}},
    {"Digit8", {DIGIT_8}},
    {"Digit9", {DIGIT_9}},
    {"Digit0", {DIGIT_0}},
    {"Minus", {MINUS}},
    {"Equal", {EQUALS}},
    {"Backspace", {BACKSPACE}},
    {"Tab", {TAB}},
    {"KeyQ", {Q}},
    {"KeyW", {W}},
    {"KeyE", {E}},
    {"KeyR", {R}},
    {"KeyT", {T}},
    {"KeyY", {Y}},
    {"KeyU", {U}},
    {"KeyI", {I}},
    {"KeyO", {O}},
    {"KeyP", {P}},
    {"BracketLeft", {LEFT_BRACKET}},
    {"Enter", {ENTER}},
    {"KeyA", {A}},
    {"KeyS", {S}},
    {"KeyD", {D}},
    {"KeyF", {F}},
    {"KeyG", {G}},
    {"KeyH", {H}},
    {"KeyJ", {J}},
    {"KeyK", {K}},
    {"KeyL", {L}},
    {"Semicolon", {SEMICOLON}},
    {"Quote", {APOSTROPHE}},
    {"Backquote", {GRAVE}},
    {"Backslash", {BACKSLASH}},
    {"IntlBackslash", {BACKSLASH}},
    {"KeyZ", {Z}},
    {"KeyX", {X}},
    {"KeyC", {C}},
    {"KeyV", {V}},
    {"KeyB", {B}},
    {"KeyN", {N}},
    {"KeyM", {M}},
    {"Comma", {COMMA}},
    {"Period", {PERIOD}},
    {"Slash", {SLASH}},
    {"Space", {SPACE}},
    {"F1", {F1}},
    {"F2", {F2}},
    {"F3", {F3}},
    {"F4", {F4}},
    {"F5", {F5}},
    {"F6", {F6}},
    {"F7", {F7}},
    {"F8", {F8}},
    {"F9", {F9}},
    {"F10", {F10}},
    {"F11", {F11}},
    {"F12", {F12}},
    // The grey block beside the keypad gives the keypad's scan codes.
    {"Home", {HOME}},
    {"ArrowUp", {UP}},
    {"PageUp", {PGUP}},
    {"ArrowLeft", {LEFT}},
    {"ArrowRight", {RIGHT}},
    {"End", {END}},
    {"ArrowDown", {DOWN}},
    {"PageDown", {PGDN}},
    {"Insert", {INS}},
    {"Delete", {DEL}},
    // The keypad.
    {"Numpad7", {HOME, pc::KeyBlock::KeypadDigit}},
    {"Numpad8", {UP, pc::KeyBlock::KeypadDigit}},
    {"Numpad9", {PGUP, pc::KeyBlock::KeypadDigit}},
    {"Numpad4", {LEFT, pc::KeyBlock::KeypadDigit}},
    {"Numpad5", {CENTER, pc::KeyBlock::KeypadDigit}},
    {"Numpad6", {RIGHT, pc::KeyBlock::KeypadDigit}},
    {"Numpad1", {END, pc::KeyBlock::KeypadDigit}},
    {"Numpad2", {DOWN, pc::KeyBlock::KeypadDigit}},
    {"Numpad3", {PGDN, pc::KeyBlock::KeypadDigit}},
    {"Numpad0", {INS, pc::KeyBlock::KeypadDigit}},
    {"NumpadDecimal", {DEL, pc::KeyBlock::KeypadDigit}},
    {"NumpadMultiply", {KEYPAD_STAR, pc::KeyBlock::KeypadOperator}},
    {"NumpadEnter", {ENTER, pc::KeyBlock::KeypadOperator}},
    {"NumpadDivide", {SLASH, pc::KeyBlock::KeypadOperator}},
    {"NumpadSubtract", {KEYPAD_MINUS, pc::KeyBlock::KeypadOperator}},
    {"NumpadAdd", {KEYPAD_PLUS, pc::KeyBlock::KeypadOperator}},
};

}  // namespace

// "Numpad7" with some state becomes pc::key_word({HOME, KeypadDigit}, state), while "Home" passes
// HOME with the default block.
uint16_t key_word_for(std::string_view code, const pc::ShiftState& state) {
    for (const CodeKey& k : KEYS)
        if (k.code == code) return pc::key_word(k.key, state);
    // A name with no row, such as "ShiftLeft", ends here without `state` being looked at.
    return 0;
}

}  // namespace web
