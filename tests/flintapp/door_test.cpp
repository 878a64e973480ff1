// FLiNTAPP as a door, through the whole program: time running out or a
// silent caller ends the door as Esc does, through the farewell screen, and
// a questionnaire left unfinished writes nothing; an earlier caller's
// application is kept, and the closing screen names the new one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "console/conio.h"
#include "console/door/call_limits.h"
#include "console/scripted_terminal.h"
#include "fixtures/form_harness.h"
#include "flintapp/app_file.h"
#include "flintapp/forms.h"
#include "flintapp/session_log.h"
#include "flintapp/shell.h"

using namespace std::chrono_literals;
using console::CallLimits;
using console::Clock;
using console::LimitedTerminal;
using console::plain;
using console::Screen;
using console::ScriptedTerminal;
namespace fs = std::filesystem;

namespace {

constexpr auto TITLE_AND_MENU = 3 * 1350ms + 2000ms + 5 * 600ms;

struct DoorRun {
    int status = -1;
    Screen last;            // what the caller was last shown
    Clock::duration ended;  // virtual time at the end
    std::set<std::string> files;
    bool warned = false;  // a warning was ever shown
    Clock::duration warned_at{};
    flintapp::Session session;  // what the program told of the session
};

// Runs the program over the limits; the keys come from `script`.
DoorRun run(ScriptedTerminal& term, CallLimits limits, const char* warning) {
    formtest::TempDir dir;
    DoorRun r;
    {
        LimitedTerminal limited(term, limits);
        const auto bound = console::bind(limited);
        flintapp::SessionRecorder recorder(r.session);
        r.status = flintapp::main(recorder);
        console::present();
    }
    r.last = term.last_screen();
    r.ended = term.elapsed();
    r.files = dir.entries();
    for (const auto& f : term.frames())
        if (!r.warned && f.screen.row_text(console::ROWS).find(warning) != std::string::npos) {
            r.warned = true;
            r.warned_at = f.at;
        }
    return r;
}

// The farewell as leaving the menu with Esc shows it.
Screen farewell_after_esc() {
    ScriptedTerminal term{plain(console::key::ESC)};
    const auto bound = console::bind(term);
    flintapp::main();
    console::present();
    return term.last_screen();
}

TEST(DoorLimits, TimeRunningOutInAFormEndsAtTheFarewellWithoutAFile) {
    ScriptedTerminal term;
    term.push(plain(console::key::ENTER));  // the artist form
    const formtest::Answers answers = formtest::artist_full();
    term.push(plain(' '));
    for (std::size_t i = 0; i < 10; ++i)
        for (auto k : answers[i]) term.push(k);
    term.silence(1h);  // the caller stops in the middle of the first page
    const DoorRun r = run(term, CallLimits{3min, 1h}, LimitedTerminal::TIME_WARNING);
    EXPECT_EQ(r.status, flintapp::STATUS_TIME_LIMIT);
    EXPECT_EQ(r.session.questionnaire, "Artist");
    EXPECT_EQ(r.session.file, "none");
    EXPECT_TRUE(r.warned);
    EXPECT_EQ(r.warned_at, 2min);
    EXPECT_EQ(r.ended, 3min);
    EXPECT_TRUE(r.files.empty());
    EXPECT_EQ(r.last, farewell_after_esc());
}

TEST(DoorLimits, TimeRunningOutAtPressAKeyWritesNothing) {
    ScriptedTerminal term;
    term.push(console::extended(console::scan::DOWN));
    term.push(plain(console::key::ENTER));             // the site form
    formtest::script(term, formtest::site_full(), 0);  // every answer, no closing key
    term.silence(1h);
    // the questionnaire itself takes the pauses of its pages
    const DoorRun r =
        run(term, CallLimits{TITLE_AND_MENU + 2min, 1h}, LimitedTerminal::TIME_WARNING);
    EXPECT_EQ(r.status, flintapp::STATUS_TIME_LIMIT);
    bool closing_shown = false;
    for (const auto& f : term.frames())
        closing_shown =
            closing_shown || f.screen.row_text(25).find("Press a Key") != std::string::npos;
    EXPECT_TRUE(closing_shown);
    EXPECT_TRUE(r.files.empty());
    EXPECT_EQ(r.last, farewell_after_esc());
}

TEST(DoorLimits, ASilentCallerIsWarnedThenLeavesThroughTheFarewell) {
    ScriptedTerminal term;
    term.silence(1h);  // never a key
    const DoorRun r = run(term, CallLimits{std::nullopt, 5min}, LimitedTerminal::IDLE_WARNING);
    EXPECT_EQ(r.status, flintapp::STATUS_IDLE);
    EXPECT_EQ(r.session.ending, flintapp::Ending::idle);
    EXPECT_TRUE(r.warned);
    EXPECT_EQ(r.warned_at, 4min);
    EXPECT_EQ(r.ended, 5min);
    EXPECT_EQ(r.last, farewell_after_esc());
}

TEST(DoorLimits, TimeRunningOutDuringTheTitleEndsTheDoorToo) {
    ScriptedTerminal term;
    term.silence(1h);
    const DoorRun r = run(term, CallLimits{0min, 5min}, LimitedTerminal::TIME_WARNING);
    EXPECT_EQ(r.status, flintapp::STATUS_TIME_LIMIT);
    EXPECT_EQ(r.ended, 0min);
    EXPECT_EQ(r.last, farewell_after_esc());
}

// A caller who keeps answering is never cut off by the idle limit, and
// their file is written as without the door.
TEST(DoorLimits, ABusyCallerFinishesTheirApplication) {
    ScriptedTerminal term;
    term.push(plain(console::key::ENTER));
    term.push(plain(' '));
    for (const auto& answer : formtest::artist_full()) {
        term.silence(3min);  // thinking, but never for five minutes
        for (auto k : answer) term.push(k);
    }
    term.push(plain(' '));
    term.push(plain(console::key::ESC));
    formtest::TempDir dir;
    flintapp::Session session;
    {
        LimitedTerminal limited(term, CallLimits{std::nullopt, 5min});
        const auto bound = console::bind(limited);
        flintapp::SessionRecorder recorder(session);
        EXPECT_EQ(flintapp::main(recorder), 0);
    }
    EXPECT_EQ(session.questionnaire, "Artist");
    EXPECT_EQ(session.file, "zc-FLiNT.APP");
    EXPECT_EQ(session.ending, flintapp::Ending::farewell);
    EXPECT_GT(term.elapsed(), 100min);
    EXPECT_EQ(formtest::read_file(dir.path() / "zc-FLiNT.APP"),
              formtest::fixture("artist_full.APP"));
}

struct StallCase {
    const char* name;
    CallLimits limits;
    Clock::duration ends;  // virtual time the door ends at
};

void PrintTo(const StallCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorStalls : public testing::TestWithParam<StallCase> {};

// A caller who floods the menu with keys and then takes no more output:
// the door ends when the first limit passes, as for a hangup (status 1,
// no farewell, since it could not reach them), instead of waiting for the
// caller for ever.
TEST_P(DoorStalls, ACallerWhoTakesNoOutputIsGoneAtTheFirstLimit) {
    constexpr auto LAST_KEY = 20s;  // the menu is up long before
    ScriptedTerminal term;
    term.silence(LAST_KEY);
    for (int i = 0; i < 500; ++i) {
        term.push(console::extended(console::scan::DOWN));
        term.push(console::extended(console::scan::UP));
    }
    term.stop_taking_output();
    term.push(console::extended(console::scan::DOWN));
    formtest::TempDir dir;
    std::optional<int> status;
    {
        LimitedTerminal limited(term, GetParam().limits);
        const auto bound = console::bind(limited);
        try {
            flintapp::main();
        } catch (const console::Terminated& t) {
            status = t.status;
        }
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(term.elapsed(), GetParam().ends);
    EXPECT_EQ(term.keys_left(), 0u);
    EXPECT_TRUE(term.last_screen().row_text(18).find("Exit to DOS") != std::string::npos)
        << "the farewell was never sent";
    EXPECT_TRUE(dir.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DoorStalls,
    testing::Values(StallCase{"idle_limit", CallLimits{1h, 1min}, 20s + 1min},
                    StallCase{"time_left", CallLimits{3min, std::nullopt}, 3min},
                    StallCase{"time_left_first", CallLimits{3min, 5min}, 3min},
                    StallCase{"idle_limit_first", CallLimits{3min, 2min}, 20s + 2min}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DoorFiles, AnEarlierApplicationIsKeptAndTheClosingScreenNamesTheNewOne) {
    formtest::TempDir dir;
    { std::ofstream("zc-FLiNT.APP") << "an earlier caller's"; }
    flintapp::set_file_policy({".", true});
    ScriptedTerminal term;
    formtest::script(term, formtest::artist_full());
    const auto bound = console::bind(term);
    flintapp::artist_application();
    flintapp::set_file_policy({});
    bool named = false;
    for (const auto& f : term.frames())
        named = named || f.screen.row_text(14).substr(18, 46) ==
                             "upload ZC-FLiNT-2.APP along with at least 2 of";
    EXPECT_TRUE(named);
    EXPECT_EQ(formtest::read_file("zc-FLiNT.APP"), "an earlier caller's");
    EXPECT_EQ(formtest::read_file("zc-FLiNT-2.APP"), formtest::fixture("artist_full.APP"));
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"zc-FLiNT.APP", "zc-FLiNT-2.APP"}));
}

// Where the file's name cannot be held (the directory is gone, it takes no
// new file, every numbered name is held), the closing screen says so in red
// on row 25 from the moment it shows, instead of its prompt: the name it
// shows is not left to pass for a file written. One key goes back to the
// menu; the file is not tried a second time, with a second message.
struct HoldCase {
    const char* name;
    int error;
    // makes the fault; the directory the door writes into
    fs::path (*make)(const fs::path& dir);
};

void PrintTo(const HoldCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorHoldFails : public testing::TestWithParam<HoldCase> {};

TEST_P(DoorHoldFails, TheClosingScreenShowsWhyAtOnce) {
    const HoldCase& c = GetParam();
    formtest::TempDir dir;
    if (c.error == EACCES && ::geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
    const fs::path apps = c.make(dir.path());
    const std::set<std::string> before = dir.entries();
    flintapp::set_file_policy({apps.string(), true});
    ScriptedTerminal term;
    formtest::script(term, formtest::artist_full(), 1);  // one key after the closing screen
    const auto bound = console::bind(term);
    flintapp::Session session;
    flintapp::SessionRecorder recorder(session);
    bool ran_out = false;
    try {
        flintapp::artist_application(recorder);
    } catch (const console::Terminated&) {
        ran_out = true;
    }
    flintapp::set_file_policy({});
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_FALSE(ran_out) << "a second key was waited for";
    EXPECT_EQ(term.keys_left(), 0u);
    // the sysop's log has the reason in the same words, and no file
    EXPECT_EQ(session.message, std::string("cannot write zc-FLiNT.APP: ") + std::strerror(c.error));
    EXPECT_EQ(session.file, "none");

    const std::string message = std::string("Cannot write zc-FLiNT.APP: ") + std::strerror(c.error);
    const Screen* closing = nullptr;
    for (const auto& f : term.frames()) {
        EXPECT_EQ(f.screen.row_text(25).find("Press a Key"), std::string::npos)
            << "the prompt at " << f.at.count();
        if (!closing && f.screen.row_text(11).find("Follow all the new user") != std::string::npos)
            closing = &f.screen;
    }
    ASSERT_NE(closing, nullptr) << "no closing screen";
    EXPECT_EQ(closing->row_text(14).substr(18, 20), "upload ZC-FLiNT.APP ");
    EXPECT_EQ(closing->row_text(25), message + std::string(80 - message.size(), ' '));
    for (int x = 1; x <= static_cast<int>(message.size()); ++x)
        EXPECT_EQ(console::attr_fg(closing->at(x, 25).attr), 12) << "column " << x;
    EXPECT_EQ(dir.entries(), before);
    EXPECT_EQ(console::screen(), Screen());  // back at the menu's starting point
}

INSTANTIATE_TEST_SUITE_P(Faults, DoorHoldFails,
                         testing::Values(HoldCase{"directory_gone", ENOENT,
                                                  [](const fs::path& d) { return d / "gone"; }},
                                         HoldCase{"read_only_directory", EACCES,
                                                  [](const fs::path& d) {
                                                      ::chmod(d.c_str(), 0555);
                                                      return d;
                                                  }},
                                         HoldCase{"every_name_held", EEXIST,
                                                  [](const fs::path& d) {
                                                      std::ofstream(d / ".zc-FLiNT.APP.new");
                                                      for (int n = 2; n <= 9999; ++n)
                                                          std::ofstream(d / (".zc-FLiNT-" +
                                                                             std::to_string(n) +
                                                                             ".APP.new"));
                                                      return d;
                                                  }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
