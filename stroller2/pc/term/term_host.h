#pragma once
// The terminal host: mode 0x13 drawn inside the terminal the dialogue runs
// in, so that the demo runs over ssh or without a window system; keys and
// the mouse come from the same terminal.
//
// When the mode begins the terminal is asked what the choice in hand needs
// (term_probe.h): whether it speaks kitty's graphics protocol or sixel, the
// size of its cells where its size in pixels is unknown, the largest sixel
// image it draws, and whether it speaks the kitty keyboard protocol. The
// wait is the terminal's own ask(): until the answer to the device
// attributes, within its bound. A terminal that draws neither kitty's
// graphics nor sixel gets half blocks, in the colours its screen goes in
// (true colour, the 256-colour palette or the 16). While the walk shows,
// keys come as the kitty keyboard protocol reports them where the terminal
// speaks it, so that the keypad's keys are the keypad's; elsewhere the
// digits the walk reads are taken as the keypad's (term_keys.h). The
// picture is drawn whole once, then only what
// changed; a continue after a stop of any kind, or a resize, draws it whole again, and a
// terminal too small for it shows a note until it grows. Back in a text
// mode the picture goes, the terminal is cleared and the console draws its
// screen again. The host draws through the console's Terminal only; it
// never opens the terminal itself.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/escapes.h"
#include "console/terminal.h"
#include "stroller2/pc/host.h"
#include "stroller2/pc/term/term_mouse.h"
#include "stroller2/pc/term/term_probe.h"
#include "stroller2/pc/term/terminal_pictures.h"

namespace pc {

class TermHost : public Host {
  public:
    // The longest wait before keys, the mouse, a continue or a resize are
    // looked at during a sleep.
    static constexpr std::chrono::milliseconds SLICE{20};
    // Kitty's number for the picture.
    static constexpr uint32_t IMAGE_ID = 1;
    // What goes around each drawing: synchronized output, so that a frame
    // shows whole or not at all where the terminal knows it (others ignore it).
    static constexpr std::string_view FRAME_START = console::esc::BSU;
    static constexpr std::string_view FRAME_END = console::esc::ESU;

    // `forced`: the protocol to draw in; none: the terminal's answers
    // choose. `env`: what the environment says of the terminal (TERM, and
    // whether it is inside tmux or GNU screen). The mouse driver answers
    // from now on: the terminal reports the pointer.
    explicit TermHost(console::Terminal& terminal,
                      std::optional<term::Protocol> forced = std::nullopt,
                      term::Environment env = {});

    bool video_mode_changed(uint8_t mode) override;
    void present() override;
    void pump() override;
    void sleep_until(Clock::time_point deadline) override;
    Clock::time_point now() override;
    std::string error() const override { return error_; }

    // While mode 0x13 shows: how, where, and in which colours the half
    // blocks go.
    bool showing() const { return shown_; }
    const term::Layout& layout() const { return layout_; }
    console::Colours symbol_colours() const { return colours_; }

  private:
    void ask();
    void begin();
    void leave();
    // Looks whether the terminal was continued or changed its size, and
    // draws the picture whole again if so.
    void watch();
    std::optional<console::Terminal::CellPixels> reported_cell();
    std::optional<term::Area> area();
    void refit(const term::Area& area);
    void draw_whole();
    void draw_changed(int first_row, int last_row);
    void show_too_small();
    void follow_mouse_driver();
    std::string leaving() const;

    console::Terminal& terminal_;
    std::optional<term::Protocol> forced_;
    term::Environment env_;
    term::Protocol protocol_ = term::Protocol::symbols;
    console::Colours colours_ = console::Colours::truecolor;
    // The terminal reports every key as the kitty keyboard protocol does.
    bool keys_escaped_ = false;
    std::string error_;
    bool shown_ = false;
    term::Area area_;
    term::Layout layout_;
    // What the terminal answered: its cell size, for when its size in
    // pixels says nothing, and the largest sixel image it draws.
    std::optional<console::Terminal::CellPixels> answered_cell_;
    int sixel_max_w_ = 0, sixel_max_h_ = 0;
    // The picture as the terminal shows it.
    std::array<uint8_t, VGA_BYTES> shown_pixels_{};
    bool redraw_all_ = true;     // everything, the black around included
    bool palette_stale_ = true;  // sixel's colour registers
    bool too_small_shown_ = false;
    unsigned long drawn_over_ = 0;  // the terminal's count when last drawn whole
    bool mouse_reports_ = false;
    term::MouseFollower mouse_;
};

}  // namespace pc
