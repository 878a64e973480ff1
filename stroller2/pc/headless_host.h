#pragma once
// A host without a display, for tests: the outside world is a script run at
// every pump, time is a virtual clock that only sleeping advances, and every
// frame `putbuffer` sends is kept.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"

namespace pc {

class HeadlessHost : public Host {
  public:
    // Video memory right after one `putbuffer`, with the rows it copied.
    struct Frame {
        int first_row;
        int rows;
        Clock::time_point time;
        std::array<uint8_t, VGA_BYTES> vram;
        std::array<DacEntry, 256> dac;
    };

    bool video_mode_changed(uint8_t mode) override;
    void present() override;
    void pump() override;
    void sleep_until(Clock::time_point deadline) override;
    Clock::time_point now() override { return clock_; }
    void frame_copied(int first_row, int rows) override;
    bool quit_requested() const override { return quit; }
    std::string error() const override { return failure; }

    const std::vector<Frame>& frames() const { return frames_; }
    const std::vector<uint8_t>& modes() const { return modes_; }

    // Run at every pump with the machine and the pump's number, from 0.
    std::function<void(Machine&, int)> on_pump;
    int pumps = 0;
    int presents = 0;
    // When set, entering mode 0x13 fails with this reason.
    std::string failure;
    bool quit = false;

  private:
    Clock::time_point clock_{};
    std::vector<Frame> frames_;
    std::vector<uint8_t> modes_;
};

}  // namespace pc
