/*
 * Input reaches these routines through the one shared Machine: live() has the host fill it, then
 * the routine reads or changes its fields. Key words and mouse motion are used up by being read,
 * while held buttons and stick positions can be read again. Both joystick routines restart the
 * axis timers with a port write first.
 */
#include "stroller2/io.h"

#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"

namespace stroller2 {

namespace {

// The devices as they are now.
pc::Machine& live() {
    pc::host().pump();
    return pc::machine();
}

}  // namespace

uint16_t readstick(uint16_t bmask) {
    pc::Machine& m = live();
    const uint8_t mask = static_cast<uint8_t>(bmask);
    m.write_game_port();
    // The count is the measurement: one read, one test, one count per step.
    uint16_t count = 0;
    // With axis_reads at 300, reads 1 to 300 see the bit set and read 301 sees it clear, so 301 is
    // returned.
    for (;;) {
        const uint8_t value = m.read_game_port();
        ++count;
        if ((value & mask) == 0 || count == 0) break;
    }
    return count;
}

uint16_t readjbutton(uint16_t bmask) {
    pc::Machine& m = live();
    m.write_game_port();
    // Held buttons read 0, hence the inversion: 0xEF with mask 0x30 gives 0x10.
    const uint8_t held = static_cast<uint8_t>(~m.read_game_port());
    return static_cast<uint16_t>(held & (bmask & 0xFF));
}

uint16_t initmouse() {
    pc::Mouse& mouse = live().mouse;
    if (!mouse.installed) return 0;
    mouse.buttons = 0;
    mouse.motion_x = 0;
    mouse.motion_y = 0;
    mouse.pointer_shown = false;  // the driver's reset leaves the pointer hidden
    return 0xFFFF;
}

void rempointer() {
    live().mouse.pointer_shown = false;
}

uint16_t readmbutton() {
    pc::Mouse& mouse = live().mouse;
    mouse.read_by_program = true;
    return mouse.installed ? mouse.buttons : 0;
}

void relpos(int16_t* x, int16_t* y) {
    pc::Mouse& mouse = live().mouse;
    mouse.read_by_program = true;
    *x = mouse.installed ? mouse.motion_x : 0;
    *y = mouse.installed ? mouse.motion_y : 0;
    mouse.motion_x = 0;
    mouse.motion_y = 0;
}

uint16_t scankey() {
    pc::Machine& m = live();
    if (m.keyboard.empty()) return 0;
    const uint16_t word = m.keyboard.front();
    m.keyboard.pop_front();
    // 0x4800 gives 72; a word with high byte 0 is removed yet looks like no key.
    return static_cast<uint16_t>(word >> 8);
}

}  // namespace stroller2
