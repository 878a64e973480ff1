// The device routines over the emulated PC: the game port's timing loop and
// buttons, the mouse driver's counters, the keyboard buffer, and the SDL key
// events that fill it.
#include "stroller2/io.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "stroller2/evntmngr.h"
#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"
#include "stroller2/pc/sdl/sdl_input.h"
#include "support/demo_state.h"
#include "support/print_name.h"

namespace {

// The cases below print as their names.
using support::PrintTo;

// A host with nothing outside: the tests set the machine's devices directly.
struct StillHost : pc::Host {
    // Counts the pumps, so a test can tell that a routine asked for fresh device state.
    int pumps = 0;
    bool video_mode_changed(uint8_t) override { return true; }
    void present() override {}
    void pump() override { ++pumps; }
    void sleep_until(pc::Clock::time_point) override {}
};

class Io : public ::testing::Test {
  protected:
    // The machine is shared by all tests, so it is reset before the host is attached; otherwise
    // keys or motion from one test would reach the next.
    void SetUp() override {
        support::reset_demo();
        attached_.emplace(host);
    }
    pc::Machine& m() { return pc::machine(); }
    StillHost host;
    // Declared after the host, so it is destroyed before the host it was built from.
    std::optional<pc::Attachment> attached_;
    pc::sdl_input::Devices devices;  // the SDL input side's, as the SDL host holds them
};

// --- game port -------------------------------------------------------------

struct ButtonCase {
    const char* name;
    bool held1, held2;
    // Bit 0x10 asks for button 1 and 0x20 for button 2; the result uses the same bits.
    uint16_t mask;
    uint16_t expected;
};

class JoyButtons : public Io, public ::testing::WithParamInterface<ButtonCase> {};

// At the port a held button reads as 0 in its bit. readjbutton turns that round, so a set bit in
// the result means held.
TEST_P(JoyButtons, ReturnsTheHeldButtonsOfTheMask) {
    const ButtonCase& c = GetParam();
    m().game_port.connected = true;
    m().game_port.button_held = {c.held1, c.held2};
    EXPECT_EQ(stroller2::readjbutton(c.mask), c.expected);
}

// A button outside the mask is left out even when held. With 0x1F10 only 0x10 takes part, so
// button 2 stays out though both are held.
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

// Without a stick the button bits stay set, which means not held, and the axis bits never clear,
// so the timing loop runs until its counter wraps to 0.
TEST_F(Io, NoStickReadsNoButtonAndAZeroCount) {
    EXPECT_EQ(stroller2::readjbutton(0x30), 0);
    EXPECT_EQ(stroller2::readstick(1), 0);
    EXPECT_EQ(stroller2::readstick(2), 0);
}

struct StickCase {
    uint32_t axis_reads;  // reads the axis bit stays set after the write
    // One more than the reads, because the read that finds the bit clear is counted too, until the
    // 16-bit counter wraps.
    uint16_t expected;
};

// These cases have no name to print, so they need an overload of their own.
void PrintTo(const StickCase& c, std::ostream* os) {
    *os << "axis set for " << c.axis_reads << " reads";
}

class StickCount : public Io, public ::testing::WithParamInterface<StickCase> {};

TEST_P(StickCount, CountsEveryReadUpToTheOneThatFindsTheBitClear) {
    m().game_port.connected = true;
    // The other axis gets 7 reads, so looking at the wrong bit would return 8, a value no case
    // expects.
    m().game_port.axis_reads = {GetParam().axis_reads, 7};
    EXPECT_EQ(stroller2::readstick(1), GetParam().expected);
}

// 299 set reads give 300. At 65535 the count reaches 65536, which is 0 in 16 bits, and the loop
// ends there: 200000 gives 0 as well, not the 3393 that counting on would leave.
INSTANTIATE_TEST_SUITE_P(Counts, StickCount,
                         ::testing::Values(StickCase{0, 1}, StickCase{299, 300},
                                           StickCase{65534, 65535},
                                           // 65536 reads wrap the 16-bit counter
                                           StickCase{65535, 0}, StickCase{200000, 0}));

// Moves the vertical axis from end to end while the horizontal one rests, so it also shows that
// the two are timed independently.
TEST_F(Io, AConnectedAxisCountGrowsWithDeflection) {
    m().game_port.connected = true;
    std::vector<uint16_t> counts;
    for (double position : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
        m().game_port.axis_reads = {pc::GamePort::reads_for(0.0),
                                    pc::GamePort::reads_for(position)};
        counts.push_back(stroller2::readstick(2));
        // The expected value is REST_READS + 1 for the same reason as in the cases above: the
        // clear read counts.
        EXPECT_EQ(stroller2::readstick(1), pc::GamePort::REST_READS + 1) << "x axis at rest";
    }
    // Strictly greater, so two neighbouring positions may not share a count.
    for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_GT(counts[i], counts[i - 1]);
    // 0 is what a missing stick reads, so even the lowest position has to stay above it.
    EXPECT_GT(counts.front(), 0);
}

// Each of the three calls pumps the host once, even with no mouse and no stick. Code that waits in
// a loop on these routines relies on this to see the outside world change.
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
    // All bits set means that a driver answered; without a mouse the result is 0.
    EXPECT_EQ(stroller2::initmouse(), 0xFFFF);
    // Starting from -1 shows that relpos really writes both zeros and does not just leave the
    // variables alone.
    int16_t x = -1, y = -1;
    stroller2::relpos(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(stroller2::readmbutton(), 0);
    stroller2::rempointer();
    EXPECT_FALSE(m().mouse.pointer_shown);
}

// The leftover motion and buttons must not leak out: the routines go by whether a driver is
// installed, not by what the state holds.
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

// The counters hold the motion since the last read, so a second read with no movement between
// gives 0 for both axes.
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

// The sums would be 60000 and -60000. They stop at 32767 and -32768, since wrapping round would
// turn a fast movement into one the opposite way.
TEST_F(Io, MotionCountersSaturate) {
    m().mouse.move(30000, -30000);
    m().mouse.move(30000, -30000);
    EXPECT_EQ(m().mouse.motion_x, INT16_MAX);
    EXPECT_EQ(m().mouse.motion_y, INT16_MIN);
}

// --- keyboard --------------------------------------------------------------

TEST_F(Io, ScankeyTakesOneKeyAtATimeWithoutWaiting) {
    // An empty buffer gives 0 at once, so callers can poll without blocking.
    EXPECT_EQ(stroller2::scankey(), 0);
    m().push_key(0x4B00);  // Left arrow
    m().push_key(0x1E61);  // a
    // Only the high byte comes back: 0x4B is 75 and 0x1E is 30, and the character 0x61 is dropped.
    EXPECT_EQ(stroller2::scankey(), 75);
    EXPECT_EQ(stroller2::scankey(), 30);
    EXPECT_EQ(stroller2::scankey(), 0);
}

// A result of 0 does not prove that the buffer is empty. The key is still removed, so the next
// call reaches the Up key behind it.
TEST_F(Io, AKeyWithScanCodeZeroIsTakenAndReadsAsNone) {
    m().push_key(0x00E9);  // typed with Alt on the keypad
    m().push_key(0x4800);
    EXPECT_EQ(stroller2::scankey(), 0);
    EXPECT_EQ(stroller2::scankey(), 72);
}

TEST_F(Io, TheKeyboardBufferHoldsFifteenKeys) {
    // The codes run from 2 to 21, so none is 0, which would look like an empty buffer. The first
    // 15, codes 2 to 16, are kept in order and the last five are lost.
    for (int i = 0; i < 20; ++i) m().push_key(static_cast<uint16_t>((i + 2) << 8));
    EXPECT_EQ(m().keyboard.size(), pc::Machine::KEYBOARD_CAPACITY);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(stroller2::scankey(), i + 2);
    EXPECT_EQ(stroller2::scankey(), 0);
}

// --- SDL key events into the keyboard buffer -------------------------------

struct SdlKeyCase {
    const char* name;
    SDL_Scancode where;
    // SDL's modifier flags as held at the moment of the press.
    uint16_t mod;
    uint16_t word;  // scan code << 8 | character
};

class SdlKeys : public Io, public ::testing::WithParamInterface<SdlKeyCase> {};

// Builds the event with the position and modifiers only. The key symbol stays 0, so the
// translation has to work from the scan code.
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
    EXPECT_TRUE(pc::sdl_input::handle_event(devices, key_down(c.where, c.mod), m()));
    // Stops here if nothing was typed, because front() on an empty deque is undefined.
    ASSERT_EQ(m().keyboard.size(), 1u);
    EXPECT_EQ(m().keyboard.front(), c.word);
}

