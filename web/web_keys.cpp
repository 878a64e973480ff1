#include "web_keys.h"

namespace web {

namespace {

struct CodePlace {
    std::string_view code;
    pc::KeyPlace place;
};

constexpr CodePlace KEY_PLACES[] = {
    {"Escape", {1, 27, 27}},
    {"Digit1", {2, '1', '!'}},
    {"Digit2", {3, '2', '@'}},
    {"Digit3", {4, '3', '#'}},
    {"Digit4", {5, '4', '$'}},
    {"Digit5", {6, '5', '%'}},
    {"Digit6", {7, '6', '^'}},
    {"Digit7", {8, '7', '&'}},
    {"Digit8", {9, '8', '*'}},
    {"Digit9", {10, '9', '('}},
    {"Digit0", {11, '0', ')'}},
    {"Minus", {12, '-', '_'}},
    {"Equal", {13, '=', '+'}},
    {"Backspace", {14, 8, 8}},
    {"Tab", {15, 9, 0}},
    {"KeyQ", {16, 'q', 'Q'}},
    {"KeyW", {17, 'w', 'W'}},
    {"KeyE", {18, 'e', 'E'}},
    {"KeyR", {19, 'r', 'R'}},
    {"KeyT", {20, 't', 'T'}},
    {"KeyY", {21, 'y', 'Y'}},
    {"KeyU", {22, 'u', 'U'}},
    {"KeyI", {23, 'i', 'I'}},
    {"KeyO", {24, 'o', 'O'}},
    {"KeyP", {25, 'p', 'P'}},
    {"BracketLeft", {26, '[', '{'}},
    {"BracketRight", {27, ']', '}'}},
    {"Enter", {28, 13, 13}},
    {"KeyA", {30, 'a', 'A'}},
    {"KeyS", {31, 's', 'S'}},
    {"KeyD", {32, 'd', 'D'}},
    {"KeyF", {33, 'f', 'F'}},
    {"KeyG", {34, 'g', 'G'}},
    {"KeyH", {35, 'h', 'H'}},
    {"KeyJ", {36, 'j', 'J'}},
    {"KeyK", {37, 'k', 'K'}},
    {"KeyL", {38, 'l', 'L'}},
    {"Semicolon", {39, ';', ':'}},
    {"Quote", {40, '\'', '"'}},
    {"Backquote", {41, '`', '~'}},
    {"Backslash", {43, '\\', '|'}},
    {"IntlBackslash", {43, '\\', '|'}},
    {"KeyZ", {44, 'z', 'Z'}},
    {"KeyX", {45, 'x', 'X'}},
    {"KeyC", {46, 'c', 'C'}},
    {"KeyV", {47, 'v', 'V'}},
    {"KeyB", {48, 'b', 'B'}},
    {"KeyN", {49, 'n', 'N'}},
    {"KeyM", {50, 'm', 'M'}},
    {"Comma", {51, ',', '<'}},
    {"Period", {52, '.', '>'}},
    {"Slash", {53, '/', '?'}},
    {"NumpadMultiply", {55, '*', '*'}},
    {"Space", {57, ' ', ' '}},
    {"F1", {59, 0, 0}},
    {"F2", {60, 0, 0}},
    {"F3", {61, 0, 0}},
    {"F4", {62, 0, 0}},
    {"F5", {63, 0, 0}},
    {"F6", {64, 0, 0}},
    {"F7", {65, 0, 0}},
    {"F8", {66, 0, 0}},
    {"F9", {67, 0, 0}},
    {"F10", {68, 0, 0}},
    {"F11", {133, 0, 0}},
    {"F12", {134, 0, 0}},
    // The grey block beside the keypad gives the keypad's scan codes.
    {"Home", {71, 0, 0}},
    {"ArrowUp", {72, 0, 0}},
    {"PageUp", {73, 0, 0}},
    {"ArrowLeft", {75, 0, 0}},
    {"ArrowRight", {77, 0, 0}},
    {"End", {79, 0, 0}},
    {"ArrowDown", {80, 0, 0}},
    {"PageDown", {81, 0, 0}},
    {"Insert", {82, 0, 0}},
    {"Delete", {83, 0, 0}},
    {"NumpadEnter", {28, 13, 13}},
    {"NumpadDivide", {53, '/', '/'}},
    {"NumpadSubtract", {74, '-', '-'}},
    {"NumpadAdd", {78, '+', '+'}},
};

struct CodeKeypad {
    std::string_view code;
    uint8_t scan;
    uint8_t digit;
};

constexpr CodeKeypad KEYPAD_PLACES[] = {
    {"Numpad7", 71, '7'}, {"Numpad8", 72, '8'}, {"Numpad9", 73, '9'},       {"Numpad4", 75, '4'},
    {"Numpad5", 76, '5'}, {"Numpad6", 77, '6'}, {"Numpad1", 79, '1'},       {"Numpad2", 80, '2'},
    {"Numpad3", 81, '3'}, {"Numpad0", 82, '0'}, {"NumpadDecimal", 83, '.'},
};

}  // namespace

uint16_t key_word_for(std::string_view code, const pc::ShiftState& state) {
    for (const CodeKeypad& k : KEYPAD_PLACES)
        if (k.code == code) return pc::keypad_word(k.scan, k.digit, state);
    for (const CodePlace& k : KEY_PLACES)
        if (k.code == code) return pc::key_word(k.place, state);
    return 0;
}

}  // namespace web
