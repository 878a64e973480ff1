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
#include <string>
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

    // For a host that draws in the terminal: every byte it sent, its
    // questions answered, its mouse reports and the terminal's size.
    void send_raw(std::string_view bytes) override;
    const std::string& raw() const { return raw_; }
    void clear_raw() { raw_.clear(); }
    // The terminal answers the next request for its device attributes
    // (CSI c) with these replies, in order, as soon as it is sent.
    void answer_queries(std::vector<std::string> replies) { answers_ = std::move(replies); }
    std::optional<std::string> take_reply() override;
    // Sends the questions and DA1's request as send_raw does, and gives the
    // replies answer_queries set; without DA1's answer among them the
    // virtual clock runs on by ASK_BOUND, and later asks wait no more.
    Answers ask(std::string_view questions) override;
    // How many asks were made, and how long the last one waited.
    unsigned asks() const { return asks_; }
    void set_colours(Colours colours) { colours_ = colours; }
    Colours colours() const override { return colours_; }
    void set_key_reports(KeyReports reports) override { key_reports_ = reports; }
    KeyReports key_reports() const { return key_reports_; }
    void push_mouse(const MouseEvent& e) { mouse_.push_back(e); }
    std::optional<MouseEvent> take_mouse() override;
    void set_mouse_reports(MouseReports reports,
                           MouseMotion motion = MouseMotion::button_held) override {
        mouse_reports_ = reports;
        mouse_motion_ = motion;
    }
    MouseReports mouse_reports() const { return mouse_reports_; }
    MouseMotion mouse_motion() const { return mouse_motion_; }
    void set_cell_pixels(std::optional<CellPixels> cell) { cell_pixels_ = cell; }
    std::optional<CellPixels> cell_pixels() override { return cell_pixels_; }
    void set_size(std::optional<Cells> size) { size_ = size; }
    std::optional<Cells> size_in_cells() override { return size_; }
    void redraw_all_next() override { ++redraws_asked_; }
    unsigned redraws_asked() const { return redraws_asked_; }
    void host_takes_screen(std::string leaving) override { host_leaving_ = std::move(leaving); }
    void host_gives_screen_back() override { host_leaving_.reset(); }
    // What the host said takes its drawing away, while it has the screen.
    const std::optional<std::string>& host_leaving() const { return host_leaving_; }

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
    std::string raw_;
    std::vector<std::string> answers_;
    std::deque<std::string> replies_;
    std::deque<MouseEvent> mouse_;
    MouseReports mouse_reports_ = MouseReports::off;
    MouseMotion mouse_motion_ = MouseMotion::button_held;
    std::optional<CellPixels> cell_pixels_;
    std::optional<Cells> size_;
    unsigned redraws_asked_ = 0;
    std::optional<std::string> host_leaving_;
    unsigned asks_ = 0;
    bool silent_ = false;  // an ask went unanswered
    Colours colours_ = Colours::truecolor;
    KeyReports key_reports_ = KeyReports::legacy;
};

}  // namespace console
