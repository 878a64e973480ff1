// support::reset_demo puts every global of the demo back as the process
// started with it: what a fresh process holds is taken first, everything is
// then changed the way a run changes it, and the reset must give back the
// first values.
#include "support/demo_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "console/conio.h"
#include "console/scripted_terminal.h"
#include "stroller2/evntmngr.h"
#include "stroller2/pc/headless_host.h"
#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"
#include "stroller2/screen.h"
#include "stroller2/stroller2.h"
#include "support/pcx_writer.h"
#include "support/temp_dir.h"

namespace {

using namespace stroller2;

// The compared state as plain copies, so a later change to the globals cannot reach a snapshot
// already taken. Buffers and images are reduced to whether they exist, because their addresses may
// differ between equal states.
struct Snapshot {
    int32_t delay;
    bool pictures_loaded[5];
    bool has_screenbuf;
    std::vector<int16_t> walkanim_values;
    int16_t cur_sequence, cur_frame, xpos, ypos;
    bool sheet_open, background_open;
    bool frame_cut[NUM_SPRITES];
    int16_t sprite_w, sprite_h, sprite_x, sprite_y;
    bool has_savebuffer;
    std::vector<int16_t> events;
    std::string setmode_error;
    uint16_t bios_video_mode;
    std::size_t keys;
    bool vram_blank;
    // Compared by address: the reset must bring back the same host object, not merely a similar
    // one.
    pc::Host* host;

    // Compares every member, so a new one joins by being declared, but it must also be filled in
    // take() or it is equal in all snapshots.
    bool operator==(const Snapshot&) const = default;
};

Snapshot take() {
    Snapshot s{};
    s.delay = DELAY;
    const pcx_struct* pictures[] = {&pcx, &bg, &bg1, &bg2, &bg3};
    for (int i = 0; i < 5; ++i) s.pictures_loaded[i] = pictures[i]->image != nullptr;
    s.has_screenbuf = screenbuf != nullptr;
    // Each animation adds its length and then its whole sequence array, including entries past
    // that length, so a change to an unused step shows too.
    for (const auto& a : walkanim) {
        s.walkanim_values.push_back(a.seq_length);
        s.walkanim_values.insert(s.walkanim_values.end(), std::begin(a.sequence),
                                 std::end(a.sequence));
    }
    s.cur_sequence = cur_sequence;
    s.cur_frame = cur_frame;
    s.xpos = xpos;
    s.ypos = ypos;
    s.sheet_open = stroller.infile.is_open();
    s.background_open = walkbg.infile.is_open();
    for (int i = 0; i < NUM_SPRITES; ++i) s.frame_cut[i] = walksprite.image[i] != nullptr;
    s.sprite_w = walksprite.width;
    s.sprite_h = walksprite.height;
    s.sprite_x = walksprite.xsprite;
    s.sprite_y = walksprite.ysprite;
    s.has_savebuffer = walksprite.savebuffer != nullptr;
    s.events = {x, y, xmin, ymin, xmax, ymax, xcent, ycent, lastkey, keycount};
    s.setmode_error = setmode_error();
    s.bios_video_mode = pc::machine().bios_video_mode;
    s.keys = pc::machine().keyboard.size();
    const auto& vram = pc::machine().vram;
    s.vram_blank = std::all_of(vram.begin(), vram.end(), [](uint8_t v) { return v == 0; });
    s.host = &pc::host();
    return s;
}

// The first snapshot has to come before anything else here, since it is the only record of the
// starting values.
TEST(ResetDemo, GivesBackWhatTheProcessStartedWith) {
    const Snapshot at_start = take();

    support::TempDir dir("stroller2-reset", support::TempDir::Enter);
    // One byte per pixel: 320 x 200 = 64000, all of value 7.
    const support::pcx::Bytes pixels(64000, 7);
    const support::pcx::Palette palette{};
    for (const char* name : {"ship.res", "b0.res", "b1.res", "b2.res", "b3.res"})
        support::pcx::write(dir.path() / name, support::pcx::encode(320, 200, pixels, palette));
    pc::HeadlessHost host;
    host.failure = "no display";
    const auto attached = pc::attach(host);
    console::ScriptedTerminal terminal;
    const auto bound = console::bind(terminal);
    uint16_t oldmode = 0;
    std::vector<std::string> unreadable;
    std::ostringstream errors;
    start_graphics(oldmode, unreadable, errors);  // fails at the mode: the error stays
    host.failure.clear();
    ASSERT_TRUE(start_graphics(oldmode, unreadable, errors));
    setmode(0x13);
    host.failure = "gone";
    setmode(0x13);
    int16_t flag = 0;
    pc::machine().push_key(0x4D00);
    walk_pass(KEYBOARD_EVENTS, flag);
    walk_pass(KEYBOARD_EVENTS, flag);
    // Pushed after the last pass, so that a key is still waiting when the changed state is taken.
    pc::machine().push_key(0x4D00);
    DELAY = 1234;
    walkanim[WALK_RIGHT].sequence[1] = 9;
    xmin = 1, ymax = 2, xcent = 3;
    const Snapshot changed = take();
    // Stops the test here, as a reset with nothing to undo would pass without proving anything.
    ASSERT_NE(changed, at_start) << "the run changed nothing that is compared";

    // The host and terminal attached above are still in scope, so the snapshot after this call
    // matches only if the reset itself puts the earlier host back, without waiting for the end of
    // the test.
    support::reset_demo();
    EXPECT_EQ(take(), at_start);
}

}  // namespace
