// The terminal host on a scripted terminal: what it asks and what it makes
// of the answers, what it sends when the picture changes (and when it does
// not), how it leaves, and the keys and mouse reports it hands the machine.
#include "stroller2/pc/term/term_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/scripted_terminal.h"
#include "stroller2/pc/machine.h"
#include "stroller2/pc/term/terminal_pictures.h"

namespace {

using namespace std::chrono_literals;
using console::MouseEvent;
using console::PcKey;
using console::Terminal;
using pc::TermHost;
using pc::term::Protocol;
using pc::term::Rect;

// The 31 is the id used in the host's query, so this reply belongs to it. In a device attributes
// reply the 4 stands for sixel graphics: SIXEL_DA1 lists it, PLAIN_DA1 does not.
constexpr std::string_view KITTY_OK = "\x1b_Gi=31;OK\x1b\\";
constexpr std::string_view SIXEL_DA1 = "\x1b[?63;1;4;6c";
constexpr std::string_view PLAIN_DA1 = "\x1b[?62;1;6c";
constexpr Rect WHOLE_SOURCE{0, 0, pc::VGA_WIDTH, pc::VGA_HEIGHT};

// The bytes of the whole picture as each protocol sends it, the sixel
// colour registers with it when `palette`.
std::string whole_picture(Protocol protocol, const pc::term::Layout& layout, const pc::Machine& m,
                          bool palette) {
    // The rectangle goes from source pixels to output pixels to cells, the same path the host's
    // redraws are expected to take. Only sixel and symbols use the result, as a kitty picture is
    // sent whole from the layout, and `palette` matters to sixel alone.
    const Rect cells = pc::term::whole_cells(layout, pc::term::output_rect(layout, WHOLE_SOURCE));
    switch (protocol) {
        case Protocol::kitty:
            return pc::term::kitty_picture(layout, m, TermHost::IMAGE_ID);
        case Protocol::sixel:
            return pc::term::sixel_cells(layout, m, cells, palette);
        case Protocol::symbols:
            return pc::term::symbols_cells(layout, m, cells);
    }
    // Reached only by a value outside the three enumerators. It gives an empty string, which no
    // drawing test takes for a picture.
    return {};
}

// A terminal of 100x40 cells of 8x16 pixels, which answers as told; the
// user types nothing for an hour after the keys a test gives.
class TermHostTest : public ::testing::Test {
  protected:
    // A host built in a test body refers to this terminal. As a fixture member it outlives those
    // local hosts, so it is still there when their destructors run.
    console::ScriptedTerminal terminal;

    void SetUp() override {
        // The machine is one global object shared by the tests of the process, so it is replaced
        // here. Otherwise video memory, keys or mouse state would leak from one test into the
        // next.
        pc::machine() = pc::Machine{};
        // 100 x 40 cells of 8 x 16 are 800 x 640 pixels. Scale 2 takes 640 x 480 and fits, even
        // without the last row that sixel leaves free; scale 3 would need 960 x 720.
        terminal.set_size(Terminal::Cells{100, 40});
        terminal.set_cell_pixels(Terminal::CellPixels{8, 16});
    }

    // A scene of stripes in a grey ramp, as a mode 0x13 program leaves it.
    static void draw_scene() {
        pc::Machine& m = pc::machine();
        for (int i = 0; i < 256; ++i) {
            // A DAC component has six bits, and i / 4 takes 0-255 to 0-63. Four registers in a row
            // therefore share a colour: 4 to 7 all give {1, 62, 1}.
            const auto v = static_cast<uint8_t>(i / 4);
            m.dac[static_cast<std::size_t>(i)] = {v, static_cast<uint8_t>(63 - v), v};
        }
        // The largest register drawn is 39 + 39 = 78, at the bottom right corner. Register 9,
        // which the palette test changes, is among those in the picture.
        for (int y = 0; y < pc::VGA_HEIGHT; ++y)
            for (int x = 0; x < pc::VGA_WIDTH; ++x)
                m.vram[static_cast<std::size_t>(y * pc::VGA_WIDTH + x)] =
                    static_cast<uint8_t>((x / 8 + y / 5) % 256);
        // The pixels and the palette are written directly into the machine, so the test has to
        // report them itself. The arguments of mark_rows are the first row and the number of rows.
        m.mark_rows(0, pc::VGA_HEIGHT);
        m.dac_changed = true;
    }

