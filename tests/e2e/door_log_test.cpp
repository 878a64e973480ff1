// The sysop's side of FLiNTAPP as a door, end to end with the real binary:
// a local session in the sysop's own terminal, the log's line for every
// session and the exit status of every ending, a DOOR32.SYS without the
// node line, and the messages meant for the sysop kept out of the
// caller's stream.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/form_harness.h"
#include "pty_session.h"
#include "support/temp_dir.h"
#include "vterm_screen.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr auto WAIT = 30s;  // the title and the menu's fades take about 9 s

using formtest::typed;

// A DOOR32.SYS for a standard-I/O caller: the minutes left, the
// emulation (1 ANSI) and the node, or ten lines without it.
void write_door32(const fs::path& path, int minutes, int emulation, std::optional<int> node) {
    std::ofstream out(path, std::ios::binary);
    out << "0\r\n0\r\n38400\r\nTest BBS 1.0\r\n7\r\nAnn Oak\r\nZed\r\n20\r\n"
        << minutes << "\r\n"
        << emulation << "\r\n";
    if (node) out << *node << "\r\n";
}

// The log's lines, split into their tab-separated fields.
std::vector<std::vector<std::string>> log_lines(const fs::path& log) {
    std::vector<std::vector<std::string>> lines;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string f;
        while (std::getline(s, f, '\t')) fields.push_back(f);
        lines.push_back(fields);
    }
    return lines;
}

std::string fields_text(const std::vector<std::vector<std::string>>& lines) {
    std::string out;
    for (const auto& l : lines) {
        for (const auto& f : l) out += "[" + f + "]";
        out += "\n";
    }
    return out;
}

// A door on standard input and output in a pseudo-terminal; its CP437 is
// read back through libvterm as a BBS client shows it.
class Door {
  public:
    Door(const fs::path& drop, const fs::path& apps, std::vector<std::string> more = {})
        : screen_(80, 25) {
        screen_.set_bold_is_bright(true);
        e2e::PtyOptions o;
        o.program = FLINTAPP_BIN;
        o.args = {"--door", drop.string(), "--dir", apps.string()};
        o.args.insert(o.args.end(), more.begin(), more.end());
        app_ = std::make_unique<e2e::PtySession>(o);
    }
    e2e::PtySession& app() { return *app_; }
    bool wait_for_text_at(int x, int y, std::string_view text) {
        return app_->wait_until(
            [&] {
                sync();
                return screen_.text(x, y, static_cast<int>(text.size())) == text;
            },
            WAIT);
    }
    std::string dump() {
        sync();
        return screen_.dump();
    }

  private:
    void sync() {
        const std::string& out = app_->output();
        if (out.size() > fed_)
            screen_.write(e2e::cp437_stream_as_utf8(std::string_view(out).substr(fed_)));
        fed_ = out.size();
    }
    std::unique_ptr<e2e::PtySession> app_;
    e2e::VtermScreen screen_;
    std::size_t fed_ = 0;
};

std::string login_name() {
    const struct passwd* pw = ::getpwuid(::getuid());
    return pw ? pw->pw_name : "sysop";
}

// The sysop tries the door in their own UTF-8 terminal: a whole
// questionnaire, the file in --dir as a door names it, and the log's line.
TEST(LocalSession, AWholeQuestionnaireTheFileAndTheLogLine) {
    support::TempDir dir("local");
    const fs::path apps = dir.path() / "apps";
    fs::create_directory(apps);
    e2e::PtyOptions o;
    o.program = FLINTAPP_BIN;
    o.args = {"--local", "--dir", apps.string()};
    std::ofstream(apps / "zc-FLiNT.APP") << "an earlier caller's\r\n";
    e2e::PtySession app(o);
    ASSERT_TRUE(app.wait_for_text_at(35, 18, "Exit to DOS", WAIT)) << app.screen().dump();
    app.send("\r ");
    ASSERT_TRUE(app.wait_for_text_at(29, 1, "FLiNT Artist Application", WAIT))
        << app.screen().dump();
    app.send(typed(formtest::artist_full()));
    ASSERT_TRUE(app.wait_for_text_at(35, 25, "Press a Key", WAIT)) << app.screen().dump();
    // A door keeps the earlier file and numbers the new one.
    EXPECT_TRUE(app.screen().shows("upload ZC-FLiNT-2.APP")) << app.screen().dump();
    app.send(" ");
    ASSERT_TRUE(app.wait_for_text_at(35, 18, "Exit to DOS", WAIT)) << app.screen().dump();
    app.send("\x1b");
    EXPECT_EQ(app.wait_exit(WAIT), 0);
    EXPECT_EQ(formtest::read_file(apps / "zc-FLiNT-2.APP"), formtest::fixture("artist_full.APP"));
    // The log lies beside the applications, not among them.
    std::set<std::string> in_apps;
    for (const auto& e : fs::directory_iterator(apps)) in_apps.insert(e.path().filename());
    EXPECT_EQ(in_apps, (std::set<std::string>{"zc-FLiNT.APP", "zc-FLiNT-2.APP"}));
    const auto lines = log_lines(dir.path() / "flintapp.log");
    ASSERT_EQ(lines.size(), 1u) << fields_text(lines);
    const auto& f = lines[0];
    ASSERT_EQ(f.size(), 6u) << fields_text(lines);
    EXPECT_EQ(f[1], "local");
    EXPECT_EQ(f[2], login_name());
    EXPECT_EQ(f[3], "Artist");
    EXPECT_EQ(f[4], "zc-FLiNT-2.APP");
    EXPECT_EQ(f[5], "farewell");
}

