// Pauses on a terminal whose sleeps wake late, as real ones do: the steps of
// an effect keep to the clock, so only the last wake-up shows, while a pause
// that comes well after the previous one is measured from its own call.
#include <gtest/gtest.h>

#include <chrono>

#include "console/conio.h"
#include "console/scripted_terminal.h"

namespace {

using namespace std::chrono_literals;
using Duration = console::Clock::duration;

// Every sleep ends `late` after its deadline.
class LateTerminal : public console::ScriptedTerminal {
  public:
    explicit LateTerminal(Duration late) : late_(late) {}
    void sleep_until(console::Clock::time_point deadline) override {
        ScriptedTerminal::sleep_until(deadline + late_);
    }
    // Time passing between pauses (drawing, a key read), with no lateness.
    void pass(Duration d) { ScriptedTerminal::sleep_until(now() + d); }

  private:
    Duration late_;
};

struct DelayCase {
    const char* name;
    Duration late;     // how late each sleep wakes
    Duration between;  // time passing between one pause and the next
    int pauses;        // of 150 ms each
    Duration total;    // from the first call to the end of the last pause
};

class Delays : public testing::TestWithParam<DelayCase> {};

TEST_P(Delays, LastAsLongAsTheClockSays) {
    const DelayCase& c = GetParam();
    LateTerminal term(c.late);
    console::bind(term);
    for (int i = 0; i < c.pauses; ++i) {
        if (i > 0) term.pass(c.between);
        console::delay(150);
    }
    EXPECT_EQ(term.elapsed(), c.total);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Delays,
    testing::Values(DelayCase{"OnTime", 0us, 0us, 9, 1350ms},
                    // A nine-step flash on a terminal that wakes 300 us late: 1350 ms
                    // and one wake-up, not nine.
                    DelayCase{"FlashWakingLate", 300us, 0us, 9, 1350ms + 300us},
                    // Drawing between the steps is part of the next step.
                    DelayCase{"DrawingBetweenSteps", 300us, 2ms, 2, 300ms + 300us},
                    // A pause well after the last one starts afresh from its call.
                    DelayCase{"LongAfterTheLast", 300us, 10ms, 2,
                              150ms + 300us + 10ms + 150ms + 300us}),
    [](const testing::TestParamInfo<DelayCase>& info) { return info.param.name; });

}  // namespace
