/*
 * Plays a script of keys, silences and output stops in place of a user at a terminal. Time is
 * simulated: elapsed_ is moved forward by scripted silences, deadlines and added delays, with no
 * real waiting. Key reads and sleeps use up the script from its front, while present() keeps the
 * screens shown and ask() serves prepared replies.
 */
#include "console/scripted_terminal.h"

#include <algorithm>
#include <stdexcept>

#include "console/escapes.h"
#include "console/replies.h"

namespace console {

void ScriptedTerminal::push(std::initializer_list<PcKey> keys) {
    for (PcKey k : keys) push(k);
}

void ScriptedTerminal::type(std::string_view text) {
    for (char c : text) push(plain(static_cast<uint8_t>(c)));
}

// Silences and output stops share the queue with the keys, so both are left out of the count.
std::size_t ScriptedTerminal::keys_left() const {
    return static_cast<std::size_t>(std::count_if(
        script_.begin(), script_.end(),
        [](const Step& s) { return s.silence == Clock::duration{} && !s.stop_output; }));
}

// A stop takes effect only once it reaches the front, after the keys and silences queued before
// it.
void ScriptedTerminal::take_output_stop() {
    while (!script_.empty() && script_.front().stop_output) {
        output_stopped_ = true;
        script_.pop_front();
    }
}

void ScriptedTerminal::present(const Screen& screen) {
    if (output_stopped_) {
        if (!output_deadline_)
            throw std::logic_error("the output waits for ever for a user who takes nothing");
        // The max keeps the clock from running backwards when the deadline has already passed.
        elapsed_ = std::max(elapsed_, *output_deadline_ - Clock::time_point{});
        throw Terminated(1);
    }
    last_ = screen;
    if (keep_log_) frames_.push_back(Frame{elapsed_, screen});
}

void ScriptedTerminal::pass_time(Clock::duration until) {
    take_output_stop();
    // A key at the front ends the loop early, leaving elapsed_ short of `until`. A silence of 5 s
    // with `until` 2 s away is cut to 3 s and stays at the front.
    while (elapsed_ < until && !script_.empty() && script_.front().silence > Clock::duration{}) {
        Step& s = script_.front();
        const Clock::duration step = std::min(s.silence, until - elapsed_);
        elapsed_ += step;
        s.silence -= step;
        if (s.silence == Clock::duration{}) script_.pop_front();
        take_output_stop();
    }
}

PcKey ScriptedTerminal::read_key() {
    take_output_stop();
    while (!script_.empty() && script_.front().silence > Clock::duration{})
        pass_time(elapsed_ + script_.front().silence);
    take_output_stop();
    if (script_.empty()) throw Terminated(1);
    const PcKey k = script_.front().key;
    script_.pop_front();
    ++keys_read_;
    return k;
}

std::optional<PcKey> ScriptedTerminal::read_key_until(Clock::time_point deadline) {
    pass_time(deadline - Clock::time_point{});
    // Silence still at the front means the next key comes after the deadline. A silence ending
    // exactly on the deadline is already popped, so its key is returned; an empty script ends in
    // read_key()'s Terminated.
    if (!script_.empty() && script_.front().silence > Clock::duration{}) {
        elapsed_ = std::max(elapsed_, deadline - Clock::time_point{});
        return std::nullopt;
    }
    return read_key();
}

void ScriptedTerminal::sleep_until(Clock::time_point deadline) {
    if (deadline > now()) {
        pass_time(deadline - Clock::time_point{});
        // pass_time() may have halted at an unread key, but a sleep lasts its full time
        // regardless.
        elapsed_ = deadline - Clock::time_point{};
    }
    // late_ and stops_ are looked up by this zero-based number, which also counts sleeps whose
    // deadline had passed.
    const std::size_t sleep = sleeps_++;
    if (const auto late = late_.find(sleep); late != late_.end()) elapsed_ += late->second;
    if (stops_.count(sleep)) ++continues_;
}

void ScriptedTerminal::send_raw(std::string_view bytes) {
    raw_ += bytes;
    if (bytes.find(esc::DA1) == std::string_view::npos) return;
    for (std::string& r : answers_) replies_.push_back(std::move(r));
    answers_.clear();
}

Terminal::Answers ScriptedTerminal::ask(std::string_view questions) {
    ++asks_;
    replies_.clear();
    send_raw(std::string(questions) + esc::DA1);
    Answers a;
    // With replies X, DA1's answer, Y: X is collected, the answer ends the collecting, and Y goes
    // back for take_reply().
    while (!replies_.empty()) {
        std::string r = std::move(replies_.front());
        replies_.pop_front();
        const bool da1 = reply::whole(r, reply::device_attributes).has_value();
        if (da1 && !a.device_attributes) {
            a.device_attributes = std::move(r);
        } else if (!a.device_attributes) {
            a.replies.push_back(std::move(r));
        } else {
            replies_.push_front(std::move(r));  // came after DA1's answer: a late reply
            break;
        }
    }
    // Only the first unanswered ask costs ASK_BOUND; silent_ spares later ones the wait.
    if (!a.device_attributes && !silent_) {
        elapsed_ += ASK_BOUND;
        silent_ = true;
    }
    return a;
}

std::optional<std::string> ScriptedTerminal::take_reply() {
    if (replies_.empty()) return std::nullopt;
    std::string r = std::move(replies_.front());
    replies_.pop_front();
    return r;
}

std::optional<MouseEvent> ScriptedTerminal::take_mouse() {
    if (mouse_.empty()) return std::nullopt;
    const MouseEvent e = mouse_.front();
    mouse_.pop_front();
    return e;
}

const Screen& ScriptedTerminal::last_screen() const {
    return last_;
}

}  // namespace console
