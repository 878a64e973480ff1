// The event manager over the emulated PC: the keyboard's 20-poll repeat, the
// mouse's any-motion rule, the joystick's dead band and its calibration.
#include "stroller2/evntmngr.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"
#include "support/demo_state.h"
#include "support/print_name.h"

namespace {

// The cases below print as their names.
using support::PrintTo;

using namespace stroller2;

// A host whose outside world is a script run at every pump.
struct ScriptHost : pc::Host {
    // Pumps completed so far. The device reads pump the host, so the total tells how many of them
    // a call made.
    int pumps = 0;
    std::function<void(pc::Machine&, int)> on_pump;  // (machine, pump number from 0)
    bool video_mode_changed(uint8_t) override { return true; }
    void present() override {}
    void pump() override {
        // An empty script is allowed, and calling an empty std::function would throw. The number
        // is passed before it is raised, so the first pump is 0 and the total afterwards is one
        // more than the last number seen.
        if (on_pump) on_pump(pc::machine(), pumps);
        ++pumps;
    }
    // Returns at once, so no test waits for real time to pass.
    void sleep_until(pc::Clock::time_point) override {}
};

class Events : public ::testing::Test {
  protected:
    void SetUp() override {
        // The machine, the repeat state and the calibration values live outside the fixture, so
        // they are reset before each test; several cases count on starting from zeros and an empty
        // keyboard buffer.
        support::reset_demo();
        attached_.emplace(host);
    }
    pc::Machine& m() { return pc::machine(); }
    // Game-port reads that make readstick count `count`.
    static uint32_t reads(uint16_t count) { return count - 1u; }
    // Plugs the stick in and sets both axes by the counts readstick is to return: stick(300, 300)
    // stores 299 reads for each, since the read that finds the bit clear is counted too.
    void stick(uint16_t cx, uint16_t cy) {
        m().game_port.connected = true;
        m().game_port.axis_reads = {reads(cx), reads(cy)};
    }
    ScriptHost host;
    // Declared after the host so that it is destroyed first, while the host it was built from
    // still exists.
    std::optional<pc::Attachment> attached_;
};

// --- keyboard --------------------------------------------------------------

struct Poll {
    std::vector<uint8_t> typed;  // scan codes typed before this poll
    int16_t expected;
    int times = 1;  // the same poll, repeated
};

struct KeyCase {
    const char* name;
    std::vector<Poll> polls;
};

class KeyRepeat : public Events, public ::testing::WithParamInterface<KeyCase> {};

// The repeat state carries over from one poll to the next, so the polls of a case form one
// sequence and must run in order.
TEST_P(KeyRepeat, PollByPoll) {
    int n = 0;
    for (const Poll& p : GetParam().polls) {
        // The scan code goes in the high byte with character 0, so 75 becomes 0x4B00. All keys of
        // a step are in the buffer before its first poll.
        for (uint8_t scan : p.typed) m().push_key(static_cast<uint16_t>(scan << 8));
        // n runs on through the whole case, so a failure names the poll's place in the sequence.
        // The first mismatch ends the case, because later polls depend on the state it left.
        for (int i = 0; i < p.times; ++i, ++n)
            ASSERT_EQ(getevent(KEYBOARD_EVENTS), p.expected) << "poll " << n;
    }
}

// A key gives its event on the poll that reads it and on the next 20, 21 in all, and a newer key
// takes over with a full count of its own. The runs of 25 empty polls are longer than a whole
// repeat, so a repeat that was merely paused would show up.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyRepeat,
    ::testing::Values(
        KeyCase{"left_reported_on_21_polls", {{{75}, LEFT}, {{}, LEFT, 20}, {{}, NOEVENT, 3}}},
        KeyCase{"up_replaces_a_repeating_left",
                {{{75}, LEFT}, {{}, LEFT, 7}, {{72}, UP}, {{}, UP, 20}, {{}, NOEVENT}}},
        KeyCase{"tab_stops_the_repeat", {{{75}, LEFT}, {{}, LEFT, 3}, {{15}, NOEVENT, 25}}},
        KeyCase{"a_letter_stops_the_repeat", {{{75}, LEFT}, {{}, LEFT, 3}, {{30}, NOEVENT, 25}}},
        KeyCase{"keys_waiting_are_read_one_per_poll",
                {{{77, 80}, RIGHT}, {{}, DOWN}, {{}, DOWN, 20}, {{}, NOEVENT}}},
        KeyCase{"each_key_its_event",
                {{{28}, LBUTTON},
                 {{76}, RBUTTON},
                 {{72}, UP},
                 {{80}, DOWN},
                 {{75}, LEFT},
                 {{77}, RIGHT}}},
        KeyCase{"nothing_typed", {{{}, NOEVENT, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Looks at the counter behind the 21 reports: 20 after the poll that reads the key, 1 after 19
// more polls, 0 after the next.
TEST_F(Events, RepeatStateAfterTheLastRepeatedPoll) {
    m().push_key(0x4B00);
    getevent(KEYBOARD_EVENTS);
    EXPECT_EQ(lastkey, LEFT_ARROW);
    EXPECT_EQ(keycount, 20);
    for (int i = 0; i < 19; ++i) getevent(KEYBOARD_EVENTS);
    EXPECT_EQ(lastkey, LEFT_ARROW);
    EXPECT_EQ(keycount, 1);
    getevent(KEYBOARD_EVENTS);
    // The poll that makes the last report also clears the key, so no extra poll is needed to end
    // the repeat.
    EXPECT_EQ(lastkey, 0);
    EXPECT_EQ(keycount, 0);
}

// Gives every device something to report, so that any read, pump or countdown made under a mask of
// 0 would change one of the values checked.
TEST_F(Events, AnEmptyMaskReadsNoDevice) {
    m().push_key(0x4B00);
    getevent(KEYBOARD_EVENTS);
    m().push_key(0x4800);
    m().mouse.installed = true;
    m().mouse.move(3, 3);
    m().mouse.buttons = 1;
    stick(1, 1);
    m().game_port.button_held = {true, true};
    EXPECT_EQ(getevent(0), NOEVENT);
    EXPECT_EQ(lastkey, LEFT_ARROW);
    EXPECT_EQ(keycount, 20);
    // The Up key is still waiting; only the Left before it was taken.
    EXPECT_EQ(m().keyboard.size(), 1u);
    EXPECT_EQ(m().mouse.motion_x, 3);
    EXPECT_EQ(host.pumps, 1);  // only the keyboard poll before it
}

// The countdown belongs to the keyboard poll: a poll of the mouse alone must not use up one of the
// 20 repeats.
TEST_F(Events, OtherDevicesLeaveTheRepeatAlone) {
    m().push_key(0x4B00);
    getevent(KEYBOARD_EVENTS);
    m().mouse.installed = true;
    getevent(MOUSE_EVENTS);
    EXPECT_EQ(keycount, 20);
}

// --- mouse -----------------------------------------------------------------

struct MouseCase {
    const char* name;
    int dx, dy;
    // Driver bits: 1 is left, 2 is right, 4 is middle.
    uint16_t buttons;
    int16_t expected;
};

class MousePoll : public Events, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MousePoll, MotionAndButtonsSinceTheLastPoll) {
    const MouseCase& c = GetParam();
    m().mouse.installed = true;
    m().mouse.move(c.dx, c.dy);
    m().mouse.buttons = c.buttons;
    EXPECT_EQ(getevent(MOUSE_EVENTS), c.expected);
    // x and y are the event manager's own variables, which keep the amount of motion while the
    // event word tells only its direction.
    EXPECT_EQ(x, c.dx);
    EXPECT_EQ(y, c.dy);
}

// Positive y is down, so (3, -2) gives RIGHT | UP. One unit is enough for a direction, as the
// mouse has no dead band.
INSTANTIATE_TEST_SUITE_P(
    Cases, MousePoll,
    ::testing::Values(
        MouseCase{"right_and_up", 3, -2, 0, RIGHT | UP}, MouseCase{"one_unit_left", -1, 0, 0, LEFT},
        MouseCase{"down_left", -5, 9, 0, LEFT | DOWN}, MouseCase{"still", 0, 0, 0, NOEVENT},
        MouseCase{"left_button", 0, 0, 1, LBUTTON}, MouseCase{"right_button", 0, 0, 2, RBUTTON},
        MouseCase{"middle_button_gives_nothing", 0, 0, 4, NOEVENT},
        MouseCase{"buttons_and_motion", 1, 0, 3, RIGHT | LBUTTON | RBUTTON}),
    [](const auto& info) { return std::string(info.param.name); });

// Buttons are reported by their present state, not by the change, so holding one gives its event
// until it is let go.
TEST_F(Events, AHeldLeftButtonIsReportedOnEveryPoll) {
    m().mouse.installed = true;
    m().mouse.buttons = 1;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(getevent(MOUSE_EVENTS), LBUTTON) << i;
    m().mouse.buttons = 0;
    EXPECT_EQ(getevent(MOUSE_EVENTS), NOEVENT);
}

// Reading the motion clears the driver's counters, so the second poll finds 0 and overwrites x
// with it.
TEST_F(Events, MotionIsReportedOnceAndThenRead) {
    m().mouse.installed = true;
    m().mouse.move(2, 0);
    EXPECT_EQ(getevent(MOUSE_EVENTS), RIGHT);
    EXPECT_EQ(getevent(MOUSE_EVENTS), NOEVENT);
    EXPECT_EQ(x, 0);
}

// Motion and a button left from before the call must not come out as an event on the first poll
// afterwards.
TEST_F(Events, InitEventsResetsTheMouseAndHidesItsPointer) {
    m().mouse.installed = true;
    m().mouse.move(9, 9);
    m().mouse.buttons = 2;
    init_events();
    EXPECT_FALSE(m().mouse.pointer_shown);
    EXPECT_EQ(getevent(MOUSE_EVENTS), NOEVENT);
}

// --- joystick --------------------------------------------------------------

struct StickCase {
    const char* name;
    // Centres are signed and readings unsigned, which matters for counts above 32767.
    int16_t xc, yc;   // centre readings
    uint16_t sx, sy;  // the stick's readings
    bool b1, b2;      // buttons held
    int16_t expected;
};

class StickPoll : public Events, public ::testing::WithParamInterface<StickCase> {};

TEST_P(StickPoll, DeadBandAroundTheCentre) {
    const StickCase& c = GetParam();
    // The centre is set directly here, so the dead band is tested apart from the calibration that
    // normally supplies it.
    xcent = c.xc;
    ycent = c.yc;
    stick(c.sx, c.sy);
    m().game_port.button_held = {c.b1, c.b2};
    EXPECT_EQ(getevent(JOYSTICK_EVENTS), c.expected);
}

// The band is lopsided: a count is low below centre - 4 and high above centre + 10. Around 300,
// readings 296 to 310 give nothing, while 295 is LEFT and 311 is RIGHT. As a signed 16-bit number
// 40000 is -25536, hence LEFT.
INSTANTIATE_TEST_SUITE_P(
    Cases, StickPoll,
    ::testing::Values(StickCase{"x296_nothing", 300, 300, 296, 300, false, false, NOEVENT},
                      StickCase{"x295_left", 300, 300, 295, 300, false, false, LEFT},
                      StickCase{"x310_nothing", 300, 300, 310, 300, false, false, NOEVENT},
                      StickCase{"x311_right", 300, 300, 311, 300, false, false, RIGHT},
                      StickCase{"y196_nothing", 300, 200, 300, 196, false, false, NOEVENT},
                      StickCase{"y195_up", 300, 200, 300, 195, false, false, UP},
                      StickCase{"y210_nothing", 300, 200, 300, 210, false, false, NOEVENT},
                      StickCase{"y211_down", 300, 200, 300, 211, false, false, DOWN},
                      // each axis against its own centre
                      StickCase{"axes_independent", 300, 100, 150, 150, false, false, LEFT | DOWN},
                      StickCase{"button1", 300, 300, 300, 300, true, false, LBUTTON},
                      StickCase{"button2", 300, 300, 300, 300, false, true, RBUTTON},
                      // a count above 32767 compares as a negative number
                      StickCase{"count_40000_reads_low", 300, 300, 40000, 300, false, false, LEFT}),
    [](const auto& info) { return std::string(info.param.name); });

// With no stick both counts come back as 0, which is below 300 - 4, so each axis gives its low
// direction.
TEST_F(Events, NoStickReadsAsLowOnBothAxes) {
    xcent = 300;
    ycent = 300;
    EXPECT_EQ(getevent(JOYSTICK_EVENTS), LEFT | UP);
}

TEST_F(Events, EachDeadBandTestTakesAFreshReading) {
    xcent = 300;
    ycent = 300;
    stick(300, 300);
    // The stick moves right between the left test's reading and the right
    // test's: only the second reading sees it.
    host.on_pump = [](pc::Machine& mm, int n) {
        // Pump 0 belongs to the left test, which reads 300 and finds nothing. Pump 1 comes just
        // before the right test's reading, which then counts 401.
        if (n == 1) mm.game_port.axis_reads[0] = 400;
    };
    EXPECT_EQ(getevent(JOYSTICK_EVENTS), RIGHT);
}

// Each device supplies a different bit: the stick counts 501 against a centre of 300 for DOWN, the
// mouse gives LEFT, and scan code 0x1C, which is Enter, gives LBUTTON.
TEST_F(Events, DevicesAddToTheSameWord) {
    stick(300, 300);
    xcent = 300;
    ycent = 300;
    m().game_port.axis_reads[1] = 500;  // stick down
    m().mouse.installed = true;
    m().mouse.move(-1, 0);
    m().push_key(0x1C0D);
    EXPECT_EQ(getevent(JOYSTICK_EVENTS | MOUSE_EVENTS | KEYBOARD_EVENTS), DOWN | LEFT | LBUTTON);
}

// The reset ends a repeat under way, forgets the mouse's motion and every
// stick reading stored.
TEST_F(Events, TheResetPutsTheStateBackAsAtStart) {
    m().push_key(0x4B00);
    m().mouse.installed = true;
    m().mouse.move(-3, 5);
    ASSERT_EQ(getevent(MOUSE_EVENTS | KEYBOARD_EVENTS), LEFT | DOWN);
    // The mouse's motion alone would also give LEFT, so this confirms that the key was read and a
    // repeat is under way.
    ASSERT_EQ(lastkey, LEFT_ARROW);
    ASSERT_EQ(x, -3);
    // Nonzero values everywhere, so that one the reset passed over would show in the comparison
    // with ten zeros.
    xmin = 1, ymin = 2, xmax = 3, ymax = 4, xcent = 5, ycent = 6;
    reset_event_state();
    const std::vector<int16_t> state = {x,    y,     xmin,  ymin,    xmax,
                                        ymax, xcent, ycent, lastkey, keycount};
    EXPECT_EQ(state, std::vector<int16_t>(10, 0));
    EXPECT_EQ(getevent(KEYBOARD_EVENTS), NOEVENT) << "the left arrow repeated after the reset";
}

// --- calibration -----------------------------------------------------------

struct CalibrationCase {
    const char* name;
    // The operation under test, followed by the two variables it is to fill; the test checks that
    // the other four stay untouched.
    void (*run)();
    int16_t* horizontal;
    int16_t* vertical;
};

class Calibration : public Events, public ::testing::WithParamInterface<CalibrationCase> {};

TEST_P(Calibration, StoresWhatTheStickReadsWhileButtonOneIsDown) {
    const CalibrationCase& c = GetParam();
    m().game_port.connected = true;
    // pumps 0-2: at rest, no button; 3: button down at the extreme; the
    // readings are taken with the button held; 6-7 held; 8 on: released and
    // back at rest.
    host.on_pump = [](pc::Machine& mm, int n) {
        pc::GamePort& g = mm.game_port;
        const bool down = n >= 3 && n < 8;
        // The position changes together with the button, so a reading taken before the press or
        // after the release would store 300 instead of 122 and 457.
        g.button_held[0] = down;
        g.axis_reads = down ? std::array<uint32_t, 2>{121, 456} : std::array<uint32_t, 2>{299, 299};
    };
    c.run();
    EXPECT_EQ(*c.horizontal, 122);
    EXPECT_EQ(*c.vertical, 457);
    EXPECT_EQ(host.pumps, 9) << "returns once the button is up again";
    // The other calibration values keep what they had.
    int16_t* all[] = {&xmin, &ymin, &xmax, &ymax, &xcent, &ycent};
    // All six start at 0 from SetUp, so any other value means the operation wrote outside its own
    // pair.
    for (int16_t* v : all) {
        if (v != c.horizontal && v != c.vertical) {
            EXPECT_EQ(*v, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, Calibration,
                         ::testing::Values(CalibrationCase{"setmin", setmin, &xmin, &ymin},
                                           CalibrationCase{"setmax", setmax, &xmax, &ymax},
                                           CalibrationCase{"setcenter", setcenter, &xcent, &ycent}),
                         [](const auto& info) { return std::string(info.param.name); });

// Joins calibration and polling: the centre stored by setcenter is the one the dead band is
// measured from.
TEST_F(Events, TheCentreReadingBecomesTheDeadBand) {
    m().game_port.connected = true;
    host.on_pump = [](pc::Machine& mm, int n) {
        // button pressed at rest (readings 300, 300), then released
        mm.game_port.button_held[0] = n >= 1 && n < 4;
        // Set once only; the axes then keep these values through the press and the release.
        if (n == 0) mm.game_port.axis_reads = {299, 299};
    };
    setcenter();
    host.on_pump = nullptr;
    EXPECT_EQ(xcent, 300);
    EXPECT_EQ(ycent, 300);
    m().game_port.axis_reads = {294, 310};  // readings 295 and 311
    // 295 is below 300 - 4 and 311 is above 300 + 10, so both axes are just outside the band.
    EXPECT_EQ(getevent(JOYSTICK_EVENTS), LEFT | DOWN);
}

}  // namespace
