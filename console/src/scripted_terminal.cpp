#include "console/scripted_terminal.h"

#include <algorithm>

namespace console {

void ScriptedTerminal::push(std::initializer_list<PcKey> keys) {
    for (PcKey k : keys) push(k);
}

void ScriptedTerminal::type(std::string_view text) {
    for (char c : text) push(plain(static_cast<uint8_t>(c)));
}

std::size_t ScriptedTerminal::keys_left() const {
    return static_cast<std::size_t>(
        std::count_if(script_.begin(), script_.end(),
                      [](const Step& s) { return s.silence == Clock::duration{}; }));
}

void ScriptedTerminal::present(const Screen& screen) {
    last_ = screen;
    if (keep_log_) frames_.push_back(Frame{elapsed_, screen});
}

void ScriptedTerminal::pass_time(Clock::duration until) {
    while (elapsed_ < until && !script_.empty() && script_.front().silence > Clock::duration{}) {
        Step& s = script_.front();
        const Clock::duration step = std::min(s.silence, until - elapsed_);
        elapsed_ += step;
        s.silence -= step;
        if (s.silence == Clock::duration{}) script_.pop_front();
    }
}

PcKey ScriptedTerminal::read_key() {
    while (!script_.empty() && script_.front().silence > Clock::duration{})
        pass_time(elapsed_ + script_.front().silence);
    if (script_.empty()) throw Terminated(1);
    const PcKey k = script_.front().key;
    script_.pop_front();
    ++keys_read_;
    return k;
}

std::optional<PcKey> ScriptedTerminal::read_key_until(Clock::time_point deadline) {
    pass_time(deadline - Clock::time_point{});
    if (!script_.empty() && script_.front().silence > Clock::duration{}) {
        elapsed_ = std::max(elapsed_, deadline - Clock::time_point{});
        return std::nullopt;
    }
    return read_key();
}

void ScriptedTerminal::sleep_until(Clock::time_point deadline) {
    if (deadline > now()) {
        pass_time(deadline - Clock::time_point{});
        elapsed_ = deadline - Clock::time_point{};
    }
    const std::size_t sleep = sleeps_++;
    if (const auto late = late_.find(sleep); late != late_.end()) elapsed_ += late->second;
    if (stops_.count(sleep)) ++continues_;
}

const Screen& ScriptedTerminal::last_screen() const {
    return last_;
}

}  // namespace console
