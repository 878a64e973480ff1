#pragma once
// STROLLER2 in a pseudo-terminal, as the tests that draw its walk take it:
// a terminal that says it draws sixel, the dialogue answered up to the
// walk, and whether the screen shows the walk in half blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "pty_session.h"
#include "vterm_screen.h"

namespace e2e::stroller2 {

// xterm as a VT340: attribute 4 says it draws sixel.
inline constexpr char VT340_ATTRIBUTES[] = "\x1b[?63;1;2;4;6;9;15;16;22;28c";

// The speeds as the dialogue numbers them.
inline constexpr char NORMAL = '2';
inline constexpr char TURTLE = '3';  // the figure stands until a key

// Keyboard, the speed, any key after the controls: the walk begins. Each
// screen of the dialogue is waited for at most `step`.
inline ::testing::AssertionResult through_dialogue(PtySession& app, std::chrono::milliseconds step,
                                                   char speed = TURTLE) {
    struct Screen {
        const char* text;
        std::string answer;
    };
    for (const Screen& s : {Screen{"Type number for input device:", "1"},
                            Screen{"Type in the speed you wish to use:", std::string(1, speed)},
                            Screen{"Here are the movement keys :", " "}}) {
        if (!app.wait_for_text(s.text, step))
            return ::testing::AssertionFailure() << "no \"" << s.text << "\"\n"
                                                 << app.screen().dump();
        app.send(s.answer);
    }
    return ::testing::AssertionSuccess();
}

// Some cell holds an upper half block, as the symbols draw the picture.
inline bool shows_half_blocks(const VtermScreen& screen) {
    for (int y = 1; y <= screen.rows(); ++y)
        for (int x = 1; x <= screen.cols(); ++x)
            if (screen.cell(x, y).ch == U'\u2580') return true;
    return false;
}

}  // namespace e2e::stroller2
