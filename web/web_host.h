#pragma once
// STROLLER2's PC in a web page: mode 0x13 on a 320 x 200 canvas that the
// page shows in the text screen's place while the mode is on (as the PC's
// monitor did), scaled to 4:3 with crisp pixels; key presses by their
// physical place, and the mouse through Pointer Lock once the user clicks
// the picture.
//
// Video memory goes to the canvas through a 256-entry table of the DAC in
// the canvas's RGBA order (rebuilt when the DAC changes), only the rows
// `putbuffer` changed converted and drawn. Input waits in the page until
// the program polls; a pause hands control back to the browser. When the
// walk copies a whole screen (its start, a new scene) the page is told which
// of the four backgrounds it shows, for the picture's description.
#include <array>
#include <cstdint>
#include <string>

#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"

namespace web {

class WebHost : public pc::Host {
  public:
    WebHost();

    bool video_mode_changed(uint8_t mode) override;
    void present() override;
    void pump() override;
    void sleep_until(pc::Clock::time_point deadline) override;
    void frame_copied(int first_row, int rows) override;
    std::string error() const override { return error_; }

  private:
    void follow_mouse_driver();
    void tell_scene();

    bool shown_ = false;
    bool redraw_all_ = true;
    bool mouse_wanted_ = false;
    int pauses_shown_ = 0;  // pauses since the picture showed, up to 2
    int scene_told_ = -2;   // the scene the page was last told; none yet
    std::array<uint32_t, 256> colours_{};
    std::array<uint32_t, pc::VGA_BYTES> pixels_{};
    std::string error_;
};

}  // namespace web
