/*
 * Keeps at most one stick open and copies its first two axes and buttons into the game port.
 * Opening and plug events both lead to the same taking step, which does nothing while a stick is
 * held; closing or unplugging releases it. A non-null joystick_ is what marks a stick as present.
 */
#include "stroller2/pc/sdl/sdl_stick.h"

#include <cstdint>

namespace pc {

void SdlStick::open() {
    // Initialised once only, since SDL counts these calls and close() makes a single matching
    // quit.
    if (!subsystem_) subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (subsystem_) {
        // A device that fails to open leaves joystick_ null, so the next index is tried.
        for (int i = 0; i < SDL_NumJoysticks() && !joystick_; ++i) take(i);
    }
}

void SdlStick::plugged(const SDL_Event& event) {
    if (event.type == SDL_JOYDEVICEADDED) {
        if (subsystem_) take(event.jdevice.which);
    } else if (event.type == SDL_JOYDEVICEREMOVED) {
        // On removal SDL's which is an instance id, whereas on arrival it is a device index.
        if (joystick_ && SDL_JoystickInstanceID(joystick_) == event.jdevice.which) let_go();
    }
}

void SdlStick::update_game_port(GamePort& port) const {
    port.plug(joystick_ != nullptr);
    if (!port.connected) return;
    int16_t axes[2];
    bool buttons[2];
    if (controller_) {
        axes[0] = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX);
        axes[1] = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY);
        buttons[0] = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_A) != 0;
        buttons[1] = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_B) != 0;
    } else {
        const int n_axes = SDL_JoystickNumAxes(joystick_);
        const int n_buttons = SDL_JoystickNumButtons(joystick_);
        for (int i = 0; i < 2; ++i) {
            axes[i] = i < n_axes ? SDL_JoystickGetAxis(joystick_, i) : 0;
            buttons[i] = i < n_buttons && SDL_JoystickGetButton(joystick_, i) != 0;
        }
    }
    for (int i = 0; i < 2; ++i) {
        // Scales -32768 to -1.0 and 32767 to just under 1.0.
        port.set_axis(i, axes[i] / 32768.0);
        port.set_button(i, buttons[i]);
    }
}

void SdlStick::close() {
    let_go();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    subsystem_ = false;
}

// The first stick plugged in goes behind the game port.
void SdlStick::take(int index) {
    if (joystick_) return;
    if (SDL_IsGameController(index)) {
        controller_ = SDL_GameControllerOpen(index);
        if (controller_) joystick_ = SDL_GameControllerGetJoystick(controller_);
    } else {
        joystick_ = SDL_JoystickOpen(index);
    }
}

void SdlStick::let_go() {
    // Closing the controller also closes its joystick, so only one close is made.
    if (controller_) {
        SDL_GameControllerClose(controller_);
    } else if (joystick_) {
        SDL_JoystickClose(joystick_);
    }
    controller_ = nullptr;
    joystick_ = nullptr;
}

}  // namespace pc
