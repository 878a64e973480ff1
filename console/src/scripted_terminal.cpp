#include "console/scripted_terminal.h"

namespace console {

void ScriptedTerminal::type(std::string_view text) {
    for (char c : text) keys_.push_back(plain(static_cast<uint8_t>(c)));
}

void ScriptedTerminal::present(const Screen& screen) {
    last_ = screen;
    if (keep_log_) frames_.push_back(Frame{elapsed_, screen});
}

PcKey ScriptedTerminal::read_key() {
    if (keys_.empty()) throw Terminated(1);
    PcKey k = keys_.front();
    keys_.pop_front();
    ++keys_read_;
    return k;
}

void ScriptedTerminal::sleep_until(Clock::time_point deadline) {
    if (deadline > now()) elapsed_ = deadline - Clock::time_point{};
    if (const auto late = late_.find(sleeps_++); late != late_.end()) elapsed_ += late->second;
}

const Screen& ScriptedTerminal::last_screen() const { return last_; }

}  // namespace console
