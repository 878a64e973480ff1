// The walk loop pass by pass on a headless host, over small pictures written
// for the test: each scene its own colours, each frame slot its own colour,
// so the frame drawn and the scene shown can be read back from every frame
// putbuffer sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/conio.h"
#include "console/scripted_terminal.h"
#include "stroller2/evntmngr.h"
#include "stroller2/pc/headless_host.h"
#include "stroller2/pc/machine.h"
#include "stroller2/stroller2.h"
#include "support/demo_state.h"
#include "support/pcx_writer.h"
#include "support/scripted_console.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace stroller2;
using console::plain;

// Scene s: colours 10 s + 10 .. 10 s + 12 in a diagonal pattern.
uint8_t scene_pixel(int scene, int x, int y) {
    return static_cast<uint8_t>(10 * scene + 10 + (x + y) % 3);
}
// Slot i of the sheet: colour 100 + i, with a transparent grid.
uint8_t slot_pixel(int slot, int x, int y) {
    return (x + y) % 4 == 0 ? 0 : static_cast<uint8_t>(100 + slot);
}

// A 320 x 200 PCX of 256 colours: every pixel one count-1 run, then the
// palette (8-bit values: i, 255 - i, i / 2 for colour i).
void write_pcx(const fs::path& file, const std::vector<uint8_t>& pixels) {
    support::pcx::Palette palette;
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<uint8_t>(i);
        palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
        palette[3 * i + 2] = static_cast<uint8_t>(i / 2);
    }
    support::pcx::write(file, support::pcx::encode(320, 200, pixels, palette));
}

std::vector<uint8_t> scene_picture(int scene) {
    std::vector<uint8_t> p(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) p[y * 320 + x] = scene_pixel(scene, x, y);
    return p;
}

std::vector<uint8_t> sheet_picture() {
    std::vector<uint8_t> p(64000, 0);
    for (int slot = 0; slot < 10; ++slot)
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) p[y * 320 + 24 * slot + x] = slot_pixel(slot, x, y);
    // Below the top rows, pixels no slot may take.
    for (int i = 24 * 320; i < 64000; ++i) p[i] = 250;
    return p;
}

// What the frame's rows from `top` on should hold: scene `scene` with slot
// `slot` drawn at (x, y).
::testing::AssertionResult shows(const pc::HeadlessHost::Frame& f, int scene, int slot, int x,
                                 int y, int top, int rows) {
    for (int row = top; row < top + rows; ++row)
        for (int col = 0; col < 320; ++col) {
            uint8_t want = scene_pixel(scene, col, row);
            const bool inside = col >= x && col < x + 24 && row >= y && row < y + 24;
            if (inside && slot_pixel(slot, col - x, row - y) != 0)
                want = slot_pixel(slot, col - x, row - y);
            const uint8_t got = f.vram[row * 320 + col];
            if (got != want)
                return ::testing::AssertionFailure()
                       << "pixel (" << col << ", " << row << ") is " << int(got) << ", want "
                       << int(want) << " (scene " << scene << ", slot " << slot << " at " << x
                       << ", " << y << ")";
        }
    return ::testing::AssertionSuccess();
}

class Walk : public ::testing::Test, public support::ScriptedConsole<> {
  protected:
    void SetUp() override {
        write_pcx(dir / "ship.res", sheet_picture());
        for (int s = 0; s < 4; ++s)
            write_pcx(dir / ("b" + std::to_string(s) + ".res"), scene_picture(s));

        support::reset_demo();
        attached_.emplace(host);
        DELAY = 10000;
    }

    void start() {
        std::vector<std::string> unreadable;
        ASSERT_TRUE(start_graphics(oldmode, unreadable, errors));
        EXPECT_TRUE(unreadable.empty());
    }
    // One pass; returns whether the loop goes on.
    bool pass() { return walk_pass(mask, flag); }
    // Puts the figure somewhere, walking, as earlier passes would have left it.
    void place(int16_t scene, int16_t x, int16_t y, int16_t sequence) {
        flag = scene;
        xpos = x;
        ypos = y;
        cur_sequence = sequence;
        cur_frame = 0;
        const pcx_struct* scenes[] = {&bg, &bg1, &bg2, &bg3};
        std::copy_n(scenes[scene]->image.get(), 64000, screenbuf);
    }
    const pc::HeadlessHost::Frame& last() const { return host.frames().back(); }

