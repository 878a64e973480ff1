#include "console/door/call_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/scripted_terminal.h"

using console::CallLimitReached;
using console::CallLimits;
using console::Clock;
using console::LimitedTerminal;
using console::PcKey;
using console::Screen;
using console::ScriptedTerminal;
using namespace std::chrono_literals;

namespace {

using Which = CallLimitReached::Which;

// The scripted terminal, counting how often the limits wait on it: an idle
// caller must cost a wait per deadline, not one per tick.
struct CountingTerminal : ScriptedTerminal {
    std::optional<PcKey> read_key_until(Clock::time_point deadline) override {
        ++waits;
        return ScriptedTerminal::read_key_until(deadline);
    }
    void sleep_until(Clock::time_point deadline) override {
        ++waits;
        ScriptedTerminal::sleep_until(deadline);
    }
    int waits = 0;
};

Clock::duration since_start(ScriptedTerminal& t) {
    return t.now() - Clock::time_point{};
}

// Row 25 of a screen, as text.
std::string bottom(const Screen& s) {
    return s.row_text(console::ROWS);
}

bool warns(const Screen& s, const char* warning) {
    return bottom(s).find(warning) != std::string::npos;
}

// A screen with something of its own on row 25.
Screen footer_screen() {
    Screen s;
    s.gotoxy(25, 25);
    s.write("FLiNT Application Generator v1.o");
    s.gotoxy(10, 5);
    return s;
}

// Reads keys until a limit is reached; the virtual time it was reached at.
Clock::duration read_until_the_end(LimitedTerminal& limited, ScriptedTerminal& inner,
                                   Which expected) {
    try {
        for (;;) limited.read_key();
    } catch (const CallLimitReached& e) {
        EXPECT_EQ(e.which, expected);
    }
    return since_start(inner);
}

TEST(TimeLeft, WarnsAMinuteAheadThenEndsAtTheMinute) {
    ScriptedTerminal inner;
    for (int i = 0; i < 20; ++i) {
        inner.silence(30s);
        inner.type("x");  // a busy caller: the idle limit never comes near
    }
    LimitedTerminal limited(inner, CallLimits{5min, 5min});
    limited.present(footer_screen());
    EXPECT_EQ(read_until_the_end(limited, inner, Which::time_left), 5min);

    // the warning came at four minutes and stayed, keys or not
    const Screen* first_warned = nullptr;
    Clock::duration at{};
    for (const auto& f : inner.frames())
        if (!first_warned && warns(f.screen, LimitedTerminal::TIME_WARNING)) {
            first_warned = &f.screen;
            at = f.at;
        }
    ASSERT_NE(first_warned, nullptr);
    EXPECT_EQ(at, 4min);
    EXPECT_TRUE(warns(inner.last_screen(), LimitedTerminal::TIME_WARNING));
    // drawn over row 25, cursor and the rest of the screen untouched
    EXPECT_EQ(first_warned->cursor_x(), 10);
    EXPECT_EQ(first_warned->at(console::COLUMNS, console::ROWS).ch, ' ');
    for (int y = 1; y < console::ROWS; ++y)
        EXPECT_EQ(first_warned->row_text(y), footer_screen().row_text(y));
}

TEST(TimeLeft, EndsDuringAPauseToo) {
    ScriptedTerminal inner;
    LimitedTerminal limited(inner, CallLimits{90s, std::nullopt});
    limited.present(footer_screen());
    limited.sleep_until(limited.now() + 60s);  // the warning comes in here, at 30 s
    EXPECT_TRUE(warns(inner.last_screen(), LimitedTerminal::TIME_WARNING));
    EXPECT_EQ(inner.frames().back().at, 30s);
    try {
        limited.sleep_until(limited.now() + 60s);
        FAIL() << "slept past the end of the call";
    } catch (const CallLimitReached& e) {
        EXPECT_EQ(e.which, Which::time_left);
    }
    EXPECT_EQ(since_start(inner), 90s);
}

TEST(TimeLeft, NoneLeftEndsAtTheFirstWait) {
    ScriptedTerminal inner;
    inner.type("x");
    LimitedTerminal limited(inner, CallLimits{0min, 5min});
    EXPECT_THROW(limited.read_key(), CallLimitReached);
    EXPECT_EQ(inner.keys_left(), 1u);
}

TEST(Idle, WarnsAMinuteAheadAndAKeyStartsTheWaitAgain) {
    CountingTerminal inner;
    inner.type("a");
    inner.silence(4min + 30s);  // warned at 4:00, answers at 4:30
    inner.type("b");
    inner.silence(20min);  // gone
    LimitedTerminal limited(inner, CallLimits{std::nullopt, 5min});
    limited.present(footer_screen());
    EXPECT_EQ(limited.read_key().ch, 'a');
    EXPECT_EQ(limited.read_key().ch, 'b');
    EXPECT_EQ(since_start(inner), 4min + 30s);
    // warned once, then the warning taken away by the key
    ASSERT_GE(inner.frames().size(), 2u);
    EXPECT_TRUE(
        warns(inner.frames()[inner.frames().size() - 2].screen, LimitedTerminal::IDLE_WARNING));
    EXPECT_EQ(inner.frames()[inner.frames().size() - 2].at, 4min);
    EXPECT_EQ(inner.last_screen(), footer_screen());

    inner.waits = 0;
    EXPECT_EQ(read_until_the_end(limited, inner, Which::idle), 4min + 30s + 5min);
    EXPECT_TRUE(warns(inner.frames().back().screen, LimitedTerminal::IDLE_WARNING));
    EXPECT_EQ(inner.frames().back().at, 4min + 30s + 4min);
    // five silent minutes: one wait to the warning, one to the end
    EXPECT_EQ(inner.waits, 2);
}

// Keys typed before the limit are read before it, however late they are read.
TEST(Idle, CountsOnlyWhileWaitingForAKey) {
    ScriptedTerminal inner;
    inner.type("k");
    LimitedTerminal limited(inner, CallLimits{std::nullopt, 5min});
    limited.sleep_until(limited.now() + 2min);
    EXPECT_EQ(limited.read_key().ch, 'k');
}

TEST(NoLimits, WaitsAsTheTerminalUnderneath) {
    CountingTerminal inner;
    inner.type("a");
    inner.silence(3h);
    inner.type("b");
    LimitedTerminal limited(inner, CallLimits{});
    EXPECT_EQ(limited.read_key().ch, 'a');
    EXPECT_EQ(limited.read_key().ch, 'b');
    EXPECT_EQ(since_start(inner), 3h);
    EXPECT_THROW(limited.read_key(), console::Terminated);  // the end of input still ends it
}

}  // namespace
