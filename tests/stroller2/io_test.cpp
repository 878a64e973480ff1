// The device routines over the emulated PC: the game port's timing loop and
// buttons, the mouse driver's counters, the keyboard buffer, and the SDL key
// events that fill it.
#include "stroller2/io.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"
#include "stroller2/pc/sdl_input.h"

namespace {

// A host with nothing outside: the tests set the machine's devices directly.
struct StillHost : pc::Host {
    int pumps = 0;
    bool video_mode_changed(uint8_t) override { return true; }
    void present() override {}
    void pump() override { ++pumps; }
    void sleep_until(pc::Clock::time_point) override {}
};

class Io : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::machine() = pc::Machine{};
        pc::attach(host);
    }
    pc::Machine& m() { return pc::machine(); }
    StillHost host;
};

// --- game port -------------------------------------------------------------

struct ButtonCase {
    const char* name;
    bool held1, held2;
    uint16_t mask;
    uint16_t expected;
};

class JoyButtons : public Io, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(JoyButtons, ReturnsTheHeldButtonsOfTheMask) {
    const ButtonCase& c = GetParam();
    m().game_port.connected = true;
    m().game_port.button_held = {c.held1, c.held2};
    EXPECT_EQ(stroller2::readjbutton(c.mask), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, JoyButtons,
                         ::testing::Values(ButtonCase{"both_held", true, true, 0x30, 0x30},
                                           ButtonCase{"button2_only", false, true, 0x30, 0x20},
                                           ButtonCase{"button1_only", true, false, 0x30, 0x10},
                                           ButtonCase{"none", false, false, 0x30, 0},
                                           ButtonCase{"held_outside_mask", false, true, 0x10, 0},
                                           // only the low byte of the mask counts
                                           ButtonCase{"high_byte_ignored", true, true, 0x1F10,
                                                      0x10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Io, NoStickReadsNoButtonAndAZeroCount) {
    EXPECT_EQ(stroller2::readjbutton(0x30), 0);
    EXPECT_EQ(stroller2::readstick(1), 0);
    EXPECT_EQ(stroller2::readstick(2), 0);
}

struct StickCase {
    uint32_t axis_reads;  // reads the axis bit stays set after the write
    uint16_t expected;
};

class StickCount : public Io, public ::testing::WithParamInterface<StickCase> {};

TEST_P(StickCount, CountsEveryReadUpToTheOneThatFindsTheBitClear) {
    m().game_port.connected = true;
    m().game_port.axis_reads = {GetParam().axis_reads, 7};
    EXPECT_EQ(stroller2::readstick(1), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Counts, StickCount,
                         ::testing::Values(StickCase{0, 1}, StickCase{299, 300},
                                           StickCase{65534, 65535},
                                           // 65536 reads wrap the 16-bit counter
                                           StickCase{65535, 0}, StickCase{200000, 0}));

TEST_F(Io, AConnectedAxisCountGrowsWithDeflection) {
    m().game_port.connected = true;
    std::vector<uint16_t> counts;
    for (double position : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
        m().game_port.axis_reads = {pc::GamePort::reads_for(0.0),
                                    pc::GamePort::reads_for(position)};
        counts.push_back(stroller2::readstick(2));
        EXPECT_EQ(stroller2::readstick(1), pc::GamePort::REST_READS + 1) << "x axis at rest";
    }
    for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_GT(counts[i], counts[i - 1]);
    EXPECT_GT(counts.front(), 0);
}

TEST_F(Io, EachRoutineSeesTheDevicesAsTheyAreNow) {
    stroller2::scankey();
    stroller2::readmbutton();
    stroller2::readstick(1);
    EXPECT_EQ(host.pumps, 3);
}

// --- mouse -----------------------------------------------------------------

TEST_F(Io, InitmouseResetsAnInstalledDriver) {
    m().mouse.installed = true;
    m().mouse.motion_x = 12;
    m().mouse.buttons = 1;
    EXPECT_EQ(stroller2::initmouse(), 0xFFFF);
    int16_t x = -1, y = -1;
    stroller2::relpos(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(stroller2::readmbutton(), 0);
    stroller2::rempointer();
    EXPECT_FALSE(m().mouse.pointer_shown);
}

TEST_F(Io, WithoutAMouseThereIsNoMotionAndNoButton) {
    m().mouse.motion_x = 5;  // whatever is left in the state, no driver answers
    m().mouse.buttons = 3;
    EXPECT_EQ(stroller2::initmouse(), 0);
    int16_t x = -1, y = -1;
    stroller2::relpos(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(stroller2::readmbutton(), 0);
}

TEST_F(Io, RelposReadsAndClearsTheCounters) {
    m().mouse.installed = true;
    m().mouse.move(7, -3);
    int16_t x = 0, y = 0;
    stroller2::relpos(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, -3);
    stroller2::relpos(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(Io, MotionCountersSaturate) {
    m().mouse.move(30000, -30000);
    m().mouse.move(30000, -30000);
    EXPECT_EQ(m().mouse.motion_x, INT16_MAX);
    EXPECT_EQ(m().mouse.motion_y, INT16_MIN);
}

// --- keyboard --------------------------------------------------------------

TEST_F(Io, ScankeyTakesOneKeyAtATimeWithoutWaiting) {
    EXPECT_EQ(stroller2::scankey(), 0);
    m().push_key(0x4B00);  // Left arrow
    m().push_key(0x1E61);  // a
    EXPECT_EQ(stroller2::scankey(), 75);
    EXPECT_EQ(stroller2::scankey(), 30);
    EXPECT_EQ(stroller2::scankey(), 0);
}

TEST_F(Io, AKeyWithScanCodeZeroIsTakenAndReadsAsNone) {
    m().push_key(0x00E9);  // typed with Alt on the keypad
    m().push_key(0x4800);
    EXPECT_EQ(stroller2::scankey(), 0);
    EXPECT_EQ(stroller2::scankey(), 72);
}

TEST_F(Io, TheKeyboardBufferHoldsFifteenKeys) {
    for (int i = 0; i < 20; ++i) m().push_key(static_cast<uint16_t>((i + 2) << 8));
    EXPECT_EQ(m().keyboard.size(), pc::Machine::KEYBOARD_CAPACITY);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(stroller2::scankey(), i + 2);
    EXPECT_EQ(stroller2::scankey(), 0);
}

// --- SDL key events into the keyboard buffer -------------------------------

struct SdlKeyCase {
    const char* name;
    SDL_Scancode where;
    uint16_t mod;
    uint16_t word;  // scan code << 8 | character
};

class SdlKeys : public Io, public ::testing::WithParamInterface<SdlKeyCase> {};

SDL_Event key_down(SDL_Scancode where, uint16_t mod, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = where;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST_P(SdlKeys, APressBecomesThePcKeyWord) {
    const SdlKeyCase& c = GetParam();
    EXPECT_TRUE(pc::sdl_input::handle_event(key_down(c.where, c.mod), m()));
    ASSERT_EQ(m().keyboard.size(), 1u);
    EXPECT_EQ(m().keyboard.front(), c.word);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeys,
    ::testing::Values(SdlKeyCase{"enter", SDL_SCANCODE_RETURN, 0, 0x1C0D},
                      SdlKeyCase{"keypad_enter", SDL_SCANCODE_KP_ENTER, 0, 0x1C0D},
                      SdlKeyCase{"up", SDL_SCANCODE_UP, 0, 0x4800},
                      SdlKeyCase{"keypad_up", SDL_SCANCODE_KP_8, 0, 0x4800},
                      SdlKeyCase{"keypad_up_numlock", SDL_SCANCODE_KP_8, KMOD_NUM, 0x4838},
                      SdlKeyCase{"left", SDL_SCANCODE_LEFT, 0, 0x4B00},
                      SdlKeyCase{"keypad_left", SDL_SCANCODE_KP_4, KMOD_NUM, 0x4B34},
                      SdlKeyCase{"right", SDL_SCANCODE_RIGHT, 0, 0x4D00},
                      SdlKeyCase{"keypad_right", SDL_SCANCODE_KP_6, 0, 0x4D00},
                      SdlKeyCase{"down", SDL_SCANCODE_DOWN, 0, 0x5000},
                      SdlKeyCase{"keypad_down", SDL_SCANCODE_KP_2, KMOD_NUM, 0x5032},
                      SdlKeyCase{"centre_numlock", SDL_SCANCODE_KP_5, KMOD_NUM, 0x4C35},
                      SdlKeyCase{"centre", SDL_SCANCODE_KP_5, 0, 0x4C00},
                      SdlKeyCase{"tab", SDL_SCANCODE_TAB, 0, 0x0F09},
                      SdlKeyCase{"esc", SDL_SCANCODE_ESCAPE, 0, 0x011B},
                      SdlKeyCase{"digit_1", SDL_SCANCODE_1, 0, 0x0231},
                      SdlKeyCase{"digit_0", SDL_SCANCODE_0, 0, 0x0B30},
                      SdlKeyCase{"q", SDL_SCANCODE_Q, 0, 0x1071},
                      SdlKeyCase{"p_shifted", SDL_SCANCODE_P, KMOD_LSHIFT, 0x1950},
                      SdlKeyCase{"a_caps", SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},
                      SdlKeyCase{"l", SDL_SCANCODE_L, 0, 0x266C},
                      SdlKeyCase{"z", SDL_SCANCODE_Z, 0, 0x2C7A},
                      SdlKeyCase{"m", SDL_SCANCODE_M, 0, 0x326D},
                      SdlKeyCase{"space", SDL_SCANCODE_SPACE, 0, 0x3920}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Io, DesktopRepeatTypesTheKeyAgainAndReleaseTypesNothing) {
    pc::sdl_input::handle_event(key_down(SDL_SCANCODE_RIGHT, 0), m());
    pc::sdl_input::handle_event(key_down(SDL_SCANCODE_RIGHT, 0, true), m());
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.scancode = SDL_SCANCODE_RIGHT;
    pc::sdl_input::handle_event(up, m());
    EXPECT_EQ(m().keyboard, (std::deque<uint16_t>{0x4D00, 0x4D00}));
}

TEST_F(Io, ShiftKeysAloneTypeNothing) {
    pc::sdl_input::handle_event(key_down(SDL_SCANCODE_LSHIFT, 0), m());
    pc::sdl_input::handle_event(key_down(SDL_SCANCODE_NUMLOCKCLEAR, 0), m());
    EXPECT_TRUE(m().keyboard.empty());
}

TEST_F(Io, SdlMouseMotionAndButtonsReachTheDriver) {
    m().mouse.installed = true;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 4;
    e.motion.yrel = -2;
    pc::sdl_input::handle_event(e, m());
    pc::sdl_input::handle_event(e, m());
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_RIGHT;
    pc::sdl_input::handle_event(b, m());
    int16_t x = 0, y = 0;
    stroller2::relpos(&x, &y);
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, -4);
    EXPECT_EQ(stroller2::readmbutton(), 2);
    b.type = SDL_MOUSEBUTTONUP;
    pc::sdl_input::handle_event(b, m());
    EXPECT_EQ(stroller2::readmbutton(), 0);
}

}  // namespace
