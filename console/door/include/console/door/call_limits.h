#pragma once
// The limits a BBS puts on a call, kept by a Terminal over any other: the
// time the caller has left on the board, and how long they may sit without
// pressing a key. Driven by the inner terminal's clock, so a test's virtual
// clock drives it as the real one does.
//
// A minute before a limit is reached, a line on row 25 says so, drawn over
// what the screen has there (the screen itself is not changed); a key takes
// the idle warning away, the time-left warning stays. When a limit is
// reached, the blocking call that noticed throws CallLimitReached; the
// program ends the call as if the caller had left (FLiNTAPP: as Esc does,
// through the farewell screen, no application written).
//
// The limits bound the output too: a caller who takes no output (a link that
// stalled, a client that stopped reading) when either passes has gone, and
// the inner terminal ends the program as for a hangup (Terminated(1),
// nothing written): the farewell could not reach them anyway.
//
// Waits sleep to the next deadline and no further: an idle caller costs no
// wake-ups but the one for the warning and the one for the end. The idle
// time counts while the program waits for a key; keys typed during a pause
// count once they are read.
#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include "console/forwarding_terminal.h"
#include "console/terminal.h"

namespace console {

struct CallLimits {
    std::optional<Clock::duration> time_left;  // from the start of the call
    std::optional<Clock::duration> idle;       // the longest wait for a key
};

struct CallLimitReached : std::exception {
    enum class Which { time_left, idle };
    explicit CallLimitReached(Which w) : which(w) {}
    const char* what() const noexcept override {
        return which == Which::time_left ? "no time left" : "idle too long";
    }
    Which which;
};

// Every call it does not limit reaches the inner terminal unchanged.
class LimitedTerminal : public ForwardingTerminal {
  public:
    // The warnings' texts, each shown centred on row 25.
    static constexpr const char* TIME_WARNING =
        " One minute left on the board: the door closes after it. ";
    static constexpr const char* IDLE_WARNING =
        " Still there?  The door closes in one minute unless you press a key. ";

    LimitedTerminal(Terminal& inner, CallLimits limits);
    LimitedTerminal(const LimitedTerminal&) = delete;
    LimitedTerminal& operator=(const LimitedTerminal&) = delete;

    void present(const Screen& screen) override;
    // The program's last screen, without a warning over it.
    void present_last(const Screen& screen) override { inner().present(screen); }
    PcKey read_key() override;
    std::optional<PcKey> read_key_until(Clock::time_point deadline) override;
    void sleep_until(Clock::time_point deadline) override;
    // The output's bound is the earliest of this one and the limits'.
    void set_output_deadline(std::optional<Clock::time_point> deadline) override;

  private:
    // Shows a warning whose time has come, throws at a limit; the next time
    // something is due (or nothing).
    std::optional<Clock::time_point> check(bool waiting_for_key);
    void show();
    // Tells the inner terminal when the earlier limit passes.
    void pass_on_deadline();

    std::optional<Clock::time_point> time_end_;
    std::optional<Clock::duration> idle_;
    Clock::time_point last_key_;
    bool time_warned_ = false;
    bool idle_warned_ = false;
    std::optional<Screen> last_;
    // The output's bound set from outside, over the limits' own.
    std::optional<Clock::time_point> output_deadline_;
};

}  // namespace console
