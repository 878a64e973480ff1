#pragma once
// A terminal for tests: keys come from a script, time is a virtual clock that
// advances only when the program sleeps, waits through a silence of the
// script, or a test says time passed, and every presented screen is logged
// with the virtual time it was presented at.
#include <cstddef>
#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace console {

class ScriptedTerminal : public Terminal {
  public:
    struct Frame {
        Clock::duration at;  // virtual time since the terminal was made
        Screen screen;
    };

    ScriptedTerminal() = default;
    explicit ScriptedTerminal(std::initializer_list<PcKey> keys) { push(keys); }

    // Queues keys to be read in order.
    void push(PcKey k) { script_.push_back({k, {}}); }
    void push(std::initializer_list<PcKey> keys);
    // Queues each byte of text as a plain character key.
    void type(std::string_view text);
    // The caller types nothing for this long: once the keys before it have
    // been read, the keys after it arrive only when the clock has gone that
    // far on (sleeping counts, as time passes for a caller too).
    void silence(Clock::duration d) { script_.push_back({{}, d}); }
    // Once the keys before it have been read, the user takes no more output
    // (a client that stopped reading): the next present waits until the
    // output deadline and ends the program there as a hangup does
    // (Terminated(1)); without a deadline it would wait for ever, which
    // fails the test (std::logic_error).
    void stop_taking_output() { script_.push_back({{}, {}, true}); }
    std::optional<Clock::time_point> output_deadline() const { return output_deadline_; }
    void set_output_deadline(std::optional<Clock::time_point> deadline) override {
        output_deadline_ = deadline;
    }

    void present(const Screen& screen) override;
    // Returns the next scripted key; when the script is exhausted the input
    // has ended, which ends the program as a closed standard input would.
    PcKey read_key() override;
    // Waits through a silence only up to the deadline.
    std::optional<PcKey> read_key_until(Clock::time_point deadline) override;
    Clock::time_point now() override { return Clock::time_point{} + elapsed_; }
    void sleep_until(Clock::time_point deadline) override;

    // Sleep number `sleep` (0 the first) wakes `late` after its deadline, as
    // a loaded machine wakes a program late.
    void wake_late(std::size_t sleep, Clock::duration late) { late_[sleep] = late; }
    // Sleep number `sleep` is suspended by job control for `stopped` and
    // then continued.
    void stop_during(std::size_t sleep, Clock::duration stopped) {
        late_[sleep] = stopped;
        stops_.insert(sleep);
    }
    unsigned long continues() const override { return continues_; }
    // Time passes outside any sleep, as drawing or a slow machine takes it.
    void advance(Clock::duration d) { elapsed_ += d; }

    Clock::duration elapsed() const { return elapsed_; }
    const std::vector<Frame>& frames() const { return frames_; }
    const Screen& last_screen() const;
    std::size_t keys_left() const;
    std::size_t keys_read() const { return keys_read_; }
    // Turning the log off keeps long scripted runs small; the last screen is
    // still kept.
    void keep_log(bool keep) { keep_log_ = keep; }

  private:
    // A key, a silence before the next one, or the end of output.
    struct Step {
        PcKey key;
        Clock::duration silence;
        bool stop_output = false;
    };
    // Takes the end of output when the script has come to it.
    void take_output_stop();
    // Lets the clock run on to `until`, through silences on the way.
    void pass_time(Clock::duration until);

    std::deque<Step> script_;
    std::vector<Frame> frames_;
    Screen last_;
    Clock::duration elapsed_{};
    std::map<std::size_t, Clock::duration> late_;
    std::set<std::size_t> stops_;
    unsigned long continues_ = 0;
    std::size_t sleeps_ = 0;
    std::size_t keys_read_ = 0;
    bool keep_log_ = true;
    bool output_stopped_ = false;
    std::optional<Clock::time_point> output_deadline_;
};

}  // namespace console
