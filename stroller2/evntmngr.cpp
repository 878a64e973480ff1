/*
 * Merges polled keyboard, mouse and joystick input into event bits, using the raw reads of io.h.
 * Module variables carry the key repeat and the stick's centre from one poll to the next. Run
 * setcenter before polling the joystick: with the centre still 0, readings from 11 to 32767 count
 * as RIGHT or DOWN.
 */
#include "stroller2/evntmngr.h"

#include <array>

#include "stroller2/io.h"

namespace stroller2 {

int16_t x = 0, y = 0;
int16_t xmin = 0, ymin = 0;
int16_t xmax = 0, ymax = 0;
int16_t xcent = 0, ycent = 0;
int16_t lastkey = 0;
int16_t keycount = 0;

namespace {

struct KeyEvent {
    int16_t scan;
    int16_t event;
};

constexpr std::array<KeyEvent, 6> KEY_EVENTS{{
    {ENTER, LBUTTON},
    {UP_ARROW, UP},
    {LEFT_ARROW, LEFT},
    {CENTERKEY, RBUTTON},
    {RIGHT_ARROW, RIGHT},
    {DOWN_ARROW, DOWN},
}};

int16_t key_event(int16_t scan) {
    for (const KeyEvent& k : KEY_EVENTS)
        if (k.scan == scan) return k.event;
    return NOEVENT;
}

// Readings are compared as the 16-bit signed numbers they are; a count above
// 32767 reads as negative, and the bounds wrap as 16-bit sums do.
int16_t reading(uint16_t bmask) {
    return static_cast<int16_t>(readstick(bmask));
}
int16_t bound(int16_t centre, int delta) {
    return static_cast<int16_t>(centre + delta);
}

void calibrate(int16_t& horizontal, int16_t& vertical) {
    while (readjbutton(JBUTTON1) == 0) {
    }
    horizontal = reading(JOY_X);
    vertical = reading(JOY_Y);
    // Without this wait, a following calibration would take the same press as its own.
    while (readjbutton(JBUTTON1) != 0) {
    }
}

int16_t joystick_events() {
    int16_t e = NOEVENT;
    // Each test takes a fresh reading; the dead band is 4 counts below the
    // centre and 10 above it.
    if (reading(JOY_X) < bound(xcent, -4)) e |= LEFT;
    if (reading(JOY_X) > bound(xcent, 10)) e |= RIGHT;
    if (reading(JOY_Y) < bound(ycent, -4)) e |= UP;
    if (reading(JOY_Y) > bound(ycent, 10)) e |= DOWN;
    if (readjbutton(JBUTTON1) != 0) e |= LBUTTON;
    if (readjbutton(JBUTTON2) != 0) e |= RBUTTON;
    return e;
}

int16_t mouse_events() {
    int16_t e = NOEVENT;
    // Reading clears the driver's motion, so each movement is reported by one poll only.
    relpos(&x, &y);
    // Any motion counts.
    if (x < 0) e |= LEFT;
    if (x > 0) e |= RIGHT;
    if (y < 0) e |= UP;
    if (y > 0) e |= DOWN;
    const uint16_t b = readmbutton();
    if (b & MBUTTON1) e |= LBUTTON;
    if (b & MBUTTON2) e |= RBUTTON;
    return e;
}

int16_t keyboard_events() {
    int16_t k = static_cast<int16_t>(scankey());
    if (k != 0) {
        lastkey = k;
        keycount = KEY_REPEAT_POLLS;
    } else if (lastkey != 0) {
        // The key is taken before the count drops, so the poll that clears lastkey still reports
        // it: one press gives 1 + 20 = 21 reports. A new key replaces the repeat at once, even one
        // without an event such as TABKEY.
        k = lastkey;
        if (--keycount == 0) lastkey = 0;
    }
    return key_event(k);
}

}  // namespace

void reset_event_state() {
    x = y = 0;
    xmin = ymin = 0;
    xmax = ymax = 0;
    xcent = ycent = 0;
    lastkey = 0;
    keycount = 0;
}

void init_events() {
    initmouse();
    rempointer();
}

void setmin() {
    calibrate(xmin, ymin);
}
void setmax() {
    calibrate(xmax, ymax);
}
void setcenter() {
    calibrate(xcent, ycent);
}

// Devices are combined with OR, so opposite directions can appear together. The key repeat
// advances only on polls that include KEYBOARD_EVENTS.
int16_t getevent(int16_t event_mask) {
    int16_t event_return = NOEVENT;
    if (event_mask & JOYSTICK_EVENTS) event_return |= joystick_events();
    if (event_mask & MOUSE_EVENTS) event_return |= mouse_events();
    if (event_mask & KEYBOARD_EVENTS) event_return |= keyboard_events();
    return event_return;
}

}  // namespace stroller2
