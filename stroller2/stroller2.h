#pragma once
// The walking demo's main module.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "stroller2/pcx.h"
#include "stroller2/screen.h"
#include "stroller2/sprite.h"

namespace stroller2 {

// Sequence numbers of walkanim.
inline constexpr int16_t WALK_LEFT = 0;
inline constexpr int16_t STAND_STILL = 1;
inline constexpr int16_t WALK_RIGHT = 2;
inline constexpr int16_t WALK_UP = 3;
inline constexpr int16_t WALK_DOWN = 4;
inline constexpr int16_t NUM_SEQUENCES = 5;
inline constexpr int16_t MAX_SEQUENCE = 4;
// Steps per pass, in pixels.
inline constexpr int16_t XJUMP = 1;
inline constexpr int16_t YJUMP = 1;
// The figure's frames and the slots of walksprite.
inline constexpr int16_t SPRITE_WIDTH = 24;
inline constexpr int16_t SPRITE_HEIGHT = 24;
inline constexpr int16_t NUM_SPRITES = 12;
// The frames cut from the sheet's top rows.
inline constexpr int16_t FRAMES_CUT = 10;
// The last column at which the whole frame fits, and the lowest top row.
inline constexpr int16_t RIGHT_EDGE = SCREEN_WIDTH - SPRITE_WIDTH - 1;
inline constexpr int16_t LOWEST_ROW = 100;

struct animation_structure {
    int16_t seq_length;              // positions played
    int16_t sequence[MAX_SEQUENCE];  // frame slots; all four are stored
};

extern pcx_struct pcx;                // the sprite sheet, "ship.res"
extern pcx_struct bg, bg1, bg2, bg3;  // scenes 0 to 3, "b0.res" to "b3.res"
extern uint8_t* screenbuf;            // the off-screen 320 x 200 picture
extern animation_structure walkanim[NUM_SEQUENCES];
extern int16_t cur_sequence;  // the sequence being played
extern int16_t cur_frame;     // the next position in it
extern int16_t xpos, ypos;    // the figure's top-left pixel
extern Pcx stroller;          // loads the sheet
extern Pcx walkbg;            // loads each background in turn
extern Sprite walksprite;     // the figure's frames and its save-under

// Everything above, and DELAY, as at start: no picture loaded, no
// off-screen buffer, the figure standing at (0, 10), no frame cut.
void reset_demo_state();

// The whole program: the set-up dialogue, loading, the walk and the end.
// Returns the exit status: 0, or 1 when the demo could not start. Messages
// for standard error go to `errors`.
int main(std::ostream& errors);

// Pause per pass of the walk loop, in counting steps; each step lasts a
// microsecond.
extern int32_t DELAY;

// The set-up dialogue on the text screen: resets the mouse, asks for the
// device and the speed, shows the controls and waits for a key. Sets DELAY
// and returns the device mask, KEYBOARD_EVENTS or MOUSE_EVENTS.
int16_t setup_dialogue();

// Loads the pictures, each from the first of the picture folders that has
// it (picture_search.h), and enters mode 0x13 with the first scene shown and
// the frames cut. The backgrounds found but unreadable are added to
// `unreadable` by their paths; a picture no folder has is named with the
// folders tried in `errors`; both show colour 0. False when the demo cannot
// go on: the sheet's message is then on the text screen, or the reason the
// display failed has gone to `errors` and the text mode is back.
bool start_graphics(uint16_t& oldmode, std::vector<std::string>& unreadable, std::ostream& errors);

// One pass of the walk loop in scene `flag`; false once the exit event came
// (or the window was closed).
bool walk_pass(int16_t event_mask, int16_t& flag);

// Back to the saved mode and the closing message on the text screen.
void finish(uint16_t oldmode);

// Copies `height` whole rows of the 320 x 200 off-screen buffer, from row `y1`
// on, to the same rows of video memory in one block copy. The caller keeps
// 0 <= y1 and y1 + height <= 200. No wait for the vertical retrace.
void putbuffer(const uint8_t* screenbuf, int16_t y1, int16_t height);

}  // namespace stroller2