// UTF-8 or not: the sysop's terminal gets the characters its locale has.
TEST(LocalSession, SpeaksTheLocalesCharacters) {
    for (const char* locale : {"LC_ALL=C.UTF-8", "LC_ALL=C"}) {
        support::TempDir dir("local");
        fs::create_directory(dir.path() / "apps");
        e2e::PtyOptions o;
        o.program = FLINTAPP_BIN;
        o.args = {"--local", "--dir", (dir.path() / "apps").string()};
        o.env = {locale};
        e2e::PtySession app(o);
        ASSERT_TRUE(app.wait_until(
            [&] { return app.output().find("Exit to DOS") != std::string::npos; }, WAIT))
            << locale << "\n"
            << app.screen().dump();
        const bool utf8 = std::string_view(locale).ends_with("UTF-8");
        // The logo's full blocks: U+2588 in UTF-8, 0xDB in CP437.
        EXPECT_EQ(app.output().find("\xe2\x96\x88") != std::string::npos, utf8) << locale;
        EXPECT_EQ(app.output().find('\xdb') != std::string::npos, !utf8) << locale;
        app.send("\x1b");
        EXPECT_EQ(app.wait_exit(WAIT), 0) << locale;
    }
}

// Two nodes leaving at the same moment append one whole line each.
TEST(DoorLog, TwoNodesFinishingAtOnceAppendTwoWholeLines) {
    support::TempDir dir("door");
    const fs::path log = dir.path() / "shared.log";
    std::vector<std::unique_ptr<Door>> nodes;
    for (int node : {1, 2}) {
        const fs::path home = dir.path() / ("node" + std::to_string(node));
        fs::create_directory(home);
        write_door32(home / "DOOR32.SYS", 60, 1, node);
        nodes.push_back(std::make_unique<Door>(home / "DOOR32.SYS", dir.path(),
                                               std::vector<std::string>{"--log", log.string()}));
    }
    for (auto& n : nodes) ASSERT_TRUE(n->wait_for_text_at(35, 18, "Exit to DOS")) << n->dump();
    for (auto& n : nodes) n->app().send("\x1b");
    for (auto& n : nodes) EXPECT_EQ(n->app().wait_exit(WAIT), 0);
    const auto lines = log_lines(log);
    ASSERT_EQ(lines.size(), 2u) << fields_text(lines);
    std::set<std::string> seen;
    for (const auto& f : lines) {
        ASSERT_EQ(f.size(), 6u) << fields_text(lines);
        EXPECT_EQ(f[2], "Ann Oak");
        EXPECT_EQ(std::vector<std::string>(f.begin() + 3, f.end()),
                  (std::vector<std::string>{"none", "none", "farewell"}));
        seen.insert(f[1]);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"1", "2"}));
}

enum class Act { escape, hang_up, wait };

