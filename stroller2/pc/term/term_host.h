#pragma once
// The terminal host: mode 0x13 drawn inside the terminal the dialogue runs
// in, so that the demo runs over ssh or without a window system; keys and
// the mouse come from the same terminal.
//
// When the mode begins the terminal is asked (unless the protocol is given)
// whether it speaks kitty's graphics protocol or sixel, and the size of its
// cells; a terminal that answers neither within PROBE_BOUND gets half
// blocks in true colour. The picture is drawn whole once, then only what
// changed; a continue after a stop or a resize draws it whole again, and a
// terminal too small for it shows a note until it grows. Back in a text
// mode the picture goes, the terminal is cleared and the console draws its
// screen again. The host draws through the console's Terminal only; it
// never opens the terminal itself.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "console/terminal.h"
#include "stroller2/pc/host.h"
#include "stroller2/pc/term/term_mouse.h"
#include "stroller2/pc/term/terminal_pictures.h"

namespace pc {

class TermHost : public Host {
  public:
    // How long the terminal is given to answer the questions.
    static constexpr std::chrono::milliseconds PROBE_BOUND{300};
    // The longest wait before keys, the mouse, a continue or a resize are
    // looked at during a sleep.
    static constexpr std::chrono::milliseconds SLICE{20};
    // Kitty's number for the picture.
    static constexpr uint32_t IMAGE_ID = 1;

    // `forced`: the protocol to draw in, asked of nobody; none: the
    // terminal's answers choose. The mouse driver answers from now on: the
    // terminal reports the pointer.
    explicit TermHost(console::Terminal& terminal,
                      std::optional<term::Protocol> forced = std::nullopt);

    bool video_mode_changed(uint8_t mode) override;
    void present() override;
    void pump() override;
    void sleep_until(Clock::time_point deadline) override;
    Clock::time_point now() override;
    std::string error() const override { return error_; }

    // While mode 0x13 shows: how, and where.
    bool showing() const { return shown_; }
    const term::Layout& layout() const { return layout_; }

  private:
    void begin();
    void leave();
    // Looks whether the terminal was continued or changed its size, and
    // draws the picture whole again if so.
    void watch();
    std::optional<term::Area> area();
    void refit(const term::Area& area);
    void draw_whole();
    void draw_changed(int first_row, int last_row);
    void show_too_small();
    void follow_mouse_driver();
    std::string leaving() const;

    console::Terminal& terminal_;
    std::optional<term::Protocol> forced_;
    term::Protocol protocol_ = term::Protocol::symbols;
    std::string error_;
    bool shown_ = false;
    term::Area area_;
    term::Layout layout_;
    // The cell size the terminal answered, for when its size in pixels
    // says nothing.
    std::optional<console::Terminal::CellPixels> answered_cell_;
    // The picture as the terminal shows it.
    std::array<uint8_t, VGA_BYTES> shown_pixels_{};
    bool redraw_all_ = true;      // everything, the black around included
    bool palette_stale_ = true;   // sixel's colour registers
    bool too_small_shown_ = false;
    unsigned long continues_ = 0;
    bool mouse_reports_ = false;
    term::MouseFollower mouse_;
};

}  // namespace pc
