// The real terminal backend in a pseudo-terminal, driven through a small
// probe program and read back through libvterm.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "pty_session.h"
#include "support/print_name.h"

using namespace std::chrono_literals;

namespace {

// The cases below print as their names.
using support::PrintTo;

constexpr auto WAIT = 10s;  // generous: only a hang runs into it

class TtyTerminal : public testing::Test {
  protected:
    void start(e2e::PtyOptions o = {}) {
        o.program = TTY_PROBE_BIN;
        app = std::make_unique<e2e::PtySession>(std::move(o));
        ASSERT_TRUE(app->wait_for_text_at(1, 1, "PROBE READY", WAIT)) << app->screen().dump();
    }
    bool shows_key(int ch, int scan) {
        const std::string want =
            "last key: ch=" + std::to_string(ch) + " scan=" + std::to_string(scan) + " ";
        return app->wait_for_text_at(1, 3, want, WAIT);
    }
    std::unique_ptr<e2e::PtySession> app;
};

struct KeyCase {
    const char* name;
    std::string bytes;
    int ch, scan;
};

class Keys : public TtyTerminal, public testing::WithParamInterface<KeyCase> {};

// Bytes typed at the terminal arrive as PC keys; Esc alone arrives after the
// short wait that tells it from a sequence.
TEST_P(Keys, ArriveAsPcKeys) {
    start();
    app->send(GetParam().bytes);
    EXPECT_TRUE(shows_key(GetParam().ch, GetParam().scan)) << app->screen().dump();
    EXPECT_TRUE(app->running());
}

INSTANTIATE_TEST_SUITE_P(
    Typed, Keys,
    testing::Values(KeyCase{"up", "\x1b[A", 0, 72}, KeyCase{"app_down", "\x1bOB", 0, 80},
                    KeyCase{"f12", "\x1b[24~", 0, 134}, KeyCase{"lone_esc", "\x1b", 27, 0},
                    KeyCase{"ctrl_c_is_a_key", "\x03", 3, 0},
                    KeyCase{"ctrl_backslash_is_a_key", "\x1c", 28, 0},
                    KeyCase{"ctrl_z_is_a_key", "\x1a", 26, 0}, KeyCase{"enter", "\r", 13, 0},
                    KeyCase{"backspace", "\x7f", 8, 0}, KeyCase{"e_acute", "\xc3\xa9", 0x82, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TtyTerminal, KeysTypedDuringAPauseWaitInOrder) {
    start();
    app->send("sab\x1b[Ac");
    ASSERT_TRUE(app->wait_for_text_at(1, 4, "typed: sabc", WAIT)) << app->screen().dump();
    EXPECT_TRUE(app->wait_for_text_at(1, 5, "slept", WAIT));
}

TEST_F(TtyTerminal, LeavingKeepsTheScreenWithCursorShownWhereTheConsoleHadIt) {
    start();
    EXPECT_FALSE(app->terminal_is_sane());  // raw while it runs
    app->send("q");
    EXPECT_EQ(app->wait_exit(WAIT), 0);
    EXPECT_EQ(app->screen().text(1, 1, 11), "PROBE READY");
    EXPECT_EQ(app->screen().cell(1, 1).bg, 4);  // PC blue is ANSI 4
    EXPECT_EQ(app->screen().cursor(), (e2e::Position{1, 24}));
    EXPECT_TRUE(app->screen().cursor_visible());
    EXPECT_TRUE(app->output().ends_with("\x1b[0m\x1b[?25h"));  // colours reset last
    EXPECT_TRUE(app->terminal_is_sane());
}

// The last drawing appears even though no key is read or pause made after it.
TEST_F(TtyTerminal, LastDrawingIsShownAtExit) {
    start();
    app->send("f");
    EXPECT_EQ(app->wait_exit(WAIT), 0);
    EXPECT_EQ(app->screen().text(10, 20, 10), "last words");
    EXPECT_EQ(app->screen().cell(10, 20).fg, 9);  // PC light red is ANSI bright red
    EXPECT_EQ(app->screen().cursor(), (e2e::Position{1, 24}));
}

// A host drawing in the terminal asks for mouse reports and gets them as
// events, never as keys; they are turned off when the terminal is given back.
TEST_F(TtyTerminal, MouseReportsArriveAsEventsAndAreTurnedOffAtTheEnd) {
    start();
    app->send("m");
    ASSERT_TRUE(app->wait_for_text_at(1, 5, "mouse on", WAIT)) << app->screen().dump();
    EXPECT_NE(app->output().find("\x1b[?1002h\x1b[?1006h"), std::string::npos);
    app->send("\x1b[<0;10;5M");
    ASSERT_TRUE(app->wait_for_text_at(1, 6, "mouse: press 0 10,5", WAIT)) << app->screen().dump();
    EXPECT_TRUE(app->wait_for_text_at(1, 3, "last key: ch=109 scan=0 ", WAIT))
        << "the report is no key\n"
        << app->screen().dump();
    app->send("q");
    EXPECT_EQ(app->wait_exit(WAIT), 0);
    const std::string& out = app->output();
    EXPECT_GT(out.rfind("\x1b[?1002l\x1b[?1006l\x1b[?1016l"), out.rfind("\x1b[?1006h"))
        << "the reports are off after the last time they were on";
}

// A host's own bytes go out in order with the screen's, and what the
// terminal answers comes back whole as a reply, not as keys.
TEST_F(TtyTerminal, RawBytesGoInOrderAndRepliesComeBack) {
    start();
    app->send("r");
    ASSERT_TRUE(app->wait_for_text_at(1, 8, "after raw", WAIT)) << app->screen().dump();
    const std::string& out = app->output();
    const auto raw = out.find("\x1b]0;PROBE RAW\x07");
    ASSERT_NE(raw, std::string::npos);
    EXPECT_LT(out.find("before raw"), raw);
    EXPECT_GT(out.find("after raw"), raw);
    app->send("\x1b[?62;4c");
    ASSERT_TRUE(app->wait_for_text_at(1, 9, "reply: ^[?62;4c", WAIT)) << app->screen().dump();
    EXPECT_TRUE(app->wait_for_text_at(1, 4, "typed: r", WAIT)) << app->screen().dump();
    app->send("q");
    EXPECT_EQ(app->wait_exit(WAIT), 0);
}

struct SignalCase {
    const char* name;
    int signo;
    int status;
};

class Signals : public TtyTerminal, public testing::WithParamInterface<SignalCase> {};

// A terminating signal during a long pause ends the program at once, with
// the terminal restored.
TEST_P(Signals, EndThePauseAndRestoreTheTerminal) {
    start();
    app->send("S");
    ASSERT_TRUE(app->wait_for_text_at(1, 5, "sleeping", WAIT));
    app->signal(GetParam().signo);
    EXPECT_EQ(app->wait_exit(WAIT), GetParam().status);  // far less than the 60 s pause
    EXPECT_TRUE(app->terminal_is_sane());
    EXPECT_TRUE(app->screen().cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(Terminating, Signals,
                         testing::Values(SignalCase{"term", SIGTERM, 128 + SIGTERM},
                                         SignalCase{"quit", SIGQUIT, 128 + SIGQUIT},
                                         SignalCase{"int", SIGINT, 128 + SIGINT},
                                         SignalCase{"hup", SIGHUP, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TtyTerminal, HangupDuringAPauseEndsWithStatusOne) {
    start();
    app->send("S");
    ASSERT_TRUE(app->wait_for_text_at(1, 5, "sleeping", WAIT));
    app->hangup();
    EXPECT_EQ(app->wait_exit(WAIT), 1);
}

TEST_F(TtyTerminal, HangupWhileWaitingForAKeyEndsWithStatusOne) {
    start();
    app->hangup();
    EXPECT_EQ(app->wait_exit(WAIT), 1);
}

TEST_F(TtyTerminal, CrashStillRestoresTheTerminal) {
    start();
    app->send("x");
    EXPECT_EQ(app->wait_exit(WAIT), 128 + SIGABRT);
    EXPECT_TRUE(app->terminal_is_sane());
    EXPECT_TRUE(app->screen().cursor_visible());
}

TEST_F(TtyTerminal, TooSmallShowsTheNeedThenRedrawsWhenBigEnough) {
    start();
    app->resize(60, 20);
    ASSERT_TRUE(app->wait_for_text("PROBE needs an 80x25 terminal; this one is 60x20.", WAIT))
        << app->screen().dump();
    // What to do on a line of its own, broken at word ends for the 60
    // columns there are.
    EXPECT_TRUE(app->wait_for_text_at(
        1, 2, "Make the window five lines taller and 20 columns wider, or", WAIT))
        << app->screen().dump();
    EXPECT_TRUE(app->wait_for_text_at(1, 3, "start it as 80x25 (xterm -geometry 80x25).", WAIT))
        << app->screen().dump();
    EXPECT_EQ(app->screen().cursor().y, 3);
    EXPECT_FALSE(app->screen().shows("PROBE READY"));
    app->send("k");  // keys still count while the screen cannot be shown
    app->settle(100ms);
    app->resize(80, 25);
    ASSERT_TRUE(app->wait_for_text_at(1, 1, "PROBE READY", WAIT)) << app->screen().dump();
    EXPECT_TRUE(shows_key('k', 0)) << app->screen().dump();
    EXPECT_FALSE(app->screen().shows("terminal; this one is"));
}

// A terminal a line short is asked once to grow. One that grows before it
// answers the question after the request is given its size back at the end;
// one that does not grow shows the note until the user makes it taller, and
// keeps the size the user gave it.
struct GrowCase {
    const char* name;
    bool grows;
};

class Growing : public TtyTerminal, public testing::WithParamInterface<GrowCase> {};

TEST_P(Growing, AskedOnceAndGivenBackOnlyWhereItGrew) {
    e2e::PtyOptions o;
    o.rows = 24;
    o.silent = true;  // the test answers, after growing the terminal or not
    app = std::make_unique<e2e::PtySession>([&] {
        o.program = TTY_PROBE_BIN;
        return o;
    }());
    const std::string grow = "\x1b[8;25;80t";
    ASSERT_TRUE(
        app->wait_until([&] { return app->output().find(grow) != std::string::npos; }, WAIT))
        << app->output();
    // The terminal's answer to the device attributes asked after the request.
    if (GetParam().grows) app->resize(80, 25);
    app->offer("\x1b[?62;22c");
    if (!GetParam().grows) {
        ASSERT_TRUE(app->wait_for_text("PROBE needs an 80x25 terminal; this one is 80x24.", WAIT))
            << app->screen().dump();
        EXPECT_TRUE(app->wait_for_text_at(
            1, 2, "Make the window one line taller, or start it as 80x25 (xterm -geometry 80x25).",
            WAIT))
            << app->screen().dump();
        app->resize(80, 25);
    }
    ASSERT_TRUE(app->wait_for_text_at(1, 1, "PROBE READY", WAIT)) << app->screen().dump();
    app->send("q");
    EXPECT_EQ(app->wait_exit(WAIT), 0);
    const std::string& out = app->output();
    EXPECT_EQ(out.find(grow), out.rfind(grow)) << "asked more than once";
    const bool given_back = out.find("\x1b[8;24;80t") != std::string::npos;
    EXPECT_EQ(given_back, GetParam().grows);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Growing,
                         testing::Values(GrowCase{"grows", true}, GrowCase{"does_not_grow", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A multiplexer sizes its panes itself: it is not asked.
TEST_F(TtyTerminal, InsideTmuxTheTerminalIsNotAskedToGrow) {
    e2e::PtyOptions o;
    o.rows = 24;
    o.env = {"TMUX=/tmp/tmux-0/default,1,0"};
    o.program = TTY_PROBE_BIN;
    app = std::make_unique<e2e::PtySession>(std::move(o));
    ASSERT_TRUE(app->wait_for_text("PROBE needs an 80x25 terminal; this one is 80x24.", WAIT))
        << app->screen().dump();
    EXPECT_TRUE(app->wait_for_text_at(
        1, 2, "Make the pane one line taller, or the terminal around it.", WAIT))
        << app->screen().dump();
    EXPECT_EQ(app->output().find("\x1b[8;"), std::string::npos);
}

// A program that draws nothing on the last row runs in 24 rows; once it
// does, the terminal is a row short until it grows.
TEST_F(TtyTerminal, OnlyTheRowsDrawnOnNeedRoom) {
    e2e::PtyOptions o;
    o.rows = 24;
    o.env = {"PROBE_ROWS=drawn"};
    start(o);
    EXPECT_EQ(app->output().find("\x1b[8;"), std::string::npos) << "asked to grow";
    app->send("w");
    ASSERT_TRUE(app->wait_for_text("PROBE needs an 80x25 terminal; this one is 80x24.", WAIT))
        << app->screen().dump();
    app->send("W");
    ASSERT_TRUE(app->wait_for_text_at(1, 1, "PROBE READY", WAIT)) << app->screen().dump();
    app->send("w");
    app->resize(80, 25);
    ASSERT_TRUE(app->wait_for_text_at(1, 25, "bottom row", WAIT)) << app->screen().dump();
    EXPECT_TRUE(app->screen().shows("PROBE READY"));
}

// The kitty keyboard protocol's flags are pushed when asked for, its keypad
// reports read as the keypad's keys, and the flags popped however the
// program ends.
struct KeyReportsCase {
    const char* name;
    std::string ending;
    int status;
};

class KeyReports : public TtyTerminal, public testing::WithParamInterface<KeyReportsCase> {};

TEST_P(KeyReports, PushedReadAndPoppedAtTheEnd) {
    start();
    app->send("K");
    ASSERT_TRUE(app->wait_for_text_at(1, 5, "keys escaped", WAIT)) << app->screen().dump();
    EXPECT_NE(app->output().find("\x1b[>13u"), std::string::npos);
    app->send("\x1b[57407;129u");  // keypad 8, NUM LOCK on
    EXPECT_TRUE(shows_key('8', 72)) << app->screen().dump();
    app->clear_output();
    app->send(GetParam().ending);
    EXPECT_EQ(app->wait_exit(WAIT), GetParam().status);
    EXPECT_NE(app->output().find("\x1b[<u"), std::string::npos) << "flags left pushed";
}

INSTANTIATE_TEST_SUITE_P(Endings, KeyReports,
                         testing::Values(KeyReportsCase{"quit", "\x1b[113u", 0},
                                         KeyReportsCase{"crash", "\x1b[120u", 128 + SIGABRT}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop gives the terminal back with the flags popped; the continue pushes
// them again. (The probe's process group has no shell to stop it for, so
// its stop returns at once, as a continue would.)
TEST_F(TtyTerminal, AStopPopsTheKeyFlagsAndTheContinuePushesThemAgain) {
    start();
    app->send("K");
    ASSERT_TRUE(app->wait_for_text_at(1, 5, "keys escaped", WAIT)) << app->screen().dump();
    app->clear_output();
    app->signal(SIGTSTP);
    const auto popped_then_pushed = [&] {
        const std::size_t pop = app->output().find("\x1b[<u");
        return pop != std::string::npos &&
               app->output().find("\x1b[>13u", pop) != std::string::npos;
    };
    EXPECT_TRUE(app->wait_until(popped_then_pushed, WAIT)) << app->output();
    app->send("\x1b[57404;129u");  // keypad 5, NUM LOCK on
    EXPECT_TRUE(shows_key('5', 76)) << app->screen().dump();
}

TEST_F(TtyTerminal, DrawsInTheTopLeftOfALargerTerminalAndClearsTheRest) {
    e2e::PtyOptions o;
    o.env = {"PROBE_LITTER=1"};
    o.cols = 100;
    o.rows = 30;
    start(o);
    EXPECT_FALSE(app->screen().shows("litter")) << app->screen().dump();
    EXPECT_EQ(app->screen().cell(1, 1).ch, U'P');
    app->send("q");
    EXPECT_EQ(app->wait_exit(WAIT), 0);
}

TEST_F(TtyTerminal, IdleProgramSendsNothing) {
    start();
    app->send("a");
    ASSERT_TRUE(shows_key('a', 0));
    app->settle(200ms);
    app->clear_output();
    app->send("\x1b[1;5P");  // dropped: no key, so no redraw either
    app->settle(200ms);
    EXPECT_EQ(app->output(), "");
}

}  // namespace
