#pragma once
// The SDL side of the PC's input devices: keyboard events become PC key words
// (scan codes of set 1) in the BIOS keyboard buffer, relative mouse motion and
// buttons go to the mouse driver, a joystick or game controller sits behind
// the game port (sdl_stick.h). Only the SDL host includes this header.
#include <SDL.h>

#include "stroller2/pc/machine.h"
#include "stroller2/pc/sdl/sdl_stick.h"

namespace pc::sdl_input {

// What the input side holds of SDL between calls; the host owns it, from
// open_devices to close_devices.
struct Devices {
    SdlStick stick;
    bool captured = false;       // relative mouse mode: the pointer held in the window
    bool cursor_hidden = false;  // the desktop's pointer hidden over the window
};

// After SDL's video subsystem is up: opens a joystick if one is plugged in and
// tells the machine which devices are present.
void open_devices(Devices& d, Machine& m);
// While a window is open, whether mouse motion is captured (pointer hidden
// and held in the window).
void set_mouse_captured(Devices& d, bool captured);
// One SDL event; returns true when it was an input event and was consumed.
bool handle_event(Devices& d, const SDL_Event& event, Machine& m);
// Before each read of the game port: the stick's current position and
// buttons into the machine.
void update_game_port(Devices& d, Machine& m);
void close_devices(Devices& d);

}  // namespace pc::sdl_input
