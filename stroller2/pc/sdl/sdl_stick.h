#pragma once
// The stick behind the game port: the first joystick or game controller
// plugged in, its first two axes and buttons (a controller's left stick, A
// and B) read into the machine's game port. Only the SDL input side
// includes this header.
#include <SDL.h>

#include "stroller2/pc/machine.h"

namespace pc {

class SdlStick {
  public:
    SdlStick() = default;
    SdlStick(const SdlStick&) = delete;
    SdlStick& operator=(const SdlStick&) = delete;

    // After SDL's video subsystem is up: starts SDL's game controllers and
    // takes the first stick plugged in, if there is one.
    void open();
    // A stick plugged in (taken when none is yet) or pulled out (let go
    // when it is the one taken). The caller brings the game port up to date.
    void plugged(const SDL_Event& event);
    // The stick's position and buttons into the game port, which is
    // unplugged while there is no stick.
    void update_game_port(GamePort& port) const;
    // Lets go of the stick and of SDL's game controllers.
    void close();

  private:
    void take(int index);
    void let_go();

    SDL_GameController* controller_ = nullptr;
    SDL_Joystick* joystick_ = nullptr;  // the controller's own, or a plain one
    bool subsystem_ = false;
};

}  // namespace pc
