#pragma once
// The real terminal: raw mode, a diffing renderer that sends the screen as
// UTF-8 (or CP437) with explicit PC colours, and a key decoder for the common
// terminal families. The terminal is restored when this object is destroyed,
// and also from a terminating signal.
#include <memory>

#include "console/terminal.h"

namespace console {

class TtyTerminal : public Terminal {
public:
    // Takes over standard input and output.
    TtyTerminal();
    ~TtyTerminal() override;
    TtyTerminal(const TtyTerminal&) = delete;
    TtyTerminal& operator=(const TtyTerminal&) = delete;

    void present(const Screen& screen) override;
    PcKey read_key() override;
    Clock::time_point now() override;
    void sleep_until(Clock::time_point deadline) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace console
