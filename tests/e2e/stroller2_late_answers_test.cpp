// The real stroller2 told to draw in its terminal (--graphics=terminal)
// asks the terminal what it draws. Over a slow link the answers come late,
// but well within the wait for them: a terminal that says it draws sixel,
// its cell size known, still gets sixel, neither half blocks nor kitty's
// graphics, and its late answers never become keys.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "pty_session.h"
#include "stroller2_dialogue.h"

namespace {

using namespace std::chrono_literals;
using e2e::stroller2::shows_half_blocks;
using e2e::stroller2::VT340_ATTRIBUTES;

constexpr auto STEP = 10s;  // a screen of the dialogue, the first picture
constexpr auto EXIT = 10s;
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
    // A late answer taken for keys would have moved the dialogue elsewhere.
    ASSERT_TRUE(e2e::stroller2::through_dialogue(app, STEP));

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
