#pragma once
// The desktop host: mode 0x13 in a window titled "STROLLER2", input from SDL
// into the machine. SDL stays behind this class; the header names none of it.
#include <cstdint>
#include <memory>
#include <string>

#include "stroller2/pc/host.h"

namespace pc {

class SdlHost : public Host {
  public:
    static constexpr int DEFAULT_WIDTH = 960;  // 320 x 200 at 4:3, three times
    static constexpr int DEFAULT_HEIGHT = 720;

    // Starts SDL's video and joystick subsystems and looks for the devices.
    // Without a window system this still succeeds: there is then no mouse,
    // and mode 0x13 fails with a message.
    SdlHost();
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    bool video_mode_changed(uint8_t mode) override;
    void present() override;
    void pump() override;
    void sleep_until(Clock::time_point deadline) override;
    bool quit_requested() const override;
    std::string error() const override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc
