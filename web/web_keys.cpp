#include "web_keys.h"

namespace web {

namespace {

// Each key by its physical place: the PC key in that place.
struct CodeKey {
    std::string_view code;
    pc::PhysicalKey key;
};

constexpr CodeKey KEYS[] = {
    {"Escape", {1}},
    {"Digit1", {2}},
    {"Digit2", {3}},
    {"Digit3", {4}},
    {"Digit4", {5}},
    {"Digit5", {6}},
    {"Digit6", {7}},
    {"Digit7", {8}},
    {"Digit8", {9}},
    {"Digit9", {10}},
    {"Digit0", {11}},
    {"Minus", {12}},
    {"Equal", {13}},
    {"Backspace", {14}},
    {"Tab", {15}},
    {"KeyQ", {16}},
    {"KeyW", {17}},
    {"KeyE", {18}},
    {"KeyR", {19}},
    {"KeyT", {20}},
    {"KeyY", {21}},
    {"KeyU", {22}},
    {"KeyI", {23}},
    {"KeyO", {24}},
    {"KeyP", {25}},
    {"BracketLeft", {26}},
    {"Enter", {28}},
    {"KeyA", {30}},
    {"KeyS", {31}},
    {"KeyD", {32}},
    {"KeyF", {33}},
    {"KeyG", {34}},
    {"KeyH", {35}},
    {"KeyJ", {36}},
    {"KeyK", {37}},
    {"KeyL", {38}},
    {"Semicolon", {39}},
    {"Quote", {40}},
    {"Backquote", {41}},
    {"Backslash", {43}},
    {"IntlBackslash", {43}},
    {"KeyZ", {44}},
    {"KeyX", {45}},
    {"KeyC", {46}},
    {"KeyV", {47}},
    {"KeyB", {48}},
    {"KeyN", {49}},
    {"KeyM", {50}},
    {"Comma", {51}},
    {"Period", {52}},
    {"Slash", {53}},
    {"Space", {57}},
    {"F1", {59}},
    {"F2", {60}},
    {"F3", {61}},
    {"F4", {62}},
    {"F5", {63}},
    {"F6", {64}},
    {"F7", {65}},
    {"F8", {66}},
    {"F9", {67}},
    {"F10", {68}},
    {"F11", {133}},
    {"F12", {134}},
    // The grey block beside the keypad gives the keypad's scan codes.
    {"Home", {71}},
    {"ArrowUp", {72}},
    {"PageUp", {73}},
    {"ArrowLeft", {75}},
    {"ArrowRight", {77}},
    {"End", {79}},
    {"ArrowDown", {80}},
    {"PageDown", {81}},
    {"Insert", {82}},
    {"Delete", {83}},
    // The keypad.
    {"Numpad7", {71, pc::KeyBlock::KeypadDigit}},
    {"Numpad8", {72, pc::KeyBlock::KeypadDigit}},
    {"Numpad9", {73, pc::KeyBlock::KeypadDigit}},
    {"Numpad4", {75, pc::KeyBlock::KeypadDigit}},
    {"Numpad5", {76, pc::KeyBlock::KeypadDigit}},
    {"Numpad6", {77, pc::KeyBlock::KeypadDigit}},
    {"Numpad1", {79, pc::KeyBlock::KeypadDigit}},
    {"Numpad2", {80, pc::KeyBlock::KeypadDigit}},
    {"Numpad3", {81, pc::KeyBlock::KeypadDigit}},
    {"Numpad0", {82, pc::KeyBlock::KeypadDigit}},
    {"NumpadDecimal", {83, pc::KeyBlock::KeypadDigit}},
    {"NumpadMultiply", {55, pc::KeyBlock::KeypadOperator}},
    {"NumpadEnter", {28, pc::KeyBlock::KeypadOperator}},
    {"NumpadDivide", {53, pc::KeyBlock::KeypadOperator}},
    {"NumpadSubtract", {74, pc::KeyBlock::KeypadOperator}},
    {"NumpadAdd", {78, pc::KeyBlock::KeypadOperator}},
};

}  // namespace

uint16_t key_word_for(std::string_view code, const pc::ShiftState& state) {
    for (const CodeKey& k : KEYS)
        if (k.code == code) return pc::key_word(k.key, state);
    return 0;
}

}  // namespace web
