// The set-up dialogue on a scripted terminal: the device and speed screens
// cell by cell, the keys each menu takes and drops, and the instruction
// screens.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/conio.h"
#include "console/scripted_terminal.h"
#include "stroller2/evntmngr.h"
#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"
#include "stroller2/stroller2.h"
#include "support/demo_state.h"
#include "support/scripted_console.h"

namespace {

using console::extended;
using console::PcKey;
using console::plain;
using console::Screen;

// A host that draws nothing and returns from its sleeps at once, so the dialogue runs through
// without waiting on the clock.
struct StillHost : pc::Host {
    bool video_mode_changed(uint8_t) override { return true; }
    void present() override {}
    void pump() override {}
    void sleep_until(pc::Clock::time_point) override {}
};

// Notes the mouse driver's state whenever a screen is shown.
struct ProbeTerminal : console::ScriptedTerminal {
    struct MouseSeen {
        bool pointer_shown;
        int16_t motion_x;
    };
    // One entry for each screen presented, in order, so the front is the mouse as it stood at the
    // first screen. The values are copied because the machine's mouse is shared and goes on
    // changing.
    std::vector<MouseSeen> mouse_seen;
    void present(const Screen& screen) override {
        const pc::Mouse& mouse = pc::machine().mouse;
        mouse_seen.push_back({mouse.pointer_shown, mouse.motion_x});
        // The base class must still get the screen: the test compares the frames it keeps.
        ScriptedTerminal::present(screen);
    }
};

struct Line {
    int x, y, colour;
    const char* text;
};

// A screen cleared as the command interpreter clears it (light grey on
// black), then the lines written in order.
Screen screen_of(std::initializer_list<Line> lines) {
    Screen s;
    // Cleared before any colour is set, so the cells that no line writes keep the colour of a
    // fresh screen.
    s.clrscr();
    for (const Line& l : lines) {
        s.textcolor(l.colour);
        s.gotoxy(l.x, l.y);
        s.write(l.text);
    }
    return s;
}

// The blanks that open a text are written as cells too: "  (1) Keyboard" put at column 20 has its
// bracket in column 22.
const Screen DEVICE_SCREEN = screen_of({{20, 10, 9, "Type number for input device:"},
                                        {20, 12, 13, "  (1) Keyboard"},
                                        {20, 13, 13, "  (2) Mouse"}});
const Screen SPEED_SCREEN = screen_of({{20, 10, 9, "Type in the speed you wish to use:"},
                                       {20, 12, 13, "   (1) Super Speed"},
                                       {20, 13, 13, "   (2) Normal Speed"},
                                       {20, 14, 13, "   (3) Turtle Speed"}});
const Screen KEYBOARD_SCREEN =
    screen_of({{20, 10, 9, "Here are the movement keys :"},
               {20, 12, 13, "   Up arrow - To go up"},
               {20, 13, 13, "   Down arrow - To go down"},
               {20, 14, 13, "   Left arrow - To go left"},
               {20, 15, 13, "   Right arrow - To go right"},
               {20, 16, 13, "   Center key - To stop"},
               {20, 17, 13, "   Enter - To exit program"},
               {20, 19, 12, "Now put your NUM LOCK KEY on and press any other key"}});
const Screen MOUSE_SCREEN = screen_of({{20, 10, 9, "The left button will exit the program!"},
                                       {20, 11, 9, "The right button to stop!"},
                                       {20, 14, 12, "Now press a key!"}});

// An extended key carries a scan code, not a character: extended(72) is the up arrow, while
// plain(72) would be the letter H.
constexpr PcKey UP_KEY = extended(72);
constexpr PcKey ESC_KEY = plain(27);
constexpr PcKey ENTER_KEY = plain(13);

// A path through both menus. In each list the keys before the last must be dropped by the menu,
// leaving the same screen up for the next key.
struct DialogueCase {
    const char* name;
    std::vector<PcKey> device_keys;  // read on the device screen, the last one chooses
    std::vector<PcKey> speed_keys;   // read on the speed screen, the last one chooses
    int16_t event_mask;
    // Read from the global stroller2::DELAY after the dialogue, whereas the event mask is what the
    // dialogue returns.
    int32_t delay;
};

void PrintTo(const DialogueCase& c, std::ostream* os) {
    *os << c.name;
}

class Dialogue : public ::testing::TestWithParam<DialogueCase>,
                 public support::ScriptedConsole<ProbeTerminal> {
  protected:
    // The reset comes first, so that it cannot undo the mouse state set after it. The move gives
    // the mouse some motion beforehand; without it, the later check that motion_x is 0 would prove
    // little.
    void SetUp() override {
        support::reset_demo();
        pc::machine().mouse.installed = true;
        pc::machine().mouse.move(5, 5);
        attached_.emplace(host);
    }
    // Declared before attached_, since members are destroyed in reverse order and the host must
    // outlive its attachment.
    StillHost host;
    std::optional<pc::Attachment> attached_;
};

// The keys are all queued before the dialogue starts, because setup_dialogue runs to its end
// within one call.
TEST_P(Dialogue, ScreensKeysAndResults) {
    const DialogueCase& c = GetParam();
    for (PcKey k : c.device_keys) term.push(k);
    for (PcKey k : c.speed_keys) term.push(k);
    term.push(extended(75));  // any key leaves the instruction screen, an arrow too
    term.push(plain('z'));    // not read: the dialogue is over

    EXPECT_EQ(stroller2::setup_dialogue(), c.event_mask);
    EXPECT_EQ(stroller2::DELAY, c.delay);
    // Just the z is left. More would mean that the dialogue ended early, none that it read on past
    // the instruction screen.
    EXPECT_EQ(term.keys_left(), 1u);

    // One screen is shown per key read: the key's own getch presents it.
    const auto& frames = term.frames();
    const std::size_t device_reads = c.device_keys.size();
    const std::size_t speed_reads = c.speed_keys.size();
    // An ASSERT, because the indexing below relies on this count. With nine device keys and one
    // speed key it is 9 + 1 + 1 = 11: frames 0 to 8 show the device screen, 9 the speed screen and
    // 10 the instructions.
    ASSERT_EQ(frames.size(), device_reads + speed_reads + 1);
    for (std::size_t i = 0; i < device_reads; ++i)
        EXPECT_EQ(frames[i].screen, DEVICE_SCREEN) << "device screen, key " << i;
    for (std::size_t i = 0; i < speed_reads; ++i)
        EXPECT_EQ(frames[device_reads + i].screen, SPEED_SCREEN) << "speed screen, key " << i;
    const Screen& last = frames.back().screen;
    EXPECT_EQ(last, c.event_mask == stroller2::KEYBOARD_EVENTS ? KEYBOARD_SCREEN : MOUSE_SCREEN);

    // The mouse was reset and its pointer hidden before the first screen,
    // whichever device is then chosen.
    ASSERT_FALSE(term.mouse_seen.empty());
    EXPECT_FALSE(term.mouse_seen.front().pointer_shown);
    EXPECT_EQ(term.mouse_seen.front().motion_x, 0);
}

// Device key 1 gives mask 4 and key 2 gives mask 1; speed keys 1, 2 and 3 give delays of 10000,
// 50000 and 100000. The two long rows put each menu's wrong keys, arrows and Esc among them, ahead
// of one that chooses.
INSTANTIATE_TEST_SUITE_P(
    Paths, Dialogue,
    ::testing::Values(DialogueCase{"keyboard_normal", {plain('1')}, {plain('2')}, 4, 50000},
                      DialogueCase{"keyboard_super", {plain('1')}, {plain('1')}, 4, 10000},
                      DialogueCase{"mouse_turtle", {plain('2')}, {plain('3')}, 1, 100000},
                      DialogueCase{"device_screen_drops_other_keys",
                                   {plain('3'), plain('0'), plain('a'), plain('M'), ESC_KEY,
                                    ENTER_KEY, UP_KEY, extended(80), plain('2')},
                                   {plain('1')},
                                   1,
                                   10000},
                      DialogueCase{"speed_screen_drops_other_keys",
                                   {plain('1')},
                                   {plain('4'), plain('0'), plain('q'), ESC_KEY, ENTER_KEY, UP_KEY,
                                    plain('3')},
                                   4,
                                   100000}),
    [](const auto& info) { return std::string(info.param.name); });

// The x is no choice on the device menu, so it is dropped and the next read finds the script
// empty. That must leave the dialogue as Terminated instead of looping on the menu.
TEST(DialogueEnd, InputEndingOnAMenuEndsTheProgram) {
    support::reset_demo();
    StillHost host;
    // Held in a named variable, as is the binding below, so that both last until the dialogue has
    // thrown and are released before the host and terminal they refer to.
    const auto attached = pc::attach(host);
    console::ScriptedTerminal terminal{plain('x')};
    const auto bound = console::bind(terminal);
    EXPECT_THROW(stroller2::setup_dialogue(), console::Terminated);
}

}  // namespace