// The high byte names the key and the low byte its character. Keypad 8 gives 0x4800 as an arrow,
// but 0x4838 with NumLock, where 0x38 is the digit 8. Ctrl goes before NumLock, so Ctrl with
// keypad 6 gives 0x7400 either way.
INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeys,
    ::testing::Values(
        SdlKeyCase{"enter", SDL_SCANCODE_RETURN, 0, 0x1C0D},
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
        SdlKeyCase{"l", SDL_SCANCODE_L, 0, 0x266C}, SdlKeyCase{"z", SDL_SCANCODE_Z, 0, 0x2C7A},
        SdlKeyCase{"m", SDL_SCANCODE_M, 0, 0x326D},
        SdlKeyCase{"space", SDL_SCANCODE_SPACE, 0, 0x3920},
        // the arrows with Shift stay arrows; with Ctrl or Alt they
        // are keys of their own, Alt going before Ctrl
        SdlKeyCase{"shift_up", SDL_SCANCODE_UP, KMOD_LSHIFT, 0x4800},
        SdlKeyCase{"shift_keypad_left", SDL_SCANCODE_KP_4, KMOD_RSHIFT, 0x4B00},
        SdlKeyCase{"ctrl_left", SDL_SCANCODE_LEFT, KMOD_LCTRL, 0x7300},
        SdlKeyCase{"ctrl_right", SDL_SCANCODE_RIGHT, KMOD_RCTRL, 0x7400},
        SdlKeyCase{"ctrl_up", SDL_SCANCODE_UP, KMOD_LCTRL, 0x8D00},
        SdlKeyCase{"ctrl_down", SDL_SCANCODE_DOWN, KMOD_LCTRL, 0x9100},
        SdlKeyCase{"ctrl_shift_left", SDL_SCANCODE_LEFT, KMOD_LCTRL | KMOD_LSHIFT, 0x7300},
        SdlKeyCase{"alt_up", SDL_SCANCODE_UP, KMOD_LALT, 0x9800},
        SdlKeyCase{"alt_left", SDL_SCANCODE_LEFT, KMOD_LALT, 0x9B00},
        SdlKeyCase{"alt_right", SDL_SCANCODE_RIGHT, KMOD_RALT, 0x9D00},
        SdlKeyCase{"alt_down", SDL_SCANCODE_DOWN, KMOD_LALT, 0xA000},
        SdlKeyCase{"ctrl_alt_down", SDL_SCANCODE_DOWN, KMOD_LCTRL | KMOD_LALT, 0xA000},
        SdlKeyCase{"ctrl_keypad_left", SDL_SCANCODE_KP_4, KMOD_LCTRL, 0x7300},
        SdlKeyCase{"ctrl_keypad_right_numlock", SDL_SCANCODE_KP_6, KMOD_LCTRL | KMOD_NUM, 0x7400},
        SdlKeyCase{"ctrl_keypad_up", SDL_SCANCODE_KP_8, KMOD_LCTRL, 0x8D00},
        SdlKeyCase{"ctrl_keypad_down", SDL_SCANCODE_KP_2, KMOD_RCTRL, 0x9100}),
    [](const auto& info) { return std::string(info.param.name); });

