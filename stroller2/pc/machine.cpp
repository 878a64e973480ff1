/*
 * Keeps the emulated devices' state between a host that feeds in motion, buttons and keys and a
 * program that polls them. The joystick is timed by counting: a port write zeroes the read
 * counters, and each later read with a stick connected compares them with the axis limits. Changed
 * rows gather in one range until clear_dirty empties it.
 */
#include "stroller2/pc/machine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace pc {

namespace {

// Taking an int lets the sum pass 16 bits before clamping: 32760 + 20 stays at 32767 instead of
// wrapping negative.
int16_t saturate(int value) {
    return static_cast<int16_t>(std::clamp<int>(value, std::numeric_limits<int16_t>::min(),
                                                std::numeric_limits<int16_t>::max()));
}

}  // namespace

void Mouse::move(int dx, int dy) {
    motion_x = saturate(motion_x + dx);
    motion_y = saturate(motion_y + dy);
}

void Mouse::button(Button which, bool pressed) {
    const auto bit = static_cast<uint16_t>(which);
    buttons =
        pressed ? static_cast<uint16_t>(buttons | bit) : static_cast<uint16_t>(buttons & ~bit);
}

uint32_t GamePort::reads_for(double position) {
    const double p = std::clamp(position, -1.0, 1.0);
    // Position 0.5 gives 300 + 280 * 0.5 = 440 reads; the clamp above bounds the result to 20 to
    // 580.
    return static_cast<uint32_t>(std::lround(REST_READS + SPAN_READS * p));
}

void GamePort::plug(bool stick_present) {
    connected = stick_present;
    if (!connected) button_held = {};
}

void GamePort::set_axis(int axis, double position) {
    if (axis >= 0 && axis < 2) axis_reads[static_cast<std::size_t>(axis)] = reads_for(position);
}

void GamePort::set_button(int button, bool held) {
    if (button >= 0 && button < 2) button_held[static_cast<std::size_t>(button)] = held;
}

bool Machine::push_key(uint16_t word) {
    if (keyboard.size() >= KEYBOARD_CAPACITY) return false;
    keyboard.push_back(word);
    return true;
}

void Machine::mark_rows(int first, int count) {
    const int lo = std::max(first, 0);
    // Rows -5 to 4 are cut to 0 to 4; a range wholly off the screen leaves lo above hi.
    const int hi = std::min(first + count, VGA_HEIGHT) - 1;
    if (lo > hi) return;
    dirty_first_row = std::min(dirty_first_row, lo);
    dirty_last_row = std::max(dirty_last_row, hi);
}

void Machine::clear_dirty() {
    dirty_first_row = VGA_HEIGHT;
    dirty_last_row = -1;
    dac_changed = false;
}

void Machine::write_game_port() {
    game_port.reads_since_write = {};
}

uint8_t Machine::read_game_port() {
    // Bits 0-3 axis timers (stick A x, y; stick B x, y), bits 4-7 buttons
    // (low while held). Stick B is never there: its bits stay 1.
    uint8_t value = 0xFF;
    if (!game_port.connected) return value;
    for (int axis = 0; axis < 2; ++axis) {
        uint32_t& reads = game_port.reads_since_write[axis];
        if (reads >= game_port.axis_reads[axis]) value &= static_cast<uint8_t>(~(1u << axis));
        // The count stops at its maximum, since wrapping to 0 would set an ended axis bit again.
        if (reads < std::numeric_limits<uint32_t>::max()) ++reads;
    }
    for (int button = 0; button < 2; ++button)
        if (game_port.button_held[button]) value &= static_cast<uint8_t>(~(0x10u << button));
    return value;
}

Machine& machine() {
    static Machine the_machine;
    return the_machine;
}

}  // namespace pc
