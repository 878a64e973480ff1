#pragma once
// The desktop host: mode 0x13 in a window titled "STROLLER2", input from SDL
// into the machine. SDL stays behind this class; the header names none of it.
//
// The window keeps a few keys for itself, and the demo never sees them (see
// window_keys.h): Alt+Enter switches between the window and the full screen,
// Ctrl+F5 saves the picture as stroller2-NNN.png in the current directory,
// Ctrl+F10 lets go of the mouse pointer and takes it back, Ctrl+F11 and
// Ctrl+F12 make the walk loop's pause slower and faster.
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

    // A window system answered: mode 0x13 can open a window.
    bool reachable() const;

    bool video_mode_changed(uint8_t mode) override;
    void present() override;
    void pump() override;
    void sleep_until(Clock::time_point deadline) override;
    bool quit_requested() const override;
    double microseconds_per_count() const override;
    std::string error() const override;

    // What the window shows of itself now.
    bool fullscreen() const;
    bool mouse_held() const;
    std::string title() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc
