#include "stroller2/pc/sdl/sdl_input.h"

#include <cstdint>

#include "console/keys.h"
#include "stroller2/pc/bios_keyboard.h"
#include "stroller2/pc/sdl/video_drivers.h"

namespace pc::sdl_input {

namespace {

using namespace console::scan;

// Each key by its physical place: the PC key in that place.
struct SdlKey {
    SDL_Scancode where;
    PhysicalKey key;
};

// Searched from the top by key_word_for. Keypad Enter and slash carry the same codes as the main
// keys and are told apart by their block. A place not listed here, such as a shift key, yields no
// key word.
constexpr SdlKey KEYS[] = {
    {SDL_SCANCODE_ESCAPE, {ESC}},
    {SDL_SCANCODE_1, {DIGIT_1}},
    {SDL_SCANCODE_2, {DIGIT_2}},
    {SDL_SCANCODE_3, {DIGIT_3}},
    {SDL_SCANCODE_4, {DIGIT_4}},
    {SDL_SCANCODE_5, {DIGIT_5}},
    {SDL_SCANCODE_6, {DIGIT_6}},
    {SDL_SCANCODE_7, {DIGIT_7}},
    {SDL_SCANCODE_8, {DIGIT_8}},
    {SDL_SCANCODE_9, {DIGIT_9}},
    {SDL_SCANCODE_0, {DIGIT_0}},
    {SDL_SCANCODE_MINUS, {MINUS}},
    {SDL_SCANCODE_EQUALS, {EQUALS}},
    {SDL_SCANCODE_BACKSPACE, {BACKSPACE}},
    {SDL_SCANCODE_TAB, {TAB}},
    {SDL_SCANCODE_Q, {Q}},
    {SDL_SCANCODE_W, {W}},
    {SDL_SCANCODE_E, {E}},
    {SDL_SCANCODE_R, {R}},
    {SDL_SCANCODE_T, {T}},
    {SDL_SCANCODE_Y, {Y}},
    {SDL_SCANCODE_U, {U}},
    {SDL_SCANCODE_I, {I}},
    {SDL_SCANCODE_O, {O}},
    {SDL_SCANCODE_P, {P}},
    {SDL_SCANCODE_LEFTBRACKET, {LEFT_BRACKET}},
    {SDL_SCANCODE_RIGHTBRACKET, {RIGHT_BRACKET}},
    {SDL_SCANCODE_RETURN, {ENTER}},
    {SDL_SCANCODE_A, {A}},
    {SDL_SCANCODE_S, {S}},
    {SDL_SCANCODE_D, {D}},
    {SDL_SCANCODE_F, {F}},
    {SDL_SCANCODE_G, {G}},
    {SDL_SCANCODE_H, {H}},
    {SDL_SCANCODE_J, {J}},
    {SDL_SCANCODE_K, {K}},
    {SDL_SCANCODE_L, {L}},
    {SDL_SCANCODE_SEMICOLON, {SEMICOLON}},
    {SDL_SCANCODE_APOSTROPHE, {APOSTROPHE}},
    {SDL_SCANCODE_GRAVE, {GRAVE}},
    {SDL_SCANCODE_BACKSLASH, {BACKSLASH}},
    {SDL_SCANCODE_NONUSBACKSLASH, {BACKSLASH}},
    {SDL_SCANCODE_Z, {Z}},
    {SDL_SCANCODE_X, {X}},
    {SDL_SCANCODE_C, {C}},
    {SDL_SCANCODE_V, {V}},
    {SDL_SCANCODE_B, {B}},
    {SDL_SCANCODE_N, {N}},
    {SDL_SCANCODE_M, {M}},
    {SDL_SCANCODE_COMMA, {COMMA}},
    {SDL_SCANCODE_PERIOD, {PERIOD}},
    {SDL_SCANCODE_SLASH, {SLASH}},
    {SDL_SCANCODE_SPACE, {SPACE}},
    {SDL_SCANCODE_F1, {F1}},
    {SDL_SCANCODE_F2, {F2}},
    {SDL_SCANCODE_F3, {F3}},
    {SDL_SCANCODE_F4, {F4}},
    {SDL_SCANCODE_F5, {F5}},
    {SDL_SCANCODE_F6, {F6}},
    {SDL_SCANCODE_F7, {F7}},
    {SDL_SCANCODE_F8, {F8}},
    {SDL_SCANCODE_F9, {F9}},
    {SDL_SCANCODE_F10, {F10}},
    {SDL_SCANCODE_F11, {F11}},
    {SDL_SCANCODE_F12, {F12}},
    // The grey block beside the keypad gives the keypad's scan codes.
    {SDL_SCANCODE_HOME, {HOME}},
    {SDL_SCANCODE_UP, {UP}},
    {SDL_SCANCODE_PAGEUP, {PGUP}},
    {SDL_SCANCODE_LEFT, {LEFT}},
    {SDL_SCANCODE_RIGHT, {RIGHT}},
    {SDL_SCANCODE_END, {END}},
    {SDL_SCANCODE_DOWN, {DOWN}},
    {SDL_SCANCODE_PAGEDOWN, {PGDN}},
    {SDL_SCANCODE_INSERT, {INS}},
    {SDL_SCANCODE_DELETE, {DEL}},
    // The keypad.
    {SDL_SCANCODE_KP_7, {HOME, KeyBlock::KeypadDigit}},
    {SDL_SCANCODE_KP_8, {UP, KeyBlock::KeypadDigit}},
    {SDL_SCANCODE_KP_9, {PGUP, KeyBlock::KeypadDigit}},
    {SDL_SCANCODE_KP_4, {LEFT, KeyBlock::KeypadDigit}},
    {SDL_SCANCODE_KP_5, {CENTER, KeyBlock::KeypadDigit}},
    {SDL_SCANCODE_KP_6, {RIGHT, KeyBlock::KeypadDigit}},
    {SDL_SCANCODE_KP_1, {END, KeyBlock::KeypadDigit}},
    {SDL_SCANCODE_KP_2, {DOWN, KeyBlock::KeypadDigit}},
    {SDL_SCANCODE_KP_3, {PGDN, KeyBlock::KeypadDigit}},
    {SDL_SCANCODE_KP_0, {INS, KeyBlock::KeypadDigit}},
    {SDL_SCANCODE_KP_PERIOD, {DEL, KeyBlock::KeypadDigit}},
    {SDL_SCANCODE_KP_MULTIPLY, {KEYPAD_STAR, KeyBlock::KeypadOperator}},
    {SDL_SCANCODE_KP_ENTER, {ENTER, KeyBlock::KeypadOperator}},
    {SDL_SCANCODE_KP_DIVIDE, {SLASH, KeyBlock::KeypadOperator}},
    {SDL_SCANCODE_KP_MINUS, {KEYPAD_MINUS, KeyBlock::KeypadOperator}},
    {SDL_SCANCODE_KP_PLUS, {KEYPAD_PLUS, KeyBlock::KeypadOperator}},
};

// The key word for a key press, or 0 for keys that put nothing in the
// buffer (the shift keys and the locks).
uint16_t key_word_for(SDL_Scancode where, uint16_t mod) {
    // The modifiers come from the event itself, so a press taken late from the queue keeps the
    // shift state it was made with. The shift, ctrl and alt masks each cover the left and the
    // right key.
    const ShiftState state{.shift = (mod & KMOD_SHIFT) != 0,
                           .ctrl = (mod & KMOD_CTRL) != 0,
                           .alt = (mod & KMOD_ALT) != 0,
                           .caps_lock = (mod & KMOD_CAPS) != 0,
                           .num_lock = (mod & KMOD_NUM) != 0};
    for (const SdlKey& k : KEYS)
        if (k.where == where) return key_word(k.key, state);
    return 0;
}

// The driver's button for an SDL button; false for the others.
bool driver_button(uint8_t sdl_button, Mouse::Button& which) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            which = Mouse::Button::Left;
            return true;
        case SDL_BUTTON_RIGHT:
            which = Mouse::Button::Right;
            return true;
        case SDL_BUTTON_MIDDLE:
            which = Mouse::Button::Middle;
            return true;
        // The extra buttons leave `which` as it was, so the caller must test the result before
        // using it.
        default:
            return false;
    }
}

