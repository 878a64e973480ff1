/*
 * Runs the program without a display or real waiting, recording the modes set and the frames
 * copied.
 */
#include "stroller2/pc/headless_host.h"

namespace pc {

bool HeadlessHost::video_mode_changed(uint8_t mode) {
    modes_.push_back(mode);
    return mode != VGA_MODE || failure.empty();
}

void HeadlessHost::present() {
    ++presents;
    machine().clear_dirty();
}

void HeadlessHost::pump() {
    if (on_pump) on_pump(machine(), pumps);
    ++pumps;
}

void HeadlessHost::sleep_until(Clock::time_point deadline) {
    present();
    // A deadline already passed leaves the clock alone, so virtual time never runs backwards.
    if (deadline > clock_) clock_ = deadline;
}

void HeadlessHost::frame_copied(int first_row, int rows) {
    Host::frame_copied(first_row, rows);
    const Machine& m = machine();
    frames_.push_back(Frame{first_row, rows, clock_, m.vram, m.dac});
}

}  // namespace pc