// A repeat event adds the same word as a first press, so two downs leave two keys. The release
// must add none, or each tap would count twice.
TEST_F(Io, DesktopRepeatTypesTheKeyAgainAndReleaseTypesNothing) {
    pc::sdl_input::handle_event(devices, key_down(SDL_SCANCODE_RIGHT, 0), m());
    pc::sdl_input::handle_event(devices, key_down(SDL_SCANCODE_RIGHT, 0, true), m());
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.scancode = SDL_SCANCODE_RIGHT;
    pc::sdl_input::handle_event(devices, up, m());
    EXPECT_EQ(m().keyboard, (std::deque<uint16_t>{0x4D00, 0x4D00}));
}

// Alt with a keypad key enters a character by its number, which reaches the
// buffer only when Alt is let go, and then with scan code 0.
TEST_F(Io, AltWithTheKeypadTypesNoKey) {
    // Five keypad keys, each with and without NumLock: ten presses that must all leave the buffer
    // empty. The separate arrow keys do give words of their own with Alt.
    for (SDL_Scancode where : {SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5,
                               SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_2})
        for (int mod : {int{KMOD_LALT}, KMOD_LALT | KMOD_NUM})
            pc::sdl_input::handle_event(devices, key_down(where, static_cast<uint16_t>(mod)), m());
    EXPECT_TRUE(m().keyboard.empty());
}