    // Mode 0x13 begun and its first scene shown, with the terminal answering
    // for `protocol`; what was sent so far is cleared.
    void show(TermHost& host, Protocol protocol) {
        // The answers have to be queued before the mode change, because the host asks its
        // questions inside video_mode_changed. A failed ASSERT here leaves only this helper; the
        // calling test runs on with its failure recorded.
        std::vector<std::string> answers;
        if (protocol == Protocol::kitty) answers.emplace_back(KITTY_OK);
        answers.emplace_back(protocol == Protocol::symbols ? PLAIN_DA1 : SIXEL_DA1);
        terminal.answer_queries(answers);
        terminal.silence(1h);
        ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE)) << host.error();
        // Checked before anything is drawn, so that a wrong choice of protocol is reported as such
        // and not as a puzzling difference in the bytes later.
        ASSERT_EQ(host.layout().protocol, protocol);
        draw_scene();
        host.present();
        // Drops the questions and the first picture. What a test then finds in raw() was sent
        // after show() returned.
        terminal.clear_raw();
    }

    // The bytes a single redraw should send, between the host's opening and closing sequences.
    // Comparing raw() with this for equality also proves that nothing else went out and that there
    // was one frame, not two.
    static std::string frame(const std::string& bytes) {
        return std::string(TermHost::FRAME_START) + bytes + std::string(TermHost::FRAME_END);
    }
};

// ---- the questions ---------------------------------------------------------

struct ProbeCase {
    // Becomes part of the test's name, where googletest accepts letters, digits and underscores,
    // and it has to be unique in the suite.
    const char* name;
    // Given in the order the terminal sends them. An empty list is a terminal that stays silent;
    // the lists that are not empty end with the device attributes, which the timing check relies
    // on.
    std::vector<std::string> answers;
    bool cell_pixels_from_size;  // the terminal's size in pixels gives the cell
    Protocol want;
};

class Probe : public TermHostTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(Probe, ChoosesTheProtocolFromTheAnswers) {
    const ProbeCase& c = GetParam();
    // Takes back the 8 x 16 cell that SetUp gave, so the cell size can come only from an answer to
    // the host's question.
    if (!c.cell_pixels_from_size) terminal.set_cell_pixels(std::nullopt);
    terminal.answer_queries(c.answers);
    terminal.silence(1h);
    TermHost host(terminal);
    // The probe runs to its end within this call, so the layout and the elapsed time can be read
    // as soon as it returns.
    ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE)) << host.error();
    EXPECT_EQ(host.layout().protocol, c.want);
    // One write asks everything, the device attributes last.
    const std::string& sent = terminal.raw();
    // Position 0 means that the graphics query opens the output. The cell size is asked for in
    // every case, even when the terminal already knows it: a missing question would give npos,
    // which is less than nothing.
    EXPECT_EQ(sent.find("\x1b_Gi=31,"), 0u) << sent;
    EXPECT_LT(sent.find("\x1b[16t"), sent.find("\x1b[c"));
    // The attributes end the wait; without them it lasts its bound.
    const bool answered = !c.answers.empty();
    // Terminals answer in the order they are asked and practically all of them answer the device
    // attributes. That reply therefore tells the host that no earlier question is still open, and
    // it need not wait out PROBE_BOUND.
    if (answered) {
        EXPECT_LT(terminal.elapsed(), TermHost::PROBE_BOUND);
    } else {
        EXPECT_GE(terminal.elapsed(), TermHost::PROBE_BOUND);
        // The wait is cut into slices, so a silent terminal may be noticed up to one slice late,
        // but not later.
        EXPECT_LT(terminal.elapsed(), TermHost::PROBE_BOUND + TermHost::SLICE);
    }
}

// Kitty wins over sixel when both are offered, and a refusal or an OK for another image id does
// not count as support. The last case offers sixel with no cell size: pixels can't be placed then,
// so the choice falls to symbols, which needs cells alone.
INSTANTIATE_TEST_SUITE_P(
    Answers, Probe,
    ::testing::Values(
        ProbeCase{"kitty", {std::string(KITTY_OK), std::string(SIXEL_DA1)}, true, Protocol::kitty},
        ProbeCase{"kitty_without_sixel",
                  {std::string(KITTY_OK), std::string(PLAIN_DA1)},
                  true,
                  Protocol::kitty},
        ProbeCase{"sixel", {std::string(SIXEL_DA1)}, true, Protocol::sixel},
        ProbeCase{"kitty_refusing",
                  {"\x1b_Gi=31;EINVAL:bad\x1b\\", std::string(SIXEL_DA1)},
                  true,
                  Protocol::sixel},
        ProbeCase{"another_image_ok",
                  {"\x1b_Gi=7;OK\x1b\\", std::string(PLAIN_DA1)},
                  true,
                  Protocol::symbols},
        ProbeCase{"neither", {std::string(PLAIN_DA1)}, true, Protocol::symbols},
        ProbeCase{"no_answer", {}, true, Protocol::symbols},
        ProbeCase{
            "cell_size_answered", {"\x1b[6;16;8t", std::string(SIXEL_DA1)}, false, Protocol::sixel},
        ProbeCase{"no_cell_size_at_all", {std::string(SIXEL_DA1)}, false, Protocol::symbols}),
    [](const auto& i) { return std::string(i.param.name); });

// The reply gives the height first, so 6;20;10 is a cell 10 wide and 20 high, while Area holds the
// width first. 100 columns make 1000 pixels and the 39 rows left to sixel make 780, which is room
// for scale 3 (960 x 720).
TEST_F(TermHostTest, TheCellSizeAnsweredPlacesThePicture) {
    terminal.set_cell_pixels(std::nullopt);
    terminal.answer_queries({"\x1b[6;20;10t", std::string(SIXEL_DA1)});
    terminal.silence(1h);
    TermHost host(terminal);
    ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE));
    EXPECT_EQ(host.layout().area, (pc::term::Area{100, 40, 10, 20}));
    EXPECT_EQ(host.layout().scale, pc::term::fit(Protocol::sixel, host.layout().area).scale);
}

// The terminal claims neither kitty nor sixel here, yet kitty stays because the caller asked for
// it. The cell size is still needed to place the picture, so that question can't be dropped along
// with the graphics query.
TEST_F(TermHostTest, AForcedProtocolAsksOnlyTheCellSize) {
    terminal.set_cell_pixels(std::nullopt);
    terminal.answer_queries({"\x1b[6;16;8t", std::string(PLAIN_DA1)});
    terminal.silence(1h);
    TermHost host(terminal, Protocol::kitty);
    ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE));
    EXPECT_EQ(host.layout().protocol, Protocol::kitty);
    EXPECT_EQ(host.layout().area.cell_w, 8);
    EXPECT_EQ(terminal.raw().find("\x1b_Gi=31,"), std::string::npos);
}

// A terminal without a size counts as no terminal. The mode change must then fail before the first
// byte is written, and as nothing was shown there is nothing to undo on leaving, hence the empty
// host_leaving().
TEST_F(TermHostTest, NoTerminalSaysWhyAndSendsNothing) {
    terminal.set_size(std::nullopt);
    TermHost host(terminal);
    EXPECT_FALSE(host.video_mode_changed(pc::VGA_MODE));
    EXPECT_NE(host.error().find("no terminal"), std::string::npos) << host.error();
    EXPECT_TRUE(terminal.raw().empty());
    EXPECT_FALSE(terminal.host_leaving());
}

TEST_F(TermHostTest, AnswersNeverBecomeKeys) {
    terminal.answer_queries({std::string(KITTY_OK), "\x1b[6;16;8t", std::string(SIXEL_DA1)});
    // The key is waiting before the probe begins, so the host has to keep it while it picks its
    // answers out of the same input.
    terminal.push(PcKey{'x', 0});
    terminal.silence(1h);
    TermHost host(terminal);
    ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE));
    host.pump();
    // Comparing the whole queue shows both that the key survived and that no byte of the three
    // answers was taken for typing. The word is scan code 0x2D for the X key and 0x78 for 'x'.
    EXPECT_EQ(pc::machine().keyboard, (std::deque<uint16_t>{0x2D78}));
}

// ---- what goes out ----------------------------------------------------------

class Drawing : public TermHostTest, public ::testing::WithParamInterface<Protocol> {};

// Covers three ways to reach a redraw with nothing new: no rows marked, rows marked with equal
// pixels, and time passing in a sleep. Not even an empty frame may go out, so raw() must be empty
// and not merely short.
TEST_P(Drawing, AnUnchangedPictureSendsNothing) {
    TermHost host(terminal);
    show(host, GetParam());
    host.present();
    // Rows copied again with the same pixels are no change.
    pc::machine().mark_rows(40, 30);
    host.present();
    host.sleep_until(host.now() + 100ms);
    EXPECT_TRUE(terminal.raw().empty()) << terminal.raw().size() << " bytes";
}

TEST_P(Drawing, OnePixelSendsOnlyItsRectangle) {
    TermHost host(terminal);
    show(host, GetParam());
    pc::Machine& m = pc::machine();
    const pc::term::Layout& layout = host.layout();
    // A pixel the picture shows at every scale: under the output's 41st
    // column and 31st row.
    const Rect pixel{layout.map.column.at(40), layout.map.row.at(30), 1, 1};
    // The exclusive or always gives another register, and with this ramp another colour too. In
    // the second mark_rows argument below, 24 rows are reported for one changed pixel, so the host
    // must narrow them by comparing with what it last showed.
    m.vram[static_cast<std::size_t>(pixel.y * pc::VGA_WIDTH + pixel.x)] ^= 0x55;
    m.mark_rows(pixel.y - 5, 24);
    host.present();
    const Rect output = pc::term::output_rect(layout, pixel);
    std::string want;
    // A kitty patch replaces exact output pixels, whereas sixel and symbols redraw the whole cells
    // that hold them. The sixel patch carries no palette, as the registers set with the first
    // picture are still in force.
    switch (GetParam()) {
        case Protocol::kitty:
            want = pc::term::kitty_patch(layout, m, TermHost::IMAGE_ID, output);
            break;
        case Protocol::sixel:
            want = pc::term::sixel_cells(layout, m, pc::term::whole_cells(layout, output), false);
            break;
        case Protocol::symbols:
            want = pc::term::symbols_cells(layout, m, pc::term::whole_cells(layout, output));
            break;
    }
    EXPECT_EQ(terminal.raw(), frame(want));
    // And it is shown now: the same pixel again sends nothing.
    terminal.clear_raw();
    // Marks the row again without touching the pixel. If the host did not record what it had just
    // sent, the old comparison would still find a difference and send the patch twice.
    m.mark_rows(pixel.y, 1);
    host.present();
    EXPECT_TRUE(terminal.raw().empty());
}

TEST_P(Drawing, APaletteChangeSendsTheWholePicture) {
    TermHost host(terminal);
    show(host, GetParam());
    pc::Machine& m = pc::machine();
    m.dac[9] = {63, 0, 0};
    // No rows are marked, so the palette flag alone must cause the redraw. A register may be used
    // anywhere in the picture: kitty and symbols carry colours with the pixels, and sixel sends
    // its registers again, hence `true`.
    m.dac_changed = true;
    host.present();
    EXPECT_EQ(terminal.raw(), frame(whole_picture(GetParam(), host.layout(), m, true)));
}

TEST_P(Drawing, ANewSceneSendsTheWholePictureOnce) {
    TermHost host(terminal);
    show(host, GetParam());
    pc::Machine& m = pc::machine();
    // Adding one changes every pixel, wrapping at 255, so the changed rectangle is the whole
    // source. Kitty then sends a new picture instead of a patch, and sixel leaves its registers
    // out because the palette stayed the same.
    for (uint8_t& p : m.vram) p = static_cast<uint8_t>(p + 1);
    m.mark_rows(0, pc::VGA_HEIGHT);
    host.present();
    EXPECT_EQ(terminal.raw(), frame(whole_picture(GetParam(), host.layout(), m, false)));
}

TEST_P(Drawing, AContinueDrawsEverythingAgain) {
    TermHost host(terminal);
    show(host, GetParam());
    terminal.stop_during(0, 5s);
    // The stop happens while the host sleeps. Nothing in the machine is marked as changed, so the
    // redraw has to come from the host noticing the continue within this call.
    host.sleep_until(host.now() + 50ms);
    const std::string& sent = terminal.raw();
    const pc::term::Layout& layout = host.layout();
    const pc::Machine& m = pc::machine();
    // For symbols the redraw covers the cells beside the picture as well, so it needs no separate
    // clearing. Kitty and sixel draw no margins, which is why the check after the switch wants the
    // black screen from them.
    const std::string all_cells =
        pc::term::symbols_cells(layout, m, Rect{0, 0, layout.area.cols, layout.area.rows});
    switch (GetParam()) {
        case Protocol::kitty:
            EXPECT_NE(sent.find(pc::term::kitty_picture(layout, m, TermHost::IMAGE_ID)),
                      std::string::npos);
            break;
        case Protocol::sixel:
            // The colour registers are set again: another program may have
            // changed them meanwhile.
            EXPECT_NE(
                sent.find(pc::term::sixel_cells(
                    layout, m,
                    pc::term::whole_cells(layout, pc::term::output_rect(layout, WHOLE_SOURCE)),
                    true)),
                std::string::npos);
            break;
        case Protocol::symbols:
            EXPECT_NE(sent.find(all_cells), std::string::npos);
            break;
    }
    if (GetParam() != Protocol::symbols) {
        EXPECT_NE(sent.find(pc::term::black_screen(layout.area)), std::string::npos);
    }
}

TEST_P(Drawing, AResizeFitsThePictureAgain) {
    TermHost host(terminal);
    show(host, GetParam());
    // 160 x 60 cells of 8 x 16 are 1280 x 960 pixels: exactly scale 4 for kitty, but scale 3 for
    // sixel, which has 59 rows or 944 pixels. The expected scale is therefore taken from fit() for
    // the protocol.
    terminal.set_size(Terminal::Cells{160, 60});
    host.pump();
    const pc::term::Area bigger{160, 60, 8, 16};
    EXPECT_EQ(host.layout().area, bigger);
    EXPECT_EQ(host.layout().scale, pc::term::fit(GetParam(), bigger).scale);
    EXPECT_NE(terminal.raw().size(), 0u);
    // A kitty image stays on the screen until it is deleted, so the old one would remain at its
    // former size and place under the new one.
    if (GetParam() == Protocol::kitty) {
        EXPECT_NE(terminal.raw().find(pc::term::kitty_delete(TermHost::IMAGE_ID)),
                  std::string::npos);
    }
}

TEST_P(Drawing, TooSmallShowsTheNoteUntilEnlarged) {
    TermHost host(terminal);
    show(host, GetParam());
    // 30 x 12 cells are 240 x 192 pixels, short of the 320 x 240 of scale 1, and also short of the
    // 80 x 25 cells that symbols need.
    terminal.set_size(Terminal::Cells{30, 12});
    host.pump();
    EXPECT_TRUE(host.layout().too_small());
    EXPECT_NE(terminal.raw().find("stroller2 needs"), std::string::npos) << terminal.raw();
    // Nothing more while it stays small, however the picture changes.
    terminal.clear_raw();
    // Pixel 500 lies in row 1, as 500 - 320 = 180, which is the row marked next. The host sees a
    // real change and must still keep quiet.
    pc::machine().vram[500] ^= 1;
    pc::machine().mark_rows(1, 1);
    host.sleep_until(host.now() + 100ms);
    EXPECT_TRUE(terminal.raw().empty());
    terminal.set_size(Terminal::Cells{100, 40});
    host.pump();
    EXPECT_FALSE(host.layout().too_small());
    // The note and its removal would take few bytes. More than 1000 shows that the picture itself
    // was sent again.
    EXPECT_GT(terminal.raw().size(), 1000u);
}

