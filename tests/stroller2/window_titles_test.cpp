// The window's pace steps and what its title bar says after them.
#include "stroller2/pc/window_titles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "stroller2/pc/pace.h"
#include "support/print_name.h"

namespace {

// The cases below print as their names.
using support::PrintTo;

// The pace after a run of steps from the start; 'S' slower, 'F' faster.
struct PaceCase {
    const char* name;
    // Any letter other than 'S' is taken as a step faster.
    const char* steps;
    std::vector<double> after_each;  // microseconds per count after each step
    std::vector<bool> moved;         // whether each step changed it
};

class PaceTest : public testing::TestWithParam<PaceCase> {};

TEST_P(PaceTest, StepsBetweenAQuarterAndFour) {
    const PaceCase& c = GetParam();
    pc::Pace pace;
    EXPECT_EQ(pace.microseconds_per_count(), 1.0);
    // The letters of steps set how long the run is, and both vectors are indexed by the same i
    // without a bounds check, so a row needs one entry in each per letter.
    for (std::size_t i = 0; c.steps[i] != '\0'; ++i) {
        const bool moved = c.steps[i] == 'S' ? pace.slower() : pace.faster();
        EXPECT_EQ(moved, c.moved[i]) << "step " << i;
        // Comparing doubles exactly works here because 0.25, 0.5, 1, 2 and 4 are powers of two,
        // held without rounding.
        EXPECT_EQ(pace.microseconds_per_count(), c.after_each[i]) << "step " << i;
    }
}

// A step past either end returns false and leaves the pace alone: SSS goes from 1 to 2, to 4, and
// stays at 4. Refused steps are not saved up: in FFFFS the third and fourth F stay at 0.25, and
// the S after them gives 0.5 at once.
INSTANTIATE_TEST_SUITE_P(
    Steps, PaceTest,
    testing::Values(PaceCase{"SlowerToTheEnd", "SSS", {2, 4, 4}, {true, true, false}},
                    PaceCase{"FasterToTheEnd", "FFF", {0.5, 0.25, 0.25}, {true, true, false}},
                    PaceCase{"BackAndForth", "SFFS", {2, 1, 0.5, 1}, {true, true, true, true}},
                    PaceCase{"AtTheEndAndBack",
                             "FFFFS",
                             {0.5, 0.25, 0.25, 0.25, 0.5},
                             {true, true, false, false, true}}),
    [](const testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

struct PaceTitleCase {
    const char* name;
    const char* steps;
    const char* title;
};

class PaceTitleTest : public testing::TestWithParam<PaceTitleCase> {};

TEST_P(PaceTitleTest, NamesTheMicrosecondsPerCount) {
    const PaceTitleCase& c = GetParam();
    pc::Pace pace;
    // The results are dropped, so a row may step past the end: the third S of SSS is refused and
    // the title still says 4.
    for (const char* s = c.steps; *s != '\0'; ++s) *s == 'S' ? pace.slower() : pace.faster();
    EXPECT_EQ(pc::pace_title(pace), c.title);
}

// SF goes to 2 and back to 1. Whole paces are written without a decimal point, fractions with only
// the digits they need.
INSTANTIATE_TEST_SUITE_P(
    Titles, PaceTitleTest,
    testing::Values(PaceTitleCase{"Quarter", "FF", "STROLLER2 - pause 0.25 us per count"},
                    PaceTitleCase{"Half", "F", "STROLLER2 - pause 0.5 us per count"},
                    PaceTitleCase{"One", "SF", "STROLLER2 - pause 1 us per count"},
                    PaceTitleCase{"Two", "S", "STROLLER2 - pause 2 us per count"},
                    PaceTitleCase{"Four", "SSS", "STROLLER2 - pause 4 us per count"}),
    [](const testing::TestParamInfo<PaceTitleCase>& info) { return std::string(info.param.name); });

TEST(WindowTitle, SaysHowToLetGoOfTheMouseOnlyWhileItIsHeld) {
    EXPECT_EQ(pc::window_title(true), "STROLLER2 - Ctrl+F10 releases the mouse");
    EXPECT_EQ(pc::window_title(false), "STROLLER2");
}

TEST(WindowTitle, NamesTheSavedFileOrWhyNot) {
    EXPECT_EQ(pc::saved_title("stroller2-004.png"), "STROLLER2 - saved stroller2-004.png");
    // The reason is carried over whole, its own colon included.
    EXPECT_EQ(pc::not_saved_title("stroller2-000.png: No space left on device"),
              "STROLLER2 - no screenshot: stroller2-000.png: No space left on device");
}

}  // namespace