// The walk takes Ctrl and Alt arrows for no direction: like any other key
// without an event they end the repeat of the arrow before them, while
// Shift with an arrow is that arrow.
struct ModifiedArrow {
    const char* name;
    SDL_Scancode where;
    uint16_t mod;
    // What every poll after the second key has to report.
    int16_t event;
};

class WalkKeys : public Io, public ::testing::WithParamInterface<ModifiedArrow> {};

TEST_P(WalkKeys, ModifiedArrowReplacesTheRepeatedArrow) {
    const ModifiedArrow& c = GetParam();
    pc::sdl_input::handle_event(devices, key_down(SDL_SCANCODE_KP_8, 0), m());  // Up, repeating
    ASSERT_EQ(stroller2::getevent(stroller2::KEYBOARD_EVENTS), stroller2::UP);
    // The second poll finds no new key, so this UP comes from the repeat, which the modified arrow
    // must then end.
    ASSERT_EQ(stroller2::getevent(stroller2::KEYBOARD_EVENTS), stroller2::UP);
    pc::sdl_input::handle_event(devices, key_down(c.where, c.mod), m());
    // Three polls, because one could not tell a stopped repeat from a skipped one, nor a new arrow
    // that repeats from one reported once.
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_EQ(stroller2::getevent(stroller2::KEYBOARD_EVENTS), c.event) << "poll " << poll;
}

// Ctrl and Alt arrows have scan codes that match no direction, for example 0x73 for Ctrl with
// Left, and so read as NOEVENT. Shift leaves the code at 0x4B, so LEFT takes over from UP.
INSTANTIATE_TEST_SUITE_P(
    Arrows, WalkKeys,
    ::testing::Values(
        ModifiedArrow{"ctrl_left", SDL_SCANCODE_LEFT, KMOD_LCTRL, stroller2::NOEVENT},
        ModifiedArrow{"ctrl_right", SDL_SCANCODE_RIGHT, KMOD_LCTRL, stroller2::NOEVENT},
        ModifiedArrow{"ctrl_up", SDL_SCANCODE_UP, KMOD_RCTRL, stroller2::NOEVENT},
        ModifiedArrow{"ctrl_down", SDL_SCANCODE_DOWN, KMOD_LCTRL, stroller2::NOEVENT},
        ModifiedArrow{"alt_left", SDL_SCANCODE_LEFT, KMOD_LALT, stroller2::NOEVENT},
        ModifiedArrow{"alt_right", SDL_SCANCODE_RIGHT, KMOD_LALT, stroller2::NOEVENT},
        ModifiedArrow{"alt_up", SDL_SCANCODE_UP, KMOD_RALT, stroller2::NOEVENT},
        ModifiedArrow{"alt_down", SDL_SCANCODE_DOWN, KMOD_LALT, stroller2::NOEVENT},
        ModifiedArrow{"ctrl_keypad_down", SDL_SCANCODE_KP_2, KMOD_LCTRL, stroller2::NOEVENT},
        ModifiedArrow{"shift_left", SDL_SCANCODE_LEFT, KMOD_LSHIFT, stroller2::LEFT},
        ModifiedArrow{"shift_down", SDL_SCANCODE_DOWN, KMOD_RSHIFT, stroller2::DOWN}),
    [](const auto& info) { return std::string(info.param.name); });