TEST_P(Drawing, BackToTextTakesThePictureAway) {
    TermHost host(terminal);
    show(host, GetParam());
    // Meanwhile a stop or the end of the program takes it away too.
    ASSERT_TRUE(terminal.host_leaving());
    // Copied before the mode change, because the host withdraws this string from the terminal once
    // it has sent it itself.
    const std::string leaving = *terminal.host_leaving();
    // The mouse reports are switched on first; without that, finding them off at the end would
    // prove nothing.
    pc::machine().mouse.read_by_program = true;
    host.pump();
    ASSERT_NE(terminal.mouse_reports(), Terminal::MouseReports::off);
    const unsigned redraws = terminal.redraws_asked();
    // Mode 3 is the PC's colour text mode. Leaving graphics has to send the same bytes a stop
    // would, and also ask for a redraw, since clearing the screen wiped the text the console had
    // there.
    ASSERT_TRUE(host.video_mode_changed(3));
    EXPECT_NE(terminal.raw().find(leaving), std::string::npos);
    EXPECT_NE(leaving.find("\x1b[2J"), std::string::npos);
    const bool deletes =
        leaving.find(pc::term::kitty_delete(TermHost::IMAGE_ID)) != std::string::npos;
    EXPECT_EQ(deletes, GetParam() == Protocol::kitty);
    EXPECT_FALSE(terminal.host_leaving());
    EXPECT_EQ(terminal.mouse_reports(), Terminal::MouseReports::off);
    EXPECT_GT(terminal.redraws_asked(), redraws);
    EXPECT_FALSE(host.showing());
}

INSTANTIATE_TEST_SUITE_P(Protocols, Drawing,
                         ::testing::Values(Protocol::kitty, Protocol::sixel, Protocol::symbols),
                         [](const auto& i) {
                             // Symbols breaks out to the return after the switch, so the lambda
                             // returns a string on every path and for any value.
                             switch (i.param) {
                                 case Protocol::kitty:
                                     return std::string("kitty");
                                 case Protocol::sixel:
                                     return std::string("sixel");
                                 case Protocol::symbols:
                                     break;
                             }
                             return std::string("symbols");
                         });

// ---- keys ---------------------------------------------------------------------

struct KeyCase {
    const char* name;
    PcKey typed;  // as the console's decoder gives it
    // The word as the BIOS keyboard service returns it: scan code in the high byte, character in
    // the low byte. Enter is 0x1C0D, key 0x1C with carriage return 0x0D.
    uint16_t word;
};

class Keys : public TermHostTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, ArriveAsTheBiosWord) {
    TermHost host(terminal);
    // Queued before show() runs the probe, so this also checks that a key typed during start-up is
    // kept until the program is ready to read it.
    terminal.push(GetParam().typed);
    show(host, Protocol::symbols);
    host.pump();
    EXPECT_EQ(pc::machine().keyboard, (std::deque<uint16_t>{GetParam().word}));
}

using namespace console::scan;

