// Pauses on a terminal whose sleeps wake late, as real ones do: a run of
// pauses with only drawing between them keeps one schedule, so only the last
// wake-up shows however late an earlier one came, while a pause after a key
// read is measured from its own call.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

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

  private:
    Duration late_;
};

struct DelayCase {
    const char* name;
    Duration late;     // how late each sleep wakes
    Duration between;  // time drawing takes between one pause and the next
    bool key_between;  // a key is read between one pause and the next
    int pauses;        // of 150 ms each
    Duration total;    // from the first call to the end of the last pause
    int stalled = -1;  // a pause whose sleep wakes `stall` later still
    Duration stall{};
    bool stopped = false;  // the stall is a stop from outside, then a continue
};

void PrintTo(const DelayCase& c, std::ostream* os) {
    *os << c.name;
}

class Delays : public testing::TestWithParam<DelayCase> {};

TEST_P(Delays, LastAsLongAsTheClockSays) {
    const DelayCase& c = GetParam();
    LateTerminal term(c.late);
    const auto bound = console::bind(term);
    if (c.stalled >= 0 && c.stopped) term.stop_during(static_cast<std::size_t>(c.stalled), c.stall);
    if (c.stalled >= 0 && !c.stopped) term.wake_late(static_cast<std::size_t>(c.stalled), c.stall);
    for (int i = 0; i < c.pauses; ++i) {
        if (i > 0) {
            term.advance(c.between);
            if (c.key_between) {
                term.push(console::plain(' '));
                console::getch();
            }
        }
        console::delay(150);
    }
    EXPECT_EQ(term.elapsed(), c.total);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Delays,
    testing::Values(DelayCase{"OnTime", 0us, 0us, false, 9, 1350ms},
                    // A nine-step flash on a terminal that wakes 300 us late: 1350 ms
                    // and one wake-up, not nine.
                    DelayCase{"FlashWakingLate", 300us, 0us, false, 9, 1350ms + 300us},
                    // Drawing between the steps is part of the next step, however long.
                    DelayCase{"DrawingBetweenSteps", 300us, 2ms, false, 2, 300ms + 300us},
                    DelayCase{"LongDrawingBetweenSteps", 300us, 10ms, false, 2, 300ms + 300us},
                    // One step woken 20 ms late (a loaded machine) shortens the next
                    // step; the flash still ends on time.
                    DelayCase{"OneStepWokenLate", 0us, 0us, false, 9, 1350ms, 3, 20ms},
                    // Only the last wake-up shows.
                    DelayCase{"LastStepWokenLate", 0us, 0us, false, 9, 1370ms, 8, 20ms},
                    // Suspended for ten seconds in the fourth step and continued: the
                    // steps after it keep their lengths instead of passing at once.
                    DelayCase{"StoppedInAStep", 0us, 0us, false, 9, 1350ms + 10s, 3, 10s, true},
                    // After a key read the next pause starts afresh from its call,
                    // whether the key came at once or after a while.
                    DelayCase{"AfterAKey", 300us, 0us, true, 2, 2 * (150ms + 300us)},
                    DelayCase{"AfterAKeyLongAfterTheLast", 300us, 10ms, true, 2,
                              150ms + 300us + 10ms + 150ms + 300us}),
    [](const testing::TestParamInfo<DelayCase>& info) { return info.param.name; });

}  // namespace