// A modifier or NumLock press only changes how other keys are read. A word for it in the buffer
// would end an arrow's repeat.
TEST_F(Io, ShiftKeysAloneTypeNothing) {
    pc::sdl_input::handle_event(devices, key_down(SDL_SCANCODE_LSHIFT, 0), m());
    pc::sdl_input::handle_event(devices, key_down(SDL_SCANCODE_NUMLOCKCLEAR, 0), m());
    EXPECT_TRUE(m().keyboard.empty());
}

TEST_F(Io, SdlMouseMotionAndButtonsReachTheDriver) {
    m().mouse.installed = true;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 4;
    e.motion.yrel = -2;
    // The same event is sent twice to show that relative motion adds up between reads: 4 + 4 is 8
    // and -2 - 2 is -4.
    pc::sdl_input::handle_event(devices, e, m());
    pc::sdl_input::handle_event(devices, e, m());
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_RIGHT;
    pc::sdl_input::handle_event(devices, b, m());
    int16_t x = 0, y = 0;
    stroller2::relpos(&x, &y);
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, -4);
    // The right button is bit 2 in the driver's word, whatever number SDL gives it.
    EXPECT_EQ(stroller2::readmbutton(), 2);
    b.type = SDL_MOUSEBUTTONUP;
    pc::sdl_input::handle_event(devices, b, m());
    EXPECT_EQ(stroller2::readmbutton(), 0);
}

// --- an SDL stick behind the game port ---------------------------------------