    // The pictures' directory, the current one for the test's life.
    support::TempDir temp{"stroller2-walk", support::TempDir::Enter};
    const fs::path& dir = temp.path();
    pc::HeadlessHost host;
    std::ostringstream errors;
    uint16_t oldmode = 0;
    int16_t flag = 0;
    int16_t mask = KEYBOARD_EVENTS;
    std::optional<pc::Attachment> attached_;
};

TEST_F(Walk, StartShowsTheFirstSceneThroughTheSheetsPalette) {
    start();
    EXPECT_EQ(oldmode, 0x5003);
    EXPECT_EQ(host.modes(), std::vector<uint8_t>{0x13});
    ASSERT_EQ(host.frames().size(), 1u);
    const auto& f = host.frames()[0];
    EXPECT_EQ(f.first_row, 0);
    EXPECT_EQ(f.rows, 200);
    EXPECT_TRUE(shows(f, 0, 0, -100, -100, 0, 200));
    // The sheet's palette, shifted to the DAC's six bits.
    EXPECT_EQ(f.dac[100], (pc::DacEntry{25, 38, 12}));
}

TEST_F(Walk, FirstPassDrawsTheStandingFrameAtItsStart) {
    start();
    const auto t0 = host.now();
    EXPECT_TRUE(pass());
    ASSERT_EQ(host.frames().size(), 2u);
    const auto& band = last();
    EXPECT_EQ(band.first_row, 10);
    EXPECT_EQ(band.rows, 24);
    EXPECT_TRUE(shows(band, 0, 3, 0, 10, 10, 24));
    // The pause: DELAY counts of a microsecond each.
    EXPECT_EQ(host.now() - t0, std::chrono::microseconds(10000));
    EXPECT_EQ(cur_frame, 1);
}

TEST_F(Walk, ThePauseFollowsTheSpeed) {
    start();
    for (int32_t delay : {10000, 50000, 100000}) {
        DELAY = delay;
        const auto t0 = host.now();
        pass();
        EXPECT_EQ(host.now() - t0, std::chrono::microseconds(delay));
    }
}

// A window whose user made each count last `per_count` microseconds.
struct PacedHost : pc::HeadlessHost {
    double per_count = 1.0;
    double microseconds_per_count() const override { return per_count; }
};

TEST_F(Walk, ThePauseFollowsTheHostsTimePerCount) {
    PacedHost paced;
    const auto attached = pc::attach(paced);
    start();
    DELAY = 50000;
    for (double per_count : {0.25, 1.0, 4.0}) {
        paced.per_count = per_count;
        const auto t0 = paced.now();
        pass();
        EXPECT_EQ(paced.now() - t0, std::chrono::microseconds(static_cast<int>(50000 * per_count)));
    }
}

TEST_F(Walk, WalkingLeftAtColumnZeroOfSceneZeroStaysAndKeepsCycling) {
    start();
    place(0, 0, 10, WALK_LEFT);
    const int slots[] = {0, 0, 1, 0, 0, 1};
    for (int slot : slots) {
        pass();
        EXPECT_EQ(xpos, 0);
        EXPECT_TRUE(shows(last(), 0, slot, 0, 10, 10, 24));
    }
}

TEST_F(Walk, RightFromSceneZeroIntoSceneOne) {
    start();
    place(0, 294, 40, WALK_RIGHT);
    pass();
    pass();  // drawn at 295, moves to 296: still the band
    EXPECT_EQ(xpos, 296);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(last().rows, 24);
    EXPECT_TRUE(shows(last(), 0, walkanim[WALK_RIGHT].sequence[1], 295, 40, 40, 24));
    const std::size_t before = host.frames().size();
    pass();
    ASSERT_EQ(host.frames().size(), before + 2);
    const auto& whole = host.frames()[before];
    EXPECT_EQ(whole.rows, 200);
    EXPECT_TRUE(shows(whole, 1, 0, -100, -100, 0, 200));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(xpos, 6);
    EXPECT_TRUE(shows(last(), 1, walkanim[WALK_RIGHT].sequence[2], 5, 40, 40, 24));
}

struct Transition {
    const char* name;
    int16_t from, x, sequence;
    int passes_before;  // passes still in the old scene
    int16_t to, enter_at;
};

void PrintTo(const Transition& c, std::ostream* os) {
    *os << c.name;
}

class SceneEdges : public Walk, public ::testing::WithParamInterface<Transition> {};

