/*
 * Holds no screen, key or timing state of its own: each override hands its arguments straight to
 * the wrapped terminal and returns that terminal's result. Decorators can be stacked, since the
 * wrapped object is itself just a Terminal; a call then runs from the outermost layer inwards
 * until one handles it. A call that the wrapped terminal makes on itself does not come back out
 * through the decorator.
 */
#pragma once
// A terminal laid over another that passes every call to it: the base of a
// decorator, which overrides only the calls it changes. A call added to
// Terminal is added here once, and reaches the wrapped terminal through
// every decorator without each having to remember it.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/terminal.h"

namespace console {

class ForwardingTerminal : public Terminal {
  public:
    // Keeps a reference and takes no ownership, so the wrapped terminal must outlive this object.
    explicit ForwardingTerminal(Terminal& inner) : inner_(inner) {}
    ForwardingTerminal(const ForwardingTerminal&) = delete;
    ForwardingTerminal& operator=(const ForwardingTerminal&) = delete;

    void present(const Screen& screen) override { inner_.present(screen); }
    void present_last(const Screen& screen) override { inner_.present_last(screen); }
    PcKey read_key() override { return inner_.read_key(); }
    // Forwarded separately from read_key(), so a decorator that changes keys must override both.
    std::optional<PcKey> read_key_until(Clock::time_point deadline) override {
        return inner_.read_key_until(deadline);
    }
    void set_output_deadline(std::optional<Clock::time_point> deadline) override {
        inner_.set_output_deadline(deadline);
    }
    Clock::time_point now() override { return inner_.now(); }
    void sleep_until(Clock::time_point deadline) override { inner_.sleep_until(deadline); }
    unsigned long continues() const override { return inner_.continues(); }
    unsigned long drawn_over() const override { return inner_.drawn_over(); }

    void send_raw(std::string_view bytes) override { inner_.send_raw(bytes); }
    std::optional<CellPixels> cell_pixels() override { return inner_.cell_pixels(); }
    std::optional<Cells> size_in_cells() override { return inner_.size_in_cells(); }
    void redraw_all_next() override { inner_.redraw_all_next(); }
    // The string arrives by value and is moved on, so passing it through a layer does not copy its
    // text.
    void host_takes_screen(std::string leaving) override {
        inner_.host_takes_screen(std::move(leaving));
    }
    void host_gives_screen_back() override { inner_.host_gives_screen_back(); }
    // Default arguments follow the static type of the call, so the default is repeated here for
    // callers holding a ForwardingTerminal.
    void set_mouse_reports(MouseReports reports,
                           MouseMotion motion = MouseMotion::button_held) override {
        inner_.set_mouse_reports(reports, motion);
    }
    std::optional<MouseEvent> take_mouse() override { return inner_.take_mouse(); }
    std::optional<std::string> take_reply() override { return inner_.take_reply(); }
    Answers ask(std::string_view questions) override { return inner_.ask(questions); }
    Colours colours() const override { return inner_.colours(); }
    void set_key_reports(KeyReports reports) override { inner_.set_key_reports(reports); }

  protected:
    Terminal& inner() { return inner_; }
    // A reference member does not pass on constness; this overload keeps const methods of a
    // decorator to the wrapped terminal's const calls.
    const Terminal& inner() const { return inner_; }

  private:
    Terminal& inner_;
};

}  // namespace console