// SDL's virtual sticks stand in for one plugged in: a plain joystick (its
// first two axes and buttons) and a game controller (its left stick, A and B).
class SdlStick : public Io, public ::testing::WithParamInterface<SDL_JoystickType> {
  protected:
    void SetUp() override {
        // The override replaces the base SetUp, so that one has to be called by hand for the reset
        // and the attached host.
        Io::SetUp();
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // A real stick could be picked up in place of the virtual one, and its readings are not
        // under the test's control.
        if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "a real stick is plugged in";
    }
    // Runs after a skip or a failed SetUp too, hence the checks on stick and index. The handles
    // are closed and the virtual stick detached before SDL_Quit, since they are of no use once SDL
    // is shut down.
    void TearDown() override {
        pc::sdl_input::close_devices(devices);
        if (stick) SDL_JoystickClose(stick);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        SDL_Quit();
    }
    void plug_in() {
        // Two axes, two buttons and no hat, which is as much as the game port carries.
        index = SDL_JoystickAttachVirtual(GetParam(), 2, 2, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        // The test's own handle, used to move the stick; the input side opens the device
        // separately.
        stick = SDL_JoystickOpen(index);
        ASSERT_NE(stick, nullptr) << SDL_GetError();
        // Makes sure SDL classes the stick as the parameter intends, so the run covers the kind of
        // device it is named after.
        ASSERT_EQ(SDL_IsGameController(index) == SDL_TRUE,
                  GetParam() == SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    }
    // The stick as the host's pump leaves it in the machine.
    void set(int16_t x, int16_t y, bool button1, bool button2) {
        SDL_JoystickSetVirtualAxis(stick, 0, x);
        SDL_JoystickSetVirtualAxis(stick, 1, y);
        SDL_JoystickSetVirtualButton(stick, 0, button1 ? SDL_PRESSED : SDL_RELEASED);
        SDL_JoystickSetVirtualButton(stick, 1, button2 ? SDL_PRESSED : SDL_RELEASED);
        // Values set on a virtual stick become its readable state only at an update, so this must
        // come before the copy into the machine.
        SDL_JoystickUpdate();
        pc::sdl_input::update_game_port(devices, m());
    }
    int index = -1;
    SDL_Joystick* stick = nullptr;
};

TEST_P(SdlStick, ItsAxesAndButtonsAreTheGamePorts) {
    plug_in();
    pc::sdl_input::open_devices(devices, m());
    ASSERT_TRUE(m().game_port.connected);
    std::vector<uint16_t> counts;
    // From full left to full right through rest; the positive end is 32767 because int16_t has no
    // 32768.
    for (int16_t x : {-32768, -16384, 0, 16384, 32767}) {
        set(x, 0, false, false);
        // The vertical axis stays at 0 throughout, so the check after this one catches axes that
        // are swapped or mixed.
        counts.push_back(stroller2::readstick(stroller2::JOY_X));
        EXPECT_EQ(stroller2::readstick(stroller2::JOY_Y), pc::GamePort::REST_READS + 1)
            << "the vertical axis at rest";
    }
    EXPECT_EQ(counts[2], pc::GamePort::REST_READS + 1) << "the horizontal axis at rest";
    EXPECT_GT(counts.front(), 0);
    for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_GT(counts[i], counts[i - 1]) << i;
    set(0, 32767, false, false);
    EXPECT_GT(stroller2::readstick(stroller2::JOY_Y), pc::GamePort::REST_READS + 1) << "down";

    // Asks for both buttons each time, so a press that landed on the wrong one would show as well.
    const int16_t both = stroller2::JBUTTON1 | stroller2::JBUTTON2;
    set(0, 0, true, false);
    EXPECT_EQ(stroller2::readjbutton(both), stroller2::JBUTTON1);
    set(0, 0, false, true);
    EXPECT_EQ(stroller2::readjbutton(both), stroller2::JBUTTON2);
    set(0, 0, true, true);
    EXPECT_EQ(stroller2::readjbutton(both), both);
    set(0, 0, false, false);
    EXPECT_EQ(stroller2::readjbutton(both), 0);
}

TEST_P(SdlStick, OnePluggedInLaterIsTakenAndOnePulledOutIsGone) {
    // Opening with nothing plugged in is allowed and leaves the port unconnected.
    pc::sdl_input::open_devices(devices, m());
    EXPECT_FALSE(m().game_port.connected);
    EXPECT_EQ(stroller2::readstick(stroller2::JOY_X), 0);

    plug_in();
    SDL_Event added{};
    added.type = SDL_JOYDEVICEADDED;
    // For an added device SDL passes the device index, while for a removed one it passes the
    // instance id.
    added.jdevice.which = index;
    EXPECT_TRUE(pc::sdl_input::handle_event(devices, added, m()));
    set(0, 0, true, false);
    EXPECT_TRUE(m().game_port.connected);
    EXPECT_EQ(stroller2::readstick(stroller2::JOY_X), pc::GamePort::REST_READS + 1);
    EXPECT_EQ(stroller2::readjbutton(stroller2::JBUTTON1), stroller2::JBUTTON1);

    SDL_Event removed{};
    removed.type = SDL_JOYDEVICEREMOVED;
    // The id is fetched while the handle is still open, since it cannot be asked for after the
    // close.
    removed.jdevice.which = SDL_JoystickInstanceID(stick);
    SDL_JoystickClose(stick);
    // Cleared here, as is index below, so that TearDown does not close or detach a second time.
    stick = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    index = -1;
    // The event is handed over directly rather than through SDL's queue, so the moment the input
    // side learns of the removal is fixed.
    EXPECT_TRUE(pc::sdl_input::handle_event(devices, removed, m()));
    EXPECT_FALSE(m().game_port.connected);
    EXPECT_EQ(stroller2::readstick(stroller2::JOY_X), 0) << "no stick: the axis never ends";
    EXPECT_EQ(stroller2::readjbutton(stroller2::JBUTTON1), 0);
}

// Runs both tests for each kind of device, as the input side takes a plain joystick's axes and
// buttons but a controller's left stick, A and B.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SdlStick, ::testing::Values(SDL_JOYSTICK_TYPE_UNKNOWN, SDL_JOYSTICK_TYPE_GAMECONTROLLER),
    [](const auto& info) {
        return std::string(info.param == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? "game_controller"
                                                                          : "joystick");
    });

}  // namespace
