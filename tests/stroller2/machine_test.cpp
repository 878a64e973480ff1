// The machine's record of what changed for the display, and the headless
// host's capture, pump script and virtual clock.
#include "stroller2/pc/machine.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "stroller2/pc/headless_host.h"
#include "stroller2/pc/sdl/sdl_host.h"
#include "stroller2/stroller2.h"
#include "support/demo_state.h"
#include "support/print_name.h"

namespace {

// The cases below print as their names.
using support::PrintTo;

struct MarkCase {
    const char* name;
    std::vector<std::pair<int, int>> marks;  // (first row, count)
    int first, last;                         // first > last: nothing dirty
};

class DirtyRows : public ::testing::TestWithParam<MarkCase> {};

TEST_P(DirtyRows, CoverEveryMarkedRowWithinTheScreen) {
    pc::Machine m;
    m.clear_dirty();
    for (const auto& [first, count] : GetParam().marks) m.mark_rows(first, count);
    EXPECT_EQ(m.dirty_first_row, GetParam().first);
    EXPECT_EQ(m.dirty_last_row, GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, DirtyRows,
    ::testing::Values(MarkCase{"none", {}, 200, -1}, MarkCase{"band", {{10, 24}}, 10, 33},
                      MarkCase{"two_bands_join", {{10, 24}, {100, 24}}, 10, 123},
                      MarkCase{"empty_band", {{50, 0}}, 200, -1},
                      MarkCase{"clamped_to_the_screen", {{190, 24}, {-5, 6}}, 0, 199}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Machine, StartsWithEverythingToShow) {
    pc::Machine m;
    EXPECT_TRUE(m.dac_changed);
    EXPECT_EQ(m.bios_video_mode, 0x5003);
    m.clear_dirty();
    EXPECT_FALSE(m.dac_changed);
}

// Buttons pressed and let go in turn, and the driver's button bits after each.
TEST(Mouse, ButtonsSetAndClearTheirOwnBitsOnly) {
    using B = pc::Mouse::Button;
    struct Step {
        B which;
        bool pressed;
        uint16_t buttons;
    };
    const Step steps[] = {{B::Left, true, 1},  {B::Middle, true, 5},  {B::Right, true, 7},
                          {B::Left, true, 7},  {B::Middle, false, 3}, {B::Left, false, 2},
                          {B::Left, false, 2}, {B::Right, false, 0}};
    pc::Mouse mouse;
    int i = 0;
    for (const Step& s : steps) {
        mouse.button(s.which, s.pressed);
        EXPECT_EQ(mouse.buttons, s.buttons) << "step " << i++;
    }
}

// A stick through the neutral calls, read back at the port: a button held
// reads 0 in its bit, an axis at rest stays set for REST_READS reads, full
// left for REST_READS - SPAN_READS; pulled out, no button stays held.
TEST(GamePort, StickPositionsAndButtonsReachThePort) {
    pc::Machine m;
    m.game_port.plug(true);
    m.game_port.set_axis(0, 0.0);
    m.game_port.set_axis(1, -1.0);
    m.game_port.set_button(1, true);
    EXPECT_EQ(m.game_port.axis_reads[0], pc::GamePort::REST_READS);
    EXPECT_EQ(m.game_port.axis_reads[1], pc::GamePort::REST_READS - pc::GamePort::SPAN_READS);
    m.write_game_port();
    EXPECT_EQ(m.read_game_port(), 0xDF) << "button 2 held, both axis timers running";
    m.game_port.set_button(1, false);
    m.game_port.set_button(0, true);
    EXPECT_EQ(m.read_game_port(), 0xEF);
    m.game_port.plug(false);
    EXPECT_FALSE(m.game_port.connected);
    EXPECT_EQ(m.game_port.button_held, (std::array<bool, 2>{false, false}));
    EXPECT_EQ(m.read_game_port(), 0xFF);
    // Axes and buttons beyond the port's two are nobody's.
    m.game_port.set_axis(2, 1.0);
    m.game_port.set_button(-1, true);
    EXPECT_EQ(m.game_port.button_held, (std::array<bool, 2>{false, false}));
}

TEST(HeadlessHost, SleepingAdvancesTheVirtualClockOnly) {
    pc::HeadlessHost host;
    const auto start = host.now();
    host.sleep_until(start + std::chrono::milliseconds(50));
    EXPECT_EQ(host.now() - start, std::chrono::milliseconds(50));
    host.sleep_until(start + std::chrono::milliseconds(20));  // a deadline already past
    EXPECT_EQ(host.now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(host.presents, 2) << "every sleep presents first";
}

TEST(HeadlessHost, RunsItsScriptAtEveryPumpWithThePumpNumber) {
    pc::HeadlessHost host;
    std::vector<int> seen;
    host.on_pump = [&](pc::Machine& m, int n) {
        seen.push_back(n);
        if (n == 1) m.push_key(0x4D00);
    };
    support::reset_demo();
    for (int i = 0; i < 3; ++i) host.pump();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(pc::machine().keyboard.size(), 1u);
    EXPECT_EQ(pc::machine().keyboard.front(), 0x4D00);
}

TEST(HeadlessHost, KeepsEveryFrameThatPutbufferSends) {
    pc::HeadlessHost host;
    support::reset_demo();
    const auto attached = pc::attach(host);
    std::vector<uint8_t> buf(64000, 5);
    stroller2::putbuffer(buf.data(), 0, 200);
    host.sleep_until(host.now() + std::chrono::milliseconds(10));
    buf.assign(64000, 6);
    stroller2::putbuffer(buf.data(), 30, 24);
    ASSERT_EQ(host.frames().size(), 2u);
    const auto& later = host.frames()[1];
    EXPECT_EQ(later.first_row, 30);
    EXPECT_EQ(later.rows, 24);
    EXPECT_EQ(later.time - host.frames()[0].time, std::chrono::milliseconds(10));
    EXPECT_EQ(later.vram[29 * 320], 5);
    EXPECT_EQ(later.vram[30 * 320], 6);
    EXPECT_EQ(later.vram[53 * 320 + 319], 6);
    EXPECT_EQ(later.vram[54 * 320], 5);
    EXPECT_EQ(host.frames()[0].vram[30 * 320], 5) << "earlier frames keep their own picture";
}

TEST(HeadlessHost, FailsTheGraphicsModeOnlyWhenToldTo) {
    pc::HeadlessHost host;
    EXPECT_TRUE(host.video_mode_changed(0x13));
    host.failure = "no display";
    EXPECT_FALSE(host.video_mode_changed(0x13));
    EXPECT_EQ(host.error(), "no display");
    EXPECT_TRUE(host.video_mode_changed(0x03));
    EXPECT_EQ(host.modes(), (std::vector<uint8_t>{0x13, 0x13, 0x03}));
}

// Without a window system the desktop host still starts: no mouse, and the
// graphics mode fails with a reason the demo can print.
TEST(SdlHost, WithoutAWindowSystemRefusesTheGraphicsModeWithAReason) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    support::reset_demo();
    pc::SdlHost host;
    EXPECT_FALSE(pc::machine().mouse.installed);
    EXPECT_FALSE(host.video_mode_changed(0x13));
    EXPECT_FALSE(host.error().empty());
    host.pump();
    host.sleep_until(host.now());
    EXPECT_TRUE(host.video_mode_changed(0x03)) << "the text mode needs no window";
    EXPECT_FALSE(host.quit_requested());
}

}  // namespace
