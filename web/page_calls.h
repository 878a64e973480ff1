#pragma once
// The calls into the page (web/page/*.js) that the web terminal and the web
// host are made of. Each does one small thing; what to show and when stays
// in C++. The ones that wait return to the browser meanwhile (Asyncify).
#include <cstdint>

extern "C" {

// --- the text screen (xterm.js) ---
// Shows these bytes in the terminal.
void page_terminal_write(const uint8_t* bytes, int length);
// Waits until typed bytes are there (1) or timeout_ms has passed (0); a
// negative timeout waits for as long as it takes.
int page_wait_input(int timeout_ms);
// Moves up to `capacity` typed bytes into `out`; returns how many.
int page_take_input(uint8_t* out, int capacity);

// --- the picture (a canvas) ---
// Shows the 320 x 200 canvas (on) or puts it away; 0 when the browser gives
// no canvas to draw on.
int page_show_picture(int on);
// Draws `rows` rows of 320 RGBA pixels, the first of them row `first_row`.
void page_draw_rows(const uint32_t* pixels, int first_row, int rows);
// The oldest input event waiting on the picture, or PAGE_NO_EVENT.
// Keys: fields[0] holds the PAGE_* shift bits and `code` the key's
// KeyboardEvent.code. Motion: fields[0], fields[1] are dx, dy. Buttons:
// fields[0] is the button's bit in the mouse driver's button word.
int page_next_event(int* fields, char* code, int code_capacity);
// Whether the program steers with the mouse: the page then offers to hold
// the pointer (Pointer Lock), which needs a click from the user.
void page_want_mouse(int wanted);

// Whether the program steers the walk with the mouse (1) or the keys (0),
// told once the walk has read its first input: the page's help follows.
void page_walk_device(int mouse);

// Which of the walk's `scenes` scenes the picture shows (0 to scenes - 1),
// or -1 when it shows none of them: the page describes the picture with it.
void page_scene(int scene, int scenes);

// --- files on their way ---
// 1 while the page is still fetching the file at `path` (the demo's
// pictures come while the dialogue runs).
int page_file_arriving(const char* path);
// Waits until that file is in the program's directory, or known missing.
void page_wait_file(const char* path);

// --- both ---
void page_sleep(int ms);
void page_program_ended(int status);

}  // extern "C"

namespace web {

enum PageEvent {
    PAGE_NO_EVENT = 0,
    PAGE_KEY_DOWN = 1,
    PAGE_MOTION = 2,
    PAGE_BUTTON_DOWN = 3,
    PAGE_BUTTON_UP = 4
};

enum PageShift {
    PAGE_SHIFT = 1,
    PAGE_CTRL = 2,
    PAGE_ALT = 4,
    PAGE_CAPS_LOCK = 8,
    PAGE_NUM_LOCK = 16
};

}  // namespace web
