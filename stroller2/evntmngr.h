#pragma once
// The event manager: one poll of the keyboard, the mouse and a game-port
// joystick becomes one word of event bits, with a 20-poll repeat of the last
// key; and the joystick's calibration.
#include <cstdint>

namespace stroller2 {

// Event bits, the result of getevent.
inline constexpr int16_t NOEVENT = 0;
inline constexpr int16_t LBUTTON = 1;
inline constexpr int16_t RBUTTON = 2;
inline constexpr int16_t UP = 4;
inline constexpr int16_t DOWN = 8;
inline constexpr int16_t LEFT = 0x10;
inline constexpr int16_t RIGHT = 0x20;

// Device mask bits, the argument of getevent.
inline constexpr int16_t MOUSE_EVENTS = 1;
inline constexpr int16_t JOYSTICK_EVENTS = 2;
inline constexpr int16_t KEYBOARD_EVENTS = 4;

// Scan codes that give events (TABKEY gives none).
inline constexpr int16_t ENTER = 28;
inline constexpr int16_t UP_ARROW = 72;
inline constexpr int16_t LEFT_ARROW = 75;
inline constexpr int16_t CENTERKEY = 76;
inline constexpr int16_t RIGHT_ARROW = 77;
inline constexpr int16_t DOWN_ARROW = 80;
inline constexpr int16_t TABKEY = 15;

// Bits of the mouse button state and of the game port.
inline constexpr int16_t MBUTTON1 = 1;
inline constexpr int16_t MBUTTON2 = 2;
inline constexpr int16_t JBUTTON1 = 0x10;
inline constexpr int16_t JBUTTON2 = 0x20;
inline constexpr int16_t JOY_X = 1;
inline constexpr int16_t JOY_Y = 2;

// Polls a key keeps being reported after the poll that read it.
inline constexpr int16_t KEY_REPEAT_POLLS = 20;

// Module state, all 0 at start.
extern int16_t x, y;          // mouse motion read by the latest poll
extern int16_t xmin, ymin;    // stick readings stored by setmin
extern int16_t xmax, ymax;    // stick readings stored by setmax
extern int16_t xcent, ycent;  // stick readings stored by setcenter; read by getevent
extern int16_t lastkey;       // scan code being repeated, 0 for none
extern int16_t keycount;      // polls left in the current repeat

// The module's state as at start: all of it 0, so no key is being
// repeated and no stick reading is stored.
void reset_event_state();

// Resets the mouse driver and hides its pointer.
void init_events();
// Each waits for joystick button 1, stores the stick's readings and waits
// for the button's release; no time-out.
void setmin();
void setmax();
void setcenter();
// One poll of the devices in `event_mask`: joystick, mouse, keyboard.
int16_t getevent(int16_t event_mask);

}  // namespace stroller2
