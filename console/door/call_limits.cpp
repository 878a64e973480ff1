/*
 * Wraps a terminal so that a call ends on time. Blocking reads and sleeps are cut into shorter
 * waits: each round asks check() what is due next, waits on the inner terminal until that or the
 * caller's deadline, and asks again. check() turns the warnings on and throws at a limit, while
 * show() redraws the last presented screen with or without a warning.
 */
#include "console/door/call_limits.h"

#include <algorithm>
#include <string_view>

#include "console/colours.h"

namespace console {

namespace {

constexpr auto WARNING_AHEAD = std::chrono::minutes(1);
constexpr uint8_t WARNING_ATTR = make_attr(colour::YELLOW, colour::RED);

// The warning drawn over row 25, never in its last cell (which would
// scroll a BBS terminal).
void overlay(Screen& s, std::string_view text) {
    // With a room of 79, a 59-character text starts at column 11 and ends at 69; a longer text
    // than the room is cut.
    const int room = COLUMNS - 1;
    const int length = std::min(static_cast<int>(text.size()), room);
    const int x0 = 1 + (room - length) / 2;
    for (int i = 0; i < length; ++i)
        s.at(x0 + i, ROWS) =
            Cell{static_cast<uint8_t>(text[static_cast<std::size_t>(i)]), WARNING_ATTR};
}

// An empty value means no bound, so the other one wins; comparing the optionals directly would
// rank the empty one first.
std::optional<Clock::time_point> earliest(std::optional<Clock::time_point> a,
                                          std::optional<Clock::time_point> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

}  // namespace

LimitedTerminal::LimitedTerminal(Terminal& inner, CallLimits limits)
    : ForwardingTerminal(inner), idle_(limits.idle), last_key_(inner.now()) {
    if (limits.time_left) time_end_ = inner.now() + *limits.time_left;
    pass_on_deadline();
}

// Must run again after each change to last_key_ or output_deadline_, or the inner terminal keeps
// an outdated bound.
void LimitedTerminal::pass_on_deadline() {
    std::optional<Clock::time_point> idle_end;
    if (idle_) idle_end = last_key_ + *idle_;
    inner().set_output_deadline(earliest(earliest(time_end_, idle_end), output_deadline_));
}

void LimitedTerminal::set_output_deadline(std::optional<Clock::time_point> deadline) {
    output_deadline_ = deadline;
    pass_on_deadline();
}

void LimitedTerminal::show() {
    if (!last_) return;
    if (!time_warned_ && !idle_warned_) return inner().present(*last_);
    // The warning goes on a copy, so last_ stays clean and can be shown again once a key clears
    // the idle warning.
    Screen s = *last_;
    overlay(s, time_warned_ ? TIME_WARNING : IDLE_WARNING);
    inner().present(s);
}

void LimitedTerminal::present(const Screen& screen) {
    last_ = screen;
    show();
}

std::optional<Clock::time_point> LimitedTerminal::check(bool waiting_for_key) {
    const Clock::time_point t = inner().now();
    std::optional<Clock::time_point> next;
    auto limit_reached = [&](CallLimitReached::Which which) {
        // the call is over: what follows is drawn without the warning
        time_warned_ = idle_warned_ = false;
        throw CallLimitReached(which);
    };
    if (time_end_) {
        if (t >= *time_end_) limit_reached(CallLimitReached::Which::time_left);
        if (!time_warned_ && t >= *time_end_ - WARNING_AHEAD) {
            // Set before show(), which reads the flag to decide what to draw.
            time_warned_ = true;
            show();
        }
        // With five minutes left this is minute 4, then minute 5 once warned; with under a minute
        // left, the first check warns at once.
        next = time_warned_ ? *time_end_ : *time_end_ - WARNING_AHEAD;
    }
    if (idle_ && waiting_for_key) {
        const Clock::time_point end = last_key_ + *idle_;
        if (t >= end) limit_reached(CallLimitReached::Which::idle);
        if (!idle_warned_ && t >= end - WARNING_AHEAD) {
            idle_warned_ = true;
            show();
        }
        next = earliest(next, idle_warned_ ? end : end - WARNING_AHEAD);
    }
    return next;
}

std::optional<PcKey> LimitedTerminal::read_key_until(Clock::time_point deadline) {
    for (;;) {
        const std::optional<Clock::time_point> due = check(true);
        const Clock::time_point until = due ? std::min(*due, deadline) : deadline;
        if (const std::optional<PcKey> k = inner().read_key_until(until)) {
            last_key_ = inner().now();
            pass_on_deadline();
            if (idle_warned_) {
                idle_warned_ = false;
                show();
            }
            return k;
        }
        if (inner().now() >= deadline) {
            // A limit that falls on the deadline itself throws here instead of passing as a plain
            // timeout.
            check(true);
            return std::nullopt;
        }
    }
}

PcKey LimitedTerminal::read_key() {
    if (!time_end_ && !idle_) {
        const PcKey k = inner().read_key();
        last_key_ = inner().now();
        pass_on_deadline();
        return k;
    }
    for (;;) {
        if (const auto k = read_key_until(Clock::time_point::max())) return *k;
    }
}

void LimitedTerminal::sleep_until(Clock::time_point deadline) {
    for (;;) {
        // Checked before the deadline test, so even a sleep already due notices that the time is
        // up.
        const std::optional<Clock::time_point> due = check(false);
        if (inner().now() >= deadline) return;
        inner().sleep_until(due ? std::min(*due, deadline) : deadline);
    }
}

}  // namespace console