// The driver's pointer is never drawn: while it is hidden the desktop's
// pointer is hidden over the window too. The window holds the pointer once
// the program steers with the mouse, so that motion goes on at its edges.
void sync_capture(Devices& d, const Machine& m) {
    const Mouse& mouse = m.mouse;
    const bool hide = mouse.installed && !mouse.pointer_shown;
    if (hide != d.cursor_hidden) {
        SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
        d.cursor_hidden = hide;
    }
    const bool want = hide && mouse.read_by_program;
    if (want != d.captured) set_mouse_captured(d, want);
}

// A pointer exists when there is a window system to show one; SDL's
// stand-in drivers draw nowhere and have none.
bool has_window_system() {
    // Video must be running before open_devices is called, or the machine is told it has no mouse.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetNumVideoDisplays() <= 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    return !is_stand_in_video_driver(driver);
}

}  // namespace

void open_devices(Devices& d, Machine& m) {
    m.mouse.installed = has_window_system();
    d.stick.open();
    update_game_port(d, m);
}

void set_mouse_captured(Devices& d, bool captured) {
    if (SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) == 0 || !captured)
        d.captured = captured;
}

bool handle_event(Devices& d, const SDL_Event& event, Machine& m) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            // The desktop's key repeat plays the keyboard's typematic repeat.
            const uint16_t word = key_word_for(event.key.keysym.scancode, event.key.keysym.mod);
            if (word != 0) m.push_key(word);
            return true;
        }
        case SDL_KEYUP:
            return true;
        case SDL_MOUSEMOTION:
            if (m.mouse.installed) m.mouse.move(event.motion.xrel, event.motion.yrel);
            sync_capture(d, m);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
            Mouse::Button which{};
            if (m.mouse.installed && driver_button(event.button.button, which))
                m.mouse.button(which, pressed);
            if (pressed) sync_capture(d, m);
            return true;
        }
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
            d.stick.plugged(event);
            update_game_port(d, m);
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) sync_capture(d, m);
            return false;
        default:
            return false;
    }
}

void update_game_port(Devices& d, Machine& m) {
    // Called at every pump: also the moment to follow the mouse driver.
    sync_capture(d, m);
    d.stick.update_game_port(m.game_port);
}

void close_devices(Devices& d) {
    if (d.captured) set_mouse_captured(d, false);
    if (d.cursor_hidden) SDL_ShowCursor(SDL_ENABLE);
    d.cursor_hidden = false;
    d.stick.close();
}

}  // namespace pc::sdl_input
