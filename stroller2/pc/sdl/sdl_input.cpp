/*
 * Feeds the machine's keyboard buffer, mouse driver and game port from SDL. The host calls
 * open_devices once video is up, passes events to handle_event, calls update_game_port at each
 * pump and close_devices before SDL_Quit. Keys and mouse changes arrive as events, while stick
 * axes and buttons are polled. What is open, captured or hidden is kept in one shared Devices
 * record, and sync_capture compares it with the machine's mouse state to decide when SDL must be
 * told of a change.
 */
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

// When `controller` is set, `joystick` is borrowed from it and must not be closed by itself. A
// non-null `joystick` is the test for a stick being in use, whichever way it was opened.
struct Devices {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;  // the controller's own, or a plain one
    bool subsystem = false;
    // The pointer hold as set_mouse_captured last recorded it; SDL is not asked again.
    bool captured = false;
    // What sync_capture last chose. The host also shows and hides the cursor when the user lets go
    // of the mouse, without touching this flag, so sync_capture leaves that choice alone until its
    // own wish changes.
    bool cursor_hidden = false;
};

Devices& devices() {
    static Devices d;
    return d;
}

// Closing a controller also closes the joystick under it, hence one close or the other. Both
// pointers are cleared, so a second call does nothing.
void close_stick() {
    Devices& d = devices();
    if (d.controller) {
        SDL_GameControllerClose(d.controller);
    } else if (d.joystick) {
        SDL_JoystickClose(d.joystick);
    }
    d.controller = nullptr;
    d.joystick = nullptr;
}

// The first stick plugged in goes behind the game port.
void open_stick(int index) {
    Devices& d = devices();
    // SDL also announces sticks that were there at start, so one that open_devices has already
    // opened may be offered again; this check drops it.
    if (d.joystick) return;
    if (SDL_IsGameController(index)) {
        d.controller = SDL_GameControllerOpen(index);
        if (d.controller) d.joystick = SDL_GameControllerGetJoystick(d.controller);
    } else {
        d.joystick = SDL_JoystickOpen(index);
    }
}

// The driver's pointer is never drawn: while it is hidden the desktop's
// pointer is hidden over the window too. The window holds the pointer once
// the program steers with the mouse, so that motion goes on at its edges.
void sync_capture(const Machine& m) {
    const Mouse& mouse = m.mouse;
    Devices& d = devices();
    const bool hide = mouse.installed && !mouse.pointer_shown;
    if (hide != d.cursor_hidden) {
        SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
        d.cursor_hidden = hide;
    }
    // Holding the pointer needs a hidden one as well: once the driver's pointer is shown, the hold
    // ends even if the program goes on reading the mouse.
    const bool want = hide && mouse.read_by_program;
    if (want != d.captured) set_mouse_captured(want);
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

void open_devices(Machine& m) {
    Devices& d = devices();
    m.mouse.installed = has_window_system();
    // SDL counts the starts of a subsystem. The flag keeps this to one start, which close_devices
    // gives back.
    if (!d.subsystem) d.subsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (d.subsystem) {
        // A stick that fails to open leaves `joystick` null, so the next one is tried.
        for (int i = 0; i < SDL_NumJoysticks() && !d.joystick; ++i) open_stick(i);
    }
    update_game_port(m);
}

// The host calls this too, for its own release and retake of the pointer. Recording the result
// here keeps sync_capture in step: after a release with the read mark lowered, it wants no hold,
// finds none and does nothing.
void set_mouse_captured(bool captured) {
    // A refused capture is not recorded, so the next sync_capture tries again. A release is
    // recorded whatever SDL answers.
    if (SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) == 0 || !captured)
        devices().captured = captured;
}

// True means the event is used up here; false lets the host look at it as well.
bool handle_event(const SDL_Event& event, Machine& m) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            // The desktop's key repeat plays the keyboard's typematic repeat.
            const uint16_t word = key_word_for(event.key.keysym.scancode, event.key.keysym.mod);
            if (word != 0) m.push_key(word);
            return true;
        }
        case SDL_KEYUP:
            // A key word goes into the buffer whole at the press, so a release adds nothing.
            return true;
        case SDL_MOUSEMOTION:
            // Relative motion, which still arrives while the pointer is held and has no position
            // of its own.
            if (m.mouse.installed) m.mouse.move(event.motion.xrel, event.motion.yrel);
            sync_capture(m);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
            Mouse::Button which{};
            if (m.mouse.installed && driver_button(event.button.button, which))
                m.mouse.button(which, pressed);
            if (pressed) sync_capture(m);
            return true;
        }
        case SDL_JOYDEVICEADDED:
            // Here `which` is a device index, as open_stick needs; in the removal event below it
            // is an instance id.
            if (devices().subsystem) open_stick(event.jdevice.which);
            update_game_port(m);
            return true;
        case SDL_JOYDEVICEREMOVED: {
            Devices& d = devices();
            // Unplugging some other stick must not close the one in use.
            if (d.joystick && SDL_JoystickInstanceID(d.joystick) == event.jdevice.which)
                close_stick();
            update_game_port(m);
            return true;
        }
        case SDL_WINDOWEVENT:
            // Still false after the sync, because window events are the host's too.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) sync_capture(m);
            return false;
        default:
            return false;
    }
}

void update_game_port(Machine& m) {
    // Called at every pump: also the moment to follow the mouse driver.
    sync_capture(m);
    const Devices& d = devices();
    GamePort& port = m.game_port;
    port.plug(d.joystick != nullptr);
    if (!port.connected) return;
    int16_t axes[2];
    bool buttons[2];
    if (d.controller) {
        axes[0] = SDL_GameControllerGetAxis(d.controller, SDL_CONTROLLER_AXIS_LEFTX);
        axes[1] = SDL_GameControllerGetAxis(d.controller, SDL_CONTROLLER_AXIS_LEFTY);
        buttons[0] = SDL_GameControllerGetButton(d.controller, SDL_CONTROLLER_BUTTON_A) != 0;
        buttons[1] = SDL_GameControllerGetButton(d.controller, SDL_CONTROLLER_BUTTON_B) != 0;
    } else {
        const int n_axes = SDL_JoystickNumAxes(d.joystick);
        const int n_buttons = SDL_JoystickNumButtons(d.joystick);
        for (int i = 0; i < 2; ++i) {
            // A plain stick may have fewer than two axes or buttons: a missing axis reads as
            // centred, a missing button as not pressed.
            axes[i] = i < n_axes ? SDL_JoystickGetAxis(d.joystick, i) : 0;
            buttons[i] = i < n_buttons && SDL_JoystickGetButton(d.joystick, i) != 0;
        }
    }
    for (int i = 0; i < 2; ++i) {
        // Scales to -1.0 up to just under 1.0: -32768 gives -1.0, 16384 gives 0.5 and 32767 about
        // 0.99997.
        port.set_axis(i, axes[i] / 32768.0);
        port.set_button(i, buttons[i]);
    }
}

// Must run while SDL is still up. The flags and pointers are reset on the way, so a second call
// finds nothing to undo.
void close_devices() {
    Devices& d = devices();
    if (d.captured) set_mouse_captured(false);
    if (d.cursor_hidden) SDL_ShowCursor(SDL_ENABLE);
    d.cursor_hidden = false;
    // The stick is closed before its subsystem stops, while its handle is still valid.
    close_stick();
    if (d.subsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    d.subsystem = false;
}

}  // namespace pc::sdl_input
