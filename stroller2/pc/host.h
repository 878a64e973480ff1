#pragma once
// The seam between the emulated PC and the outside world. A host shows the
// current video mode (the text mode is the terminal's console; mode 0x13 is a
// window or a capture), moves input into the machine state, and paces the
// program. Nothing of the host's own libraries crosses this seam.
#include <chrono>
#include <cstdint>
#include <string>

#include "stroller2/pc/machine.h"

namespace pc {

using Clock = std::chrono::steady_clock;

class Host {
  public:
    virtual ~Host() = default;

    // Called by the BIOS video service after the machine's mode changed.
    // Entering mode 0x13 opens the display; going back to a text mode closes
    // it. Returns false when the display cannot be opened; `error()` then
    // says why.
    virtual bool video_mode_changed(uint8_t mode) = 0;
    // Shows what changed in video memory and the DAC since the last call.
    virtual void present() = 0;
    // Moves waiting input (keys, mouse motion and buttons, the stick) into
    // the machine state without waiting.
    virtual void pump() = 0;
    // Sleeps until the deadline, presenting first and keeping the display
    // responsive meanwhile. A signal that ends or stops the program is acted
    // on before it returns (a quit ends the program there), so the walk
    // needs no other call to learn of it.
    virtual void sleep_until(Clock::time_point deadline) = 0;
    virtual Clock::time_point now() { return Clock::now(); }
    // Told after `putbuffer` copied rows into video memory: the one way the
    // walk's changed rows reach a host. Here they are marked on the machine
    // for the next present; a capturing host keeps the frame as well.
    virtual void frame_copied(int first_row, int rows);
    // True once the user asked to close the display (the window's close
    // button): the demo then ends as if the exit event had come.
    virtual bool quit_requested() const { return false; }
    // The real time of one count of the walk loop's pause counter. A window
    // lets the user change it; one microsecond unless asked.
    virtual double microseconds_per_count() const { return 1.0; }
    virtual std::string error() const { return {}; }
};

// The host this process runs on, for as long as this object lives; at its
// end the PC goes back to the host it had before, so no pointer outlives the
// host it points at.
class [[nodiscard]] Attachment {
  public:
    explicit Attachment(Host& host);
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

  private:
    Host* previous_;
};
[[nodiscard]] inline Attachment attach(Host& host) {
    return Attachment(host);
}
Host& host();
// Back to no host, as before the first attach: modes switch without a
// display, nothing comes in, sleeps return at once.
void detach();

}  // namespace pc