// Shift changes the character and not the key: 'a' and 'A' both have scan code 0x1E. Extended keys
// have a zero low byte, so Alt+X is 0x2D00 where a plain x is 0x2D78. The accented letter has no
// key to name and arrives with scan code 0.
INSTANTIATE_TEST_SUITE_P(
    FromTheTerminal, Keys,
    ::testing::Values(KeyCase{"enter", console::plain(console::key::ENTER), 0x1C0D},
                      KeyCase{"up", console::extended(UP), 0x4800},
                      KeyCase{"left", console::extended(LEFT), 0x4B00},
                      KeyCase{"keypad_centre", console::extended(CENTER), 0x4C00},
                      KeyCase{"a", console::plain('a'), 0x1E61},
                      KeyCase{"shifted_a", console::plain('A'), 0x1E41},
                      KeyCase{"digit", console::plain('5'), 0x0635},
                      KeyCase{"shifted_digit", console::plain('%'), 0x0625},
                      KeyCase{"space", console::plain(' '), 0x3920},
                      KeyCase{"escape", console::plain(console::key::ESC), 0x011B},
                      KeyCase{"backspace", console::plain(console::key::BACKSPACE), 0x0E08},
                      KeyCase{"tab", console::plain(console::key::TAB), 0x0F09},
                      KeyCase{"ctrl_c", console::plain(3), 0x2E03},
                      KeyCase{"f1", console::extended(F1), 0x3B00},
                      KeyCase{"ctrl_right", console::extended(CTRL_RIGHT), 0x7400},
                      KeyCase{"alt_x", console::extended(X), 0x2D00},
                      KeyCase{"cp437_e_acute", console::plain(0x82), 0x0082}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- the mouse ----------------------------------------------------------------

struct MouseCase {
    const char* name;
    Protocol protocol;
    // Pushed together and handled by one pump, so the motion and buttons expected are the sum over
    // the list, not the effect of the last report.
    std::vector<MouseEvent> reports;
    // Motion in picture pixels, or in multiples of CELL_MICKEYS for symbols. At scale 2, x from
    // 300 to 310 gives 5 and y from 200 to 196 gives -2. Single terminal pixels are carried over:
    // 300, 301, 302 give 1 in all, while one step in y still gives 0.
    int dx, dy;
    // One bit a button: 1 left, 2 right, 4 middle. The reports number them differently, with 0
    // left, 1 middle and 2 right, so right and middle must change places on the way.
    uint16_t buttons;
};

class MouseReports : public TermHostTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MouseReports, BecomeMotionAndButtons) {
    const MouseCase& c = GetParam();
    TermHost host(terminal);
    show(host, c.protocol);
    pc::Mouse& mouse = pc::machine().mouse;
    EXPECT_TRUE(mouse.installed);
    // Reports are asked for once the program reads the mouse.
    EXPECT_EQ(terminal.mouse_reports(), Terminal::MouseReports::off);
    mouse.read_by_program = true;
    host.pump();
    // Cell reports are enough for half blocks, but a picture drawn in pixels needs positions in
    // pixels. Motion has to be reported without a button held too, as a PC mouse moves its pointer
    // either way.
    EXPECT_EQ(terminal.mouse_reports(), c.protocol == Protocol::symbols
                                            ? Terminal::MouseReports::cells
                                            : Terminal::MouseReports::pixels);
    EXPECT_EQ(terminal.mouse_motion(), Terminal::MouseMotion::any);
    for (const MouseEvent& e : c.reports) terminal.push_mouse(e);
    host.pump();
    EXPECT_EQ(mouse.motion_x, c.dx);
    EXPECT_EQ(mouse.motion_y, c.dy);
    EXPECT_EQ(mouse.buttons, c.buttons);
}

// The number after the kind is the button, with -1 for a motion while none is held. A drag repeats
// the held button in its motion reports, and that button must stay set in the result.
constexpr auto MOTION = MouseEvent::Kind::motion;
constexpr auto PRESS = MouseEvent::Kind::press;
constexpr auto RELEASE = MouseEvent::Kind::release;
// A wheel report carries 0 in the field where a press has the left button. The kind has to be
// looked at first, or turning the wheel would look like a left click.
constexpr auto WHEEL = MouseEvent::Kind::wheel;

// The kitty and sixel pictures are at scale 2 in this terminal: two of its
// pixels a picture pixel.
INSTANTIATE_TEST_SUITE_P(
    Reports, MouseReports,
    ::testing::Values(
        MouseCase{"first_report_only_places", Protocol::kitty, {{MOTION, -1, 300, 200}}, 0, 0, 0},
        MouseCase{"pixels_by_the_scale",
                  Protocol::kitty,
                  {{MOTION, -1, 300, 200}, {MOTION, -1, 310, 196}},
                  5,
                  -2,
                  0},
        MouseCase{"half_steps_add_up",
                  Protocol::sixel,
                  {{MOTION, -1, 300, 200}, {MOTION, -1, 301, 200}, {MOTION, -1, 302, 201}},
                  1,
                  0,
                  0},
        MouseCase{"cells_a_few_mickeys",
                  Protocol::symbols,
                  {{MOTION, -1, 40, 20}, {MOTION, -1, 41, 18}},
                  pc::term::MouseFollower::CELL_MICKEYS,
                  -2 * pc::term::MouseFollower::CELL_MICKEYS,
                  0},
        MouseCase{"left_held", Protocol::kitty, {{PRESS, 0, 300, 200}}, 0, 0, 1},
        MouseCase{"right_held", Protocol::kitty, {{PRESS, 2, 300, 200}}, 0, 0, 2},
        MouseCase{"middle_held", Protocol::symbols, {{PRESS, 1, 30, 20}}, 0, 0, 4},
        MouseCase{"pressed_and_let_go",
                  Protocol::kitty,
                  {{PRESS, 0, 300, 200}, {RELEASE, 0, 300, 200}},
                  0,
                  0,
                  0},
        MouseCase{
            "dragged", Protocol::kitty, {{PRESS, 2, 300, 200}, {MOTION, 2, 294, 200}}, -3, 0, 2},
        MouseCase{"wheel_is_no_button", Protocol::kitty, {{WHEEL, 0, 300, 200}}, 0, 0, 0}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
