// The real stroller2 told to draw in its terminal (--graphics=terminal)
// asks the terminal what it draws. Over a slow link the answers come late,
// but well within the wait for them: a terminal that says it draws sixel,
// its cell size known, still gets sixel, neither half blocks nor kitty's
// graphics, and its late answers never become keys.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "pty_session.h"

namespace {

using namespace std::chrono_literals;

constexpr auto STEP = 10s;  // a screen of the dialogue, the first picture
constexpr auto EXIT = 10s;
constexpr char32_t HALF_BLOCK = U'\u2580';
// xterm as a VT340: attribute 4 says it draws sixel.
constexpr char VT340_ATTRIBUTES[] = "\x1b[?63;1;2;4;6;9;15;16;22;28c";

// Whether the bytes hold a sixel image: a device control string whose
// parameters end in q.
bool sent_sixel(const std::string& out) {
    for (std::size_t at = out.find("\x1bP"); at != std::string::npos;
         at = out.find("\x1bP", at + 2)) {
        std::size_t i = at + 2;
        while (i < out.size() &&
               (std::isdigit(static_cast<unsigned char>(out[i])) || out[i] == ';'))
            ++i;
        if (i < out.size() && out[i] == 'q') return true;
    }
    return false;
}

bool sent_kitty_images(const std::string& out) {
    return out.find("\x1b_Ga=T") != std::string::npos;
}

bool shows_half_blocks(const e2e::VtermScreen& screen) {
    for (int y = 1; y <= screen.rows(); ++y)
        for (int x = 1; x <= screen.cols(); ++x)
            if (screen.cell(x, y).ch == HALF_BLOCK) return true;
    return false;
}

struct Link {
    const char* name;
    std::chrono::milliseconds delay;  // each answer this long after its question
};

void PrintTo(const Link& l, std::ostream* os) {
    *os << l.name;
}

class SixelTerminal : public testing::TestWithParam<Link> {};

TEST_P(SixelTerminal, StillGetsSixelWhenItsAnswersComeLate) {
    e2e::PtyOptions o;
    o.program = STROLLER2_BIN;
    o.args = {"--graphics=terminal"};
    o.cwd = STROLLER2_RES;
    o.cols = 100;
    o.rows = 40;
    o.cell_width = 10;
    o.cell_height = 20;
    o.device_attributes = VT340_ATTRIBUTES;
    o.answer_delay = GetParam().delay;
    // No DISPLAY and no Wayland socket: no window system answers.
    o.env = {"XDG_RUNTIME_DIR=/nonexistent"};
    e2e::PtySession app(o);
    // Keyboard, Turtle speed (the figure stands until a key), any key: a
    // late answer taken for keys would have moved the dialogue elsewhere.
    ASSERT_TRUE(app.wait_for_text("Type number for input device:", STEP)) << app.screen().dump();
    app.send("1");
    ASSERT_TRUE(app.wait_for_text("Type in the speed you wish to use:", STEP))
        << app.screen().dump();
    app.send("3");
    ASSERT_TRUE(app.wait_for_text("Here are the movement keys :", STEP)) << app.screen().dump();
    app.send(" ");

    ASSERT_TRUE(app.wait_until(
        [&] {
            return sent_sixel(app.output()) || sent_kitty_images(app.output()) ||
                   shows_half_blocks(app.screen());
        },
        STEP))
        << "no picture\n"
        << app.screen().dump();
    EXPECT_TRUE(sent_sixel(app.output())) << "half blocks: " << shows_half_blocks(app.screen());
    EXPECT_FALSE(sent_kitty_images(app.output()));
    EXPECT_FALSE(shows_half_blocks(app.screen())) << app.screen().dump();
    app.send("\r");
    EXPECT_EQ(app.wait_exit(EXIT), 0) << app.screen().dump();
    EXPECT_TRUE(app.terminal_is_sane()) << app.modes();
}

INSTANTIATE_TEST_SUITE_P(Links, SixelTerminal,
                         testing::Values(Link{"at_once", 0ms}, Link{"late_250ms", 250ms},
                                         Link{"late_500ms", 500ms}, Link{"late_1s", 1000ms}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