TEST_P(SceneEdges, TheNextSceneShowsAndTheFigureEntersAtItsEdge) {
    const Transition& t = GetParam();
    start();
    place(t.from, t.x, 60, t.sequence);
    for (int i = 0; i < t.passes_before; ++i) {
        pass();
        EXPECT_EQ(flag, t.from) << "pass " << i;
        EXPECT_GE(last().rows, 24);
    }
    const int16_t step = t.sequence == WALK_LEFT ? -1 : 1;
    const std::size_t before = host.frames().size();
    pass();
    EXPECT_EQ(flag, t.to);
    ASSERT_EQ(host.frames().size(), before + 2);
    EXPECT_TRUE(shows(host.frames()[before], t.to, 0, -100, -100, 0, 200));
    const int slot =
        walkanim[t.sequence].sequence[t.passes_before % walkanim[t.sequence].seq_length];
    EXPECT_TRUE(shows(last(), t.to, slot, t.enter_at, 60, 60, 24));
    EXPECT_EQ(xpos, t.enter_at + step);
}

INSTANTIATE_TEST_SUITE_P(Edges, SceneEdges,
                         ::testing::Values(Transition{"scene0_right", 0, 295, WALK_RIGHT, 1, 1, 5},
                                           Transition{"scene1_right", 1, 295, WALK_RIGHT, 1, 2, 5},
                                           Transition{"scene2_right", 2, 295, WALK_RIGHT, 1, 3, 5},
                                           // scene 1 is left below column 5: one step from 5 to 4
                                           Transition{"scene1_left", 1, 5, WALK_LEFT, 1, 0, 295},
                                           // scenes 2 and 3 down to 0, left at -1
                                           Transition{"scene2_left", 2, 2, WALK_LEFT, 3, 1, 295},
                                           Transition{"scene3_left", 3, 2, WALK_LEFT, 3, 2, 295}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Walk, TheFigureIsNeverDrawnAtANegativeColumn) {
    start();
    place(2, 3, 60, WALK_LEFT);
    for (int i = 0; i < 8; ++i) {
        pass();
        EXPECT_GE(xpos, -1);
        if (flag != 2) continue;
        // a draw at a negative column would reach into the row above's end
        for (int row = 59; row < 84; ++row)
            for (int col = 296; col < 320; ++col)
                EXPECT_LT(last().vram[row * 320 + col], 100) << col << "," << row;
    }
    EXPECT_EQ(flag, 1);
}

TEST_F(Walk, SceneThreeStopsTheWalkerAt295) {
    start();
    place(3, 292, 60, WALK_RIGHT);
    for (int i = 0; i < 6; ++i) pass();
    EXPECT_EQ(xpos, 295);
    EXPECT_EQ(flag, 3);
    EXPECT_TRUE(shows(last(), 3, walkanim[WALK_RIGHT].sequence[5 % 4], 295, 60, 60, 24));
}

struct Vertical {
    const char* name;
    int16_t y, sequence, y_after_three;
};

void PrintTo(const Vertical& c, std::ostream* os) {
    *os << c.name;
}

class VerticalLimits : public Walk, public ::testing::WithParamInterface<Vertical> {};

TEST_P(VerticalLimits, YposStaysWithinZeroToHundred) {
    start();
    place(0, 50, GetParam().y, GetParam().sequence);
    for (int i = 0; i < 3; ++i) pass();
    EXPECT_EQ(ypos, GetParam().y_after_three);
    EXPECT_EQ(xpos, 50);
}

INSTANTIATE_TEST_SUITE_P(Limits, VerticalLimits,
                         ::testing::Values(Vertical{"up_to_0", 1, WALK_UP, 0},
                                           Vertical{"down_to_100", 98, WALK_DOWN, 100},
                                           Vertical{"up_free", 50, WALK_UP, 47},
                                           Vertical{"down_free", 50, WALK_DOWN, 53}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Walk, TheBandStartsAtTheNewRow) {
    start();
    place(0, 50, 50, WALK_DOWN);
    pass();  // drawn at row 50, band from 51: the frame's top row not shown
    EXPECT_EQ(last().first_row, 51);
    EXPECT_TRUE(shows(last(), 0, 3, 50, 50, 51, 24));
    cur_sequence = WALK_UP;
    pass();  // drawn at row 51, band from 50: the frame's bottom row (74) not shown
    EXPECT_EQ(last().first_row, 50);
    EXPECT_TRUE(shows(last(), 0, 3, 50, 51, 50, 24));
    ASSERT_NE(slot_pixel(3, 2, 23), 0);
    EXPECT_EQ(last().vram[74 * 320 + 52], scene_pixel(0, 52, 74)) << "row 74 not copied";
}

struct Resolution {
    const char* name;
    int dx, dy;
    uint16_t buttons;
    int16_t before, after;
};

void PrintTo(const Resolution& c, std::ostream* os) {
    *os << c.name;
}

class EventResolution : public Walk, public ::testing::WithParamInterface<Resolution> {};

TEST_P(EventResolution, TheStrongestBitPicksTheSequence) {
    const Resolution& r = GetParam();
    mask = MOUSE_EVENTS;
    pc::machine().mouse.installed = true;
    start();
    place(1, 100, 50, r.before);
    host.on_pump = [&](pc::Machine& m, int) {
        m.mouse.motion_x = static_cast<int16_t>(r.dx);
        m.mouse.motion_y = static_cast<int16_t>(r.dy);
        m.mouse.buttons = r.buttons;
    };
    EXPECT_TRUE(pass());
    EXPECT_EQ(cur_sequence, r.after);
}

INSTANTIATE_TEST_SUITE_P(
    Events, EventResolution,
    ::testing::Values(Resolution{"right_and_down", 1, 1, 0, STAND_STILL, WALK_DOWN},
                      Resolution{"left_and_up", -1, -1, 0, STAND_STILL, WALK_UP},
                      Resolution{"right_and_left_button2", 1, 0, 2, WALK_UP, WALK_RIGHT},
                      Resolution{"button2_stops", 0, 0, 2, WALK_LEFT, STAND_STILL},
                      Resolution{"left", -3, 0, 0, WALK_RIGHT, WALK_LEFT},
                      Resolution{"nothing_keeps_walking", 0, 0, 0, WALK_LEFT, WALK_LEFT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Walk, LeftButtonWithDirectionsEndsTheLoopAsItIs) {
    mask = MOUSE_EVENTS;
    pc::machine().mouse.installed = true;
    start();
    place(0, 100, 50, WALK_UP);
    host.on_pump = [](pc::Machine& m, int) {
        m.mouse.motion_x = 4;
        m.mouse.motion_y = 4;
        m.mouse.buttons = 1;
    };
    EXPECT_FALSE(pass());
    EXPECT_EQ(cur_sequence, WALK_UP);
}

TEST_F(Walk, EnterEndsTheLoop) {
    start();
    pass();
    pc::machine().push_key(0x1C0D);
    EXPECT_FALSE(pass());
}

TEST_F(Walk, ClosingTheWindowEndsTheLoop) {
    start();
    EXPECT_TRUE(pass());
    host.quit = true;
    EXPECT_FALSE(pass());
}

TEST_F(Walk, ASequenceChangeAtPositionThreeDrawsTheStoredFourthPosition) {
    start();
    place(1, 100, 50, WALK_RIGHT);
    pass();
    pass();
    pc::machine().push_key(0x4B00);  // Left, read by the third pass's poll
    pass();
    EXPECT_EQ(cur_sequence, WALK_LEFT);
    EXPECT_EQ(cur_frame, 3);
    pass();  // position 3 of WALK_LEFT, slot 0, at column 103
    EXPECT_TRUE(shows(last(), 1, 0, 103, 50, 50, 24));
    EXPECT_EQ(cur_frame, 0);
    EXPECT_EQ(xpos, 102);
}

TEST_F(Walk, KeysSteerTheFigure) {
    start();
    pc::machine().push_key(0x4D00);  // Right
    pass();
    EXPECT_EQ(cur_sequence, WALK_RIGHT);
    pass();
    EXPECT_EQ(xpos, 1);
    pc::machine().push_key(0x4C00);  // the keypad's centre key
    pass();
    EXPECT_EQ(cur_sequence, STAND_STILL);
    pass();
    EXPECT_EQ(xpos, 2);
}

// --- the whole program ------------------------------------------------------

class Program : public Walk {
  protected:
    void type_dialogue() {
        term.push({plain('1'), plain('1'), plain(' ')});  // keyboard, super speed, a key
    }
};

TEST_F(Program, RunsToTheClosingMessage) {
    type_dialogue();
    host.on_pump = [](pc::Machine& m, int n) {
        if (n == 2) m.push_key(0x4D00);
        if (n == 30) m.push_key(0x1C0D);
    };
    EXPECT_EQ(stroller2::main(errors), 0);
    EXPECT_EQ(host.modes(), (std::vector<uint8_t>{0x13, 0x03}));
    EXPECT_GT(xpos, 0);
    const console::Screen& s = term.last_screen();
    EXPECT_EQ(s.row_text(10).substr(9, 57),
              "THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!");
    EXPECT_EQ(s.at(10, 10).attr, console::make_attr(12, 0));
    // The credit line one row below, from column 10: a maker's name and a year.
    const std::string credit = s.row_text(12);
    EXPECT_EQ(credit.substr(0, 9), std::string(9, ' ')) << credit;
    EXPECT_NE(s.at(10, 12).ch, ' ') << credit;
    EXPECT_TRUE(std::regex_search(credit, std::regex("[A-Za-z]+ .*\\b(19|20)[0-9][0-9]\\b")))
        << credit;
    EXPECT_EQ(s.at(10, 12).attr, console::make_attr(12, 0));
    EXPECT_EQ(s.cursor_y(), 17);
    for (int row : {1, 11, 13, 16}) EXPECT_EQ(s.row_text(row), std::string(80, ' ')) << row;
    EXPECT_EQ(errors.str(), "");
}

TEST_F(Program, WithoutTheSheetTheTextModeStays) {
    fs::remove(dir / "ship.res");
    type_dialogue();
    EXPECT_EQ(stroller2::main(errors), 1);
    EXPECT_TRUE(host.modes().empty());
    EXPECT_TRUE(host.frames().empty());
    const console::Screen& s = term.last_screen();
    // At the cursor the controls screen left, wrapping at the edge, then
    // the message's line break and puts's own.
    EXPECT_EQ(s.row_text(19).substr(71), "Cannot lo");
    EXPECT_EQ(s.row_text(20).substr(0, 13), "ad PCX file. ");
    EXPECT_EQ(s.cursor_x(), 1);
    EXPECT_EQ(s.cursor_y(), 22);
    EXPECT_EQ(s.row_text(10).substr(19, 28), "Here are the movement keys :");
    EXPECT_EQ(pc::machine().bios_video_mode, 0x5003);
    // After the terminal is restored, standard error says where it was looked for.
    EXPECT_EQ(errors.str(),
              "stroller2: no folder has ship.res; looked in " + fs::current_path().string() + "\n");
}

// A background no folder has, or one that is there but cannot be read (a
// directory of its name), shows colour 0 and is named at the end.
struct LostBackground {
    const char* name;
    bool present;  // a directory is in its place
    const char* unreadable;
    const char* error_line;  // {} stands for the current directory
};

void PrintTo(const LostBackground& c, std::ostream* os) {
    *os << c.name;
}

class LostBackgroundCase : public Program, public ::testing::WithParamInterface<LostBackground> {};

TEST_P(LostBackgroundCase, ShowsColourZeroAndIsNamedAtTheEnd) {
    const LostBackground& c = GetParam();
    fs::remove(dir / "b2.res");
    if (c.present) fs::create_directory(dir / "b2.res");
    std::string line = c.error_line;
    if (const auto at = line.find("{}"); at != std::string::npos)
        line.replace(at, 2, fs::current_path().string());
    // Walk right from scene 1's right edge into scene 2.
    std::vector<std::string> unreadable;
    ASSERT_TRUE(start_graphics(oldmode, unreadable, errors));
    EXPECT_EQ(unreadable,
              c.present ? std::vector<std::string>{c.unreadable} : std::vector<std::string>{});
    EXPECT_EQ(errors.str(), c.present ? "" : line);
    place(1, 296, 60, WALK_RIGHT);
    const std::size_t before = host.frames().size();
    pass();
    EXPECT_EQ(flag, 2);
    const auto& whole = host.frames()[before];
    for (std::size_t i = 0; i < whole.vram.size(); ++i) ASSERT_EQ(whole.vram[i], 0) << i;

    // The whole program, from the start, names it after the closing message.
    support::reset_demo();
    const auto attached = pc::attach(host);
    flag = 0;
    type_dialogue();
    host.on_pump = [first = host.pumps](pc::Machine& m, int n) {
        if (n == first + 4) m.push_key(0x1C0D);
    };
    std::ostringstream program_errors;
    EXPECT_EQ(stroller2::main(program_errors), 0);
    EXPECT_EQ(program_errors.str(), line);
}

INSTANTIATE_TEST_SUITE_P(
    Backgrounds, LostBackgroundCase,
    ::testing::Values(
        LostBackground{"missing", false, "", "stroller2: no folder has b2.res; looked in {}\n"},
        LostBackground{"a_directory", true, "b2.res", "stroller2: cannot read b2.res\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Program, WithoutADisplayTheTextModeComesBackAndTheReasonIsGiven) {
    host.failure = "no window system";
    type_dialogue();
    EXPECT_EQ(stroller2::main(errors), 1);
    EXPECT_EQ(host.modes(), (std::vector<uint8_t>{0x13, 0x03}));
    EXPECT_NE(errors.str().find("no window system"), std::string::npos) << errors.str();
    EXPECT_EQ(pc::machine().bios_video_mode & 0xFF, 0x03);
}

}  // namespace
