// The real stroller2 drawing in a terminal that lies about its size: a size
// in pixels no screen has, a cell size no font has, given by the kernel's
// window size or in answer to the questions. An absurd size is no answer:
// the picture is the one an 8K screen would get, or the demo falls back to
// half blocks, or, for a protocol chosen on the command line, shows the note
// that says what is missing; the keys still work, Enter ends the walk, and
// memory stays within a real terminal's picture.
//
// A terminal that stops reading in the middle of a sixel picture, the demo
// then ended by a signal: the terminal is not left inside the picture's
// string, which would swallow everything the shell shows after it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "pty_session.h"
#include "stroller2_dialogue.h"

namespace {

using namespace std::chrono_literals;
using e2e::stroller2::shows_half_blocks;
using e2e::stroller2::VT340_ATTRIBUTES;

constexpr auto STEP = 20s;  // a screen of the dialogue, the first picture
constexpr auto EXIT = 20s;
constexpr char KITTY_OK[] = "\x1b_Gi=31;OK\x1b\\";
// The picture an 8K screen gets: 320 x 240 at scale 18.
constexpr char LARGEST_KITTY_PICTURE[] = "\x1b_Ga=T,f=24,o=z,s=5760,v=4320,";
// The demo at its largest picture, with room to spare (about 16 MB are
// used): a frame of an 8K screen is compressed a row at a time, so its 75 MB
// of pixels are never held whole.
constexpr long MOST_RSS_KIB = 64 * 1024;

enum class Shown { largest_kitty_picture, half_blocks, note };

struct Lie {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int cols, rows;
    int cell_width, cell_height;  // in the kernel's window size (0: not given)
    std::string answers;          // to the questions of the walk's start
    std::string device_attributes;
    Shown shown;
};

void PrintTo(const Lie& l, std::ostream* os) {
    *os << l.name;
}

class LyingTerminal : public testing::TestWithParam<Lie> {};

TEST_P(LyingTerminal, GetsAPictureOfARealSizeOrTheFallbackAndEnterEndsTheWalk) {
    const Lie& lie = GetParam();
    e2e::PtyOptions o;
    o.program = STROLLER2_BIN;
    o.args = lie.args;
    // The dialogue asks nothing of the colours: the answers are the walk's.
    o.args.push_back("--colors=truecolor");
    o.cwd = STROLLER2_RES;
    o.cols = lie.cols;
    o.rows = lie.rows;
    o.cell_width = lie.cell_width;
    o.cell_height = lie.cell_height;
    o.answers = lie.answers;
    if (!lie.device_attributes.empty()) o.device_attributes = lie.device_attributes;
    // No DISPLAY and no Wayland socket: no window system answers.
    o.env = lie.env;
    o.env.push_back("XDG_RUNTIME_DIR=/nonexistent");
    e2e::PtySession app(o);
    ASSERT_TRUE(e2e::stroller2::through_dialogue(app, STEP));

    switch (lie.shown) {
        case Shown::largest_kitty_picture:
            EXPECT_TRUE(app.wait_until(
                [&] { return app.output().find(LARGEST_KITTY_PICTURE) != std::string::npos; },
                STEP))
                << "no picture of 5760 x 4320\n"
                << app.output().substr(0, 400);
            break;
        case Shown::half_blocks:
            EXPECT_TRUE(app.wait_until([&] { return shows_half_blocks(app.screen()); }, STEP))
                << app.screen().dump();
            EXPECT_EQ(app.output().find("\x1b_Ga=T"), std::string::npos);
            break;
        case Shown::note:
            EXPECT_TRUE(app.wait_for_text("needs a terminal", STEP)) << app.screen().dump();
            break;
    }
    app.send("\r");
    EXPECT_EQ(app.wait_exit(EXIT), 0) << app.screen().dump();
    EXPECT_TRUE(app.terminal_is_sane()) << app.modes();
    ASSERT_TRUE(app.max_rss_kib());
    EXPECT_LT(*app.max_rss_kib(), MOST_RSS_KIB);
    RecordProperty("max_rss_kib", std::to_string(*app.max_rss_kib()));
}

INSTANTIATE_TEST_SUITE_P(Lies, LyingTerminal,
                         testing::Values(
                             // 65535 x 65535 pixels over 80 x 25 cells: cells 2621 pixels tall,
                             // so the size in pixels says nothing, and kitty's picture needs it.
                             Lie{"kitty_65535_pixels_in_80x25",
                                 {"--graphics=kitty"},
                                 {},
                                 80,
                                 25,
                                 819,
                                 2621,
                                 {},
                                 {},
                                 Shown::note},
                             // The same pixels over 80 x 80 cells of a size a font may have: the
                             // picture an 8K screen gets, not one of 65280 x 48960.
                             Lie{"kitty_65535_pixels_in_80x80",
                                 {"--graphics=kitty"},
                                 {},
                                 80,
                                 80,
                                 819,
                                 819,
                                 {},
                                 {},
                                 Shown::largest_kitty_picture},
                             Lie{"largest_cell_after_kitty_ok",
                                 {"--graphics=terminal"},
                                 {"TERM=xterm-kitty"},
                                 80,
                                 25,
                                 0,
                                 0,
                                 std::string(KITTY_OK) + "\x1b[6;1024;1024t",
                                 {},
                                 Shown::largest_kitty_picture},
                             Lie{"cell_of_2000000000_after_kitty_ok",
                                 {"--graphics=terminal"},
                                 {"TERM=xterm-kitty"},
                                 80,
                                 25,
                                 0,
                                 0,
                                 std::string(KITTY_OK) + "\x1b[6;2000000000;2000000000t",
                                 {},
                                 Shown::half_blocks},
                             Lie{"cell_of_65535_after_kitty_ok",
                                 {"--graphics=terminal"},
                                 {"TERM=xterm-kitty"},
                                 80,
                                 25,
                                 0,
                                 0,
                                 std::string(KITTY_OK) + "\x1b[6;65535;65535t",
                                 {},
                                 Shown::half_blocks},
                             Lie{"cell_of_65535_from_a_sixel_terminal",
                                 {"--graphics=terminal"},
                                 {},
                                 80,
                                 25,
                                 0,
                                 0,
                                 "\x1b[6;65535;65535t\x1b[?2;0;65535;65535S",
                                 VT340_ATTRIBUTES,
                                 Shown::half_blocks},
                             Lie{"cell_of_65535_with_sixel_chosen",
                                 {"--graphics=sixel"},
                                 {},
                                 80,
                                 25,
                                 0,
                                 0,
                                 "\x1b[6;65535;65535t\x1b[?2;0;65535;65535S",
                                 VT340_ATTRIBUTES,
                                 Shown::note}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bands (rows of six pixels) a sixel string's data has begun, counted by
// the '-' that starts each band after the first.
int bands_begun(std::string_view sixel) {
    return 1 + static_cast<int>(std::count(sixel.begin(), sixel.end(), '-'));
}

TEST(StalledTerminal, ASixelPictureCutShortIsEndedOnTheWayOut) {
    e2e::PtyOptions o;
    o.program = STROLLER2_BIN;
    o.args = {"--graphics=sixel", "--colors=truecolor"};
    o.cwd = STROLLER2_RES;
    // 1600 x 1200 pixels: a frame of about a megabyte, far more than the
    // pseudo-terminal's buffers hold.
    o.cols = 160;
    o.rows = 61;
    o.cell_width = 10;
    o.cell_height = 20;
    // Sixel images as large as that are drawn.
    o.answers = "\x1b[?2;0;1600;1200S";
    o.env = {"XDG_RUNTIME_DIR=/nonexistent"};
    e2e::PtySession app(o);
    ASSERT_TRUE(e2e::stroller2::through_dialogue(app, STEP));
    constexpr std::string_view SIXEL_START = "\x1bP0;1;0q";
    // Read until the terminal is 8 KB into a picture it has not seen the end
    // of (the scene's, not the black one before it).
    auto in_a_picture = [&] {
        const std::string& out = app.output();
        const std::size_t start = out.rfind(SIXEL_START);
        return start != std::string::npos && out.find("\x1b\\", start) == std::string::npos &&
               out.size() - start > 8192;
    };
    ASSERT_TRUE(app.wait_until(in_a_picture, STEP)) << app.output().size() << " bytes";
    // From here the terminal reads nothing until the signal has come: the
    // demo waits for room in the middle of the picture.
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait_exit(EXIT), 128 + SIGTERM);

    const std::string& out = app.output();
    const std::size_t start = out.rfind(SIXEL_START);
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = out.find("\x1b\\", start);
    ASSERT_NE(end, std::string::npos) << "the picture's string is never ended";
    // 1200 pixel rows: 200 bands in a whole picture.
    const std::string_view data(out.data() + start, end - start);
    EXPECT_LT(bands_begun(data), 200)
        << "the picture was not cut short: " << data.size() << " bytes";
    EXPECT_TRUE(app.terminal_is_sane()) << app.modes();
}

}  // namespace