struct EndingCase {
    const char* name;
    int minutes;                    // left, as the drop file gives them
    int emulation;                  // 0 no ANSI
    std::vector<std::string> args;  // more options
    Act act;
    int status;
    const char* logged;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorEndings : public testing::TestWithParam<EndingCase> {};

// Each way a session ends is logged by its name and exits with its status,
// so that the BBS's door menu can tell them apart. A ten-line DOOR32.SYS is
// node 1.
TEST_P(DoorEndings, LogTheirReasonAndExitWithTheirStatus) {
    const EndingCase& c = GetParam();
    support::TempDir dir("door");
    write_door32(dir.path() / "DOOR32.SYS", c.minutes, c.emulation, std::nullopt);
    fs::create_directory(dir.path() / "apps");
    Door door(dir.path() / "DOOR32.SYS", dir.path() / "apps", c.args);
    if (c.act != Act::wait) {
        ASSERT_TRUE(door.wait_for_text_at(35, 18, "Exit to DOS")) << door.dump();
        if (c.act == Act::escape) door.app().send("\x1b");
        if (c.act == Act::hang_up) door.app().hangup();
    }
    // The idle limit's minute and the farewell's pause.
    EXPECT_EQ(door.app().wait_exit(90s), c.status) << door.dump();
    const auto lines = log_lines(dir.path() / "flintapp.log");
    ASSERT_EQ(lines.size(), 1u) << fields_text(lines);
    ASSERT_EQ(lines[0].size(), 6u) << fields_text(lines);
    EXPECT_EQ(lines[0][1], "1");
    EXPECT_EQ(lines[0][2], "Ann Oak");
    EXPECT_EQ(lines[0][5], c.logged);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, DoorEndings,
    testing::Values(EndingCase{"farewell", 60, 1, {}, Act::escape, 0, "farewell"},
                    EndingCase{"hang_up", 60, 1, {}, Act::hang_up, 1, "hangup"},
                    EndingCase{"time_limit", 0, 1, {}, Act::wait, 3, "time limit"},
                    EndingCase{"idle_limit", 60, 1, {"--idle", "1"}, Act::wait, 4, "idle"},
                    EndingCase{"no_ansi", 60, 0, {}, Act::wait, 0, "no ANSI"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FifoLogCase {
    const char* name;
    bool door;  // as a door with a drop file; otherwise --local
};

void PrintTo(const FifoLogCase& c, std::ostream* os) {
    *os << c.name;
}

class FifoAsLog : public testing::TestWithParam<FifoLogCase> {};

// A FIFO that nobody reads, named as the log: the session runs to its
// farewell and ends with the farewell's status, as without a log; the
// sysop is told on standard error, and nothing waits for a reader.
TEST_P(FifoAsLog, IsRefusedAndTheSessionEndsAsWithoutALog) {
    support::TempDir dir("door");
    const fs::path apps = dir.path() / "apps";
    fs::create_directory(apps);
    const fs::path fifo = dir.path() / "sessions.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path err = dir.path() / "stderr";
    e2e::PtyOptions o;
    o.program = "/bin/sh";
    o.args = {"-c", "err=$1; shift; exec \"$@\" 2>\"$err\"", "sh", err.string(), FLINTAPP_BIN};
    if (GetParam().door) {
        write_door32(dir.path() / "DOOR32.SYS", 60, 1, 1);
        o.args.insert(o.args.end(), {"--door", (dir.path() / "DOOR32.SYS").string()});
    } else {
        o.args.push_back("--local");
    }
    o.args.insert(o.args.end(), {"--dir", apps.string(), "--log", fifo.string()});
    e2e::PtySession app(o);
    ASSERT_TRUE(app.wait_for_text("Exit to DOS", WAIT)) << app.screen().dump();
    app.send("\x1b");
    EXPECT_EQ(app.wait_exit(WAIT), 0) << app.screen().dump();
    EXPECT_TRUE(app.screen().shows("Greets N' Stuff")) << app.screen().dump();
    EXPECT_EQ(formtest::read_file(err),
              "flintapp: cannot write to the log " + fifo.string() + ": not a regular file\n");
    EXPECT_TRUE(fs::is_fifo(fifo));
}

INSTANTIATE_TEST_SUITE_P(Modes, FifoAsLog,
                         testing::Values(FifoLogCase{"local", false}, FifoLogCase{"door", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadDropCase {
    const char* name;
    bool own_stderr;  // standard error apart from the caller's terminal
};

void PrintTo(const BadDropCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorSysopMessages : public testing::TestWithParam<BadDropCase> {};

// A drop file that cannot be used: the message is in the log, and on
// standard error when that is the sysop's; the caller is sent nothing, even
// when the BBS gave the door its terminal for standard error too.
TEST_P(DoorSysopMessages, ReachTheLogAndStandardErrorNotTheCaller) {
    support::TempDir dir("door");
    fs::create_directory(dir.path() / "apps");
    const fs::path drop = dir.path() / "DOOR32.SYS";
    std::ofstream(drop, std::ios::binary) << "0\r\n0\r\n38400\r\nTest\r\n7\r\nAnn Oak\r\n";
    const fs::path err = dir.path() / "stderr";
    const std::string why =
        drop.string() + " line 9 (minutes left): is missing (the file has 6 lines)";
    e2e::PtyOptions o;
    if (GetParam().own_stderr) {
        o.program = "/bin/sh";
        o.args = {"-c",
                  "exec \"$0\" --door \"$1\" --dir \"$2\" 2>\"$3\"",
                  FLINTAPP_BIN,
                  drop.string(),
                  (dir.path() / "apps").string(),
                  err.string()};
    } else {
        o.program = FLINTAPP_BIN;
        o.args = {"--door", drop.string(), "--dir", (dir.path() / "apps").string()};
    }
    e2e::PtySession app(o);
    EXPECT_EQ(app.wait_exit(10s), 2);
    EXPECT_EQ(app.output(), "");
    if (GetParam().own_stderr) {
        EXPECT_EQ(formtest::read_file(err), "flintapp: " + why + "\n");
    }
    const auto lines = log_lines(dir.path() / "flintapp.log");
    ASSERT_EQ(lines.size(), 1u) << fields_text(lines);
    ASSERT_EQ(lines[0].size(), 7u) << fields_text(lines);
    EXPECT_EQ(lines[0][1], "-");
    EXPECT_EQ(lines[0][5], "error");
    EXPECT_EQ(lines[0][6], why);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, DoorSysopMessages,
                         testing::Values(BadDropCase{"stderr_of_its_own", true},
                                         BadDropCase{"stderr_on_the_callers_terminal", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
