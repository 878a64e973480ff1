// The real flintapp in an 80x25 pseudo-terminal, read back through libvterm:
// title, menu highlight, farewell, and the ways the program ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "pty_session.h"

using namespace std::chrono_literals;

namespace {

constexpr auto WAIT = 30s;  // the title and the fade-ins take about 9 s

// The palette entries PC yellow (14) and white (15) show as.
constexpr int YELLOW = 11;
constexpr int WHITE = 15;

struct Entry {
    std::string_view text;
    int x, y;
};

const Entry kMenu[] = {{"Apply as a FLiNT Artist", 29, 15},
                       {"Apply as a FLiNT SiTE", 30, 16},
                       {"Apply as a FLiNT Courier", 28, 17},
                       {"Exit to DOS", 35, 18}};

class FlintappShell : public testing::Test {
  protected:
    void SetUp() override {
        e2e::PtyOptions o;
        o.program = FLINTAPP_BIN;
        o.cwd = E2E_WORK_DIR;  // no file is written, but never in the source tree
        app = std::make_unique<e2e::PtySession>(o);
    }

    // The entry shows its text, every letter in the colour.
    bool entry_in(int n, int palette) const {
        const Entry& e = kMenu[n - 1];
        const auto& s = app->screen();
        if (s.text(e.x, e.y, static_cast<int>(e.text.size())) != e.text) return false;
        for (int i = 0; i < static_cast<int>(e.text.size()); ++i)
            if (e.text[i] != ' ' && s.cell(e.x + i, e.y).fg != palette) return false;
        return true;
    }

    // Exactly entry n is highlighted.
    bool highlight_on(int n) const {
        for (int i = 1; i <= 4; ++i)
            if (!entry_in(i, i == n ? YELLOW : WHITE)) return false;
        return true;
    }

    bool wait_highlight(int n) {
        return app->wait_until([&] { return highlight_on(n); }, WAIT);
    }

    std::unique_ptr<e2e::PtySession> app;
};

TEST_F(FlintappShell, TitleMenuMovesAndFarewell) {
    ASSERT_TRUE(app->wait_for_text_at(38, 11, "FLiNT", WAIT)) << app->screen().dump();

    ASSERT_TRUE(wait_highlight(1)) << app->screen().dump();
    app->send(e2e::keys::DOWN);
    ASSERT_TRUE(wait_highlight(2)) << app->screen().dump();
    app->send(e2e::keys::UP);
    ASSERT_TRUE(wait_highlight(1)) << app->screen().dump();
    app->send(e2e::keys::DOWN);
    ASSERT_TRUE(wait_highlight(2)) << app->screen().dump();

    // Ctrl+C is an ordinary key the menu ignores; the program goes on.
    app->send("\x03");
    app->settle(200ms);
    EXPECT_TRUE(app->running());
    EXPECT_TRUE(highlight_on(2));

    app->send(e2e::keys::ESC);
    ASSERT_TRUE(app->wait_for_text_at(25, 8, "Greets N' Stuff: (Had to do it!)", WAIT))
        << app->screen().dump();
    EXPECT_EQ(app->wait_exit(WAIT), 0);
    // The farewell stays up; the shell's prompt will come at row 24.
    EXPECT_TRUE(app->screen().shows("Greets N' Stuff: (Had to do it!)"));
    EXPECT_EQ(app->screen().cursor(), (e2e::Position{1, 24}));
    EXPECT_TRUE(app->screen().cursor_visible());
    EXPECT_TRUE(app->terminal_is_sane());
}

TEST_F(FlintappShell, ClosedTerminalDuringTheTitleEndsWithStatusOne) {
    ASSERT_TRUE(app->wait_for_text_at(38, 11, "FLiNT", WAIT)) << app->screen().dump();
    app->hangup();
    EXPECT_EQ(app->wait_exit(5s), 1);  // the title alone would take seconds more
}

TEST_F(FlintappShell, TerminateDuringTheTitleRestoresTheTerminal) {
    ASSERT_TRUE(app->wait_for_text_at(38, 11, "FLiNT", WAIT)) << app->screen().dump();
    app->signal(SIGTERM);
    EXPECT_EQ(app->wait_exit(5s), 128 + SIGTERM);
    EXPECT_TRUE(app->terminal_is_sane());
    EXPECT_TRUE(app->screen().cursor_visible());
}

}  // namespace
