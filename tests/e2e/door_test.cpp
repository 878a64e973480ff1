// FLiNTAPP as a BBS door, end to end with the real binary: Debian's telnet
// client reaching it through Debian's telnetd (which runs it in place of a
// login) and through a socket handed over as DOOR32.SYS says, a whole
// questionnaire answered, the file on disk byte for byte a local run's;
// 0xFF arrives as 0xFF; two callers finishing together both keep their
// files; callers without ANSI and broken drop files.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "bbs_stream.h"
#include "console/cp437.h"
#include "console/renderer.h"
#include "fixtures/form_harness.h"
#include "pty_session.h"
#include "support/temp_dir.h"
#include "vterm_screen.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr auto WAIT = 30s;  // the title and the menu's fades take about 9 s

using formtest::typed;

// A DOOR32.SYS: the link (0 local, 2 telnet), the socket's handle, the
// minutes left, the emulation (1 ANSI).
void write_door32(const fs::path& path, int link, int handle, int minutes = 60, int emulation = 1) {
    std::ofstream(path, std::ios::binary)
        << link << "\r\n"
        << handle << "\r\n38400\r\nTest BBS 1.0\r\n7\r\nAnn Oak\r\nZed\r\n20\r\n"
        << minutes << "\r\n"
        << emulation << "\r\n3\r\n";
}

// A program in a pseudo-terminal whose output is CP437, seen through a
// CP437 reading of libvterm.
class Caller {
  public:
    explicit Caller(e2e::PtyOptions o) : app_(std::move(o)), screen_(80, 25) {
        screen_.set_bold_is_bright(true);
    }

    e2e::PtySession& app() { return app_; }
    const e2e::VtermScreen& screen() {
        sync();
        return screen_;
    }
    bool wait_for_text_at(int x, int y, std::string_view text, std::chrono::milliseconds t = WAIT) {
        return app_.wait_until(
            [&] {
                sync();
                return screen_.text(x, y, static_cast<int>(e2e_length(text))) == text;
            },
            t);
    }
    bool wait_for_text(std::string_view text, std::chrono::milliseconds t = WAIT) {
        return app_.wait_until(
            [&] {
                sync();
                return screen_.shows(text);
            },
            t);
    }
    void send(std::string_view bytes) { app_.send(bytes); }

  private:
    static std::size_t e2e_length(std::string_view utf8) {
        std::size_t n = 0;
        for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    }
    void sync() {
        const std::string& out = app_.output();
        if (out.size() > fed_)
            screen_.write(e2e::cp437_stream_as_utf8(std::string_view(out).substr(fed_)));
        fed_ = out.size();
    }
    e2e::PtySession app_;
    e2e::VtermScreen screen_;
    std::size_t fed_ = 0;
};

// A telnet connection to a door behind the listener.
struct TelnetDoor {
    support::TempDir dir{"door"};
    fs::path apps = dir.path() / "apps";
    std::unique_ptr<e2e::PtySession> listener;
    std::unique_ptr<Caller> caller;

    // Starts the listener; the port it listens on (empty if it did not start).
    std::string listen(const std::vector<std::string>& listener_args) {
        fs::create_directory(apps);
        const fs::path port_file = dir.path() / "port";
        e2e::PtyOptions l;
        l.program = DOOR_LISTENER_BIN;
        l.args = {port_file.string()};
        l.args.insert(l.args.end(), listener_args.begin(), listener_args.end());
        listener = std::make_unique<e2e::PtySession>(l);
        for (int i = 0; i < 500 && !fs::exists(port_file); ++i) std::this_thread::sleep_for(10ms);
        std::string port;
        std::ifstream(port_file) >> port;
        return port;
    }

    // `program` runs with the connection as the listener hands it over.
    void start(std::vector<std::string> listener_args) {
        const std::string port = listen(listener_args);
        ASSERT_FALSE(port.empty());
        e2e::PtyOptions t;
        t.program = "/usr/bin/telnet";
        t.args = {"127.0.0.1", port};
        caller = std::make_unique<Caller>(t);
    }
};

std::vector<std::string> through_telnetd(const fs::path& drop, const fs::path& apps) {
    return {"stdio",
            "--",
            "/usr/sbin/telnetd",
            "-h",
            "-E",
            std::string(FLINTAPP_BIN) + " --door " + drop.string() + " --dir " + apps.string()};
}

constexpr int SOCKET_HANDLE = 7;

std::vector<std::string> through_a_socket(const fs::path& drop, const fs::path& apps) {
    return {"fd",     std::to_string(SOCKET_HANDLE),
            "--",     FLINTAPP_BIN,
            "--door", drop.string(),
            "--dir",  apps.string()};
}

enum class Path { telnetd, socket };

void PrintTo(Path p, std::ostream* os) {
    *os << (p == Path::telnetd ? "telnetd" : "socket");
}

class DoorOverTelnet : public testing::TestWithParam<Path> {
  protected:
    void SetUp() override {
        const fs::path drop = door.dir.path() / "DOOR32.SYS";
        if (GetParam() == Path::telnetd) {
            // Debian's telnetd brings an inetd along: only CI and
            // `scripts/deps telnetd` install it.
            if (!fs::exists("/usr/sbin/telnetd"))
                GTEST_SKIP() << "/usr/sbin/telnetd is not installed (scripts/deps telnetd)";
            write_door32(drop, 0, 0);
            door.start(through_telnetd(drop, door.apps));
        } else {
            write_door32(drop, 2, SOCKET_HANDLE);
            door.start(through_a_socket(drop, door.apps));
        }
    }
    TelnetDoor door;
};

TEST_P(DoorOverTelnet, AWholeQuestionnaireGivesTheLocalRunsFile) {
    Caller& c = *door.caller;
    ASSERT_TRUE(c.wait_for_text_at(35, 18, "Exit to DOS")) << c.screen().dump();
    EXPECT_EQ(c.screen().cell(16, 1).ch, U'\u2584') << c.screen().dump();  // the roof, CP437 0xDC
    c.send("\r");
    ASSERT_TRUE(c.wait_for_text("Thank you for showing an interest")) << c.screen().dump();
    c.send(" ");
    ASSERT_TRUE(c.wait_for_text_at(29, 1, "FLiNT Artist Application")) << c.screen().dump();
    const formtest::Answers answers = formtest::artist_full();
    c.send(typed(formtest::Answers(answers.begin(), answers.begin() + 19)));
    ASSERT_TRUE(c.wait_for_text_at(26, 1, "FLiNT Artist Application pg. 2")) << c.screen().dump();
    c.send(typed(formtest::Answers(answers.begin() + 19, answers.end())));
    ASSERT_TRUE(c.wait_for_text_at(35, 25, "Press a Key")) << c.screen().dump();
    EXPECT_EQ(c.screen().text(19, 14, 44), "upload ZC-FLiNT.APP along with at least 2 of");
    c.send(" ");
    ASSERT_TRUE(c.wait_for_text_at(35, 18, "Exit to DOS")) << c.screen().dump();
    EXPECT_EQ(formtest::read_file(door.apps / "zc-FLiNT.APP"),
              formtest::fixture("artist_full.APP"));
    c.send("\x1b");
    if (GetParam() == Path::socket) {
        // telnetd may drop what a program sent last when it ends (it stops
        // on the program's exit without reading the rest), so the farewell
        // is looked for where the door writes to the caller itself
        ASSERT_TRUE(c.wait_for_text("Greets N' Stuff")) << c.screen().dump();
        EXPECT_EQ(door.listener->wait_exit(WAIT), 0);  // the door's own status
    }
    EXPECT_TRUE(c.app().wait_exit(WAIT).has_value());  // the door hung up: telnet ends
    // Beside the applications: the sysop's log.
    EXPECT_EQ(door.dir.entries(),
              (std::set<std::string>{"DOOR32.SYS", "apps", "flintapp.log", "port"}));
}

// 0xFF is a character on these screens (CP437's non-breaking blank): typed,
// it reaches the answer; echoed, it reaches the caller as itself.
TEST_P(DoorOverTelnet, ByteFFArrivesAsFF) {
    Caller& c = *door.caller;
    ASSERT_TRUE(c.wait_for_text_at(35, 18, "Exit to DOS")) << c.screen().dump();
    c.send("\x1b[B\r");  // the site form
    ASSERT_TRUE(c.wait_for_text("FLiNT SiTE")) << c.screen().dump();
    c.send(" ");
    ASSERT_TRUE(c.wait_for_text("FLiNT Site Application")) << c.screen().dump();
    const std::size_t before = c.app().output().size();
    c.send(
        "Zed\xFF\xFF"
        "Crane\r");
    ASSERT_TRUE(c.app().wait_until(
        [&] {
            return c.app().output().find(
                       "Zed\xFF\xFF"
                       "Crane",
                       before) != std::string::npos;
        },
        WAIT))
        << testing::PrintToString(c.app().output().substr(before));
    formtest::Answers rest = formtest::site_full();
    rest.erase(rest.begin());
    c.send(typed(rest));
    ASSERT_TRUE(c.wait_for_text_at(35, 25, "Press a Key")) << c.screen().dump();
    c.send(" ");
    ASSERT_TRUE(c.wait_for_text_at(35, 18, "Exit to DOS")) << c.screen().dump();
    std::string expected = formtest::fixture("site_full.APP");
    expected.replace(expected.find("Zed Crane"), 9,
                     "Zed\xFF\xFF"
                     "Crane");
    EXPECT_EQ(formtest::read_file(door.apps / "St-SiTE.APP"), expected);
    c.send("\x1b");
    EXPECT_EQ(door.listener->wait_exit(WAIT), 0);
}

// The caller hangs up in the middle of a form: the door ends at once,
// with no file.
TEST_P(DoorOverTelnet, HangingUpEndsTheDoorWithoutAFile) {
    Caller& c = *door.caller;
    ASSERT_TRUE(c.wait_for_text_at(35, 18, "Exit to DOS")) << c.screen().dump();
    c.send("\r ");
    ASSERT_TRUE(c.wait_for_text_at(29, 1, "FLiNT Artist Application")) << c.screen().dump();
    c.send("Zed Crane\rAnn Oak\rzc");
    c.app().signal(SIGKILL);  // the caller's telnet is gone, and its connection with it
    EXPECT_EQ(door.listener->wait_exit(10s), 1);
    EXPECT_TRUE(fs::is_empty(door.apps));
}

INSTANTIATE_TEST_SUITE_P(Paths, DoorOverTelnet, testing::Values(Path::telnetd, Path::socket),
                         [](const auto& info) {
                             return std::string(info.param == Path::telnetd ? "telnetd" : "socket");
                         });

// A caller's client that speaks no telnet and keeps its receive buffer
// small, as a hostile one would: it can flood the door with keys and stop
// reading.
class RawClient {
  public:
    explicit RawClient(const std::string& port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    const std::string& received() const { return received_; }
    // Reads until `text` has come or the timeout passes.
    bool read_until(std::string_view text, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (received_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= end) return false;
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 100);
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n == 0) return false;
            if (n > 0) received_.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }
    // Sends `keys` over and over without reading, until the connection has
    // taken nothing for `quiet` (the door stopped reading) or `give_up`
    // passes; the bytes sent.
    std::size_t flood(std::string_view keys, std::chrono::milliseconds quiet,
                      std::chrono::milliseconds give_up) {
        std::string block;
        while (block.size() < 64 * 1024) block += keys;
        std::size_t sent = 0, at = 0;
        const auto start = std::chrono::steady_clock::now();
        auto last_taken = start;
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            if (now - last_taken >= quiet || now - start >= give_up) break;
            const ssize_t n = ::send(fd_, block.data() + at, block.size() - at, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                at = (at + static_cast<std::size_t>(n)) % keys.size();
                last_taken = std::chrono::steady_clock::now();
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 50);
        }
        return sent;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
    std::string received_;
};

struct StallCase {
    const char* name;
    // the probe's limits in milliseconds (0: none): the time left, the
    // idle limit, and how long the caller may take no output
    int time_ms, idle_ms, stall_ms;
};

void PrintTo(const StallCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorStalled : public testing::TestWithParam<StallCase> {};

// A caller floods a door's menu with Down and Up over a real socket and
// then neither reads nor sends: the door ends when the first bound passes,
// with status 1 as for a hangup. A door that merely reached a limit ends
// with 0 through its farewell, which a caller who takes nothing never sees;
// the kernel's send buffer takes a few bytes now and then without saying it
// has room, and they must not pass for the caller reading. The probe keeps
// its limits in milliseconds; the menu's own, in minutes, are kept on the
// virtual clock (DoorStalls).
TEST_P(DoorStalled, AFloodingCallerWhoStopsReadingIsEndedByTheFirstBound) {
    const StallCase& c = GetParam();
    TelnetDoor door;
    const std::string port = door.listen({"fd", std::to_string(SOCKET_HANDLE), "--", DOOR_PROBE_BIN,
                                          std::to_string(SOCKET_HANDLE), std::to_string(c.time_ms),
                                          std::to_string(c.idle_ms), std::to_string(c.stall_ms)});
    ASSERT_FALSE(port.empty());
    RawClient client(port);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.read_until("Second entry", WAIT))
        << "the menu did not come; " << client.received().size() << " bytes";
    // The probe moves the highlight until its output to the caller is full
    // and then stops reading; it may end meanwhile (the send then fails).
    const std::size_t flooded = client.flood("\x1b[B\x1b[A", 2s, 60s);
    std::printf("%zu bytes of keys sent before the door stopped reading\n", flooded);
    const std::optional<int> status = door.listener->wait_exit(60s);
    EXPECT_EQ(status, 1) << (status ? "the door ended as if the caller had seen its farewell"
                                    : "the door still waits for the caller after 60 s");
}

INSTANTIATE_TEST_SUITE_P(Bounds, DoorStalled,
                         testing::Values(StallCase{"idle_limit", 0, 1000, 1000},
                                         StallCase{"time_left", 15000, 0, 120000},
                                         StallCase{"no_limit", 0, 0, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A door on standard input and output in a pseudo-terminal, as BBS
// packages run standard-I/O doors.
struct StdioDoor {
    support::TempDir dir{"door"};
    fs::path apps = dir.path() / "apps";
    std::unique_ptr<Caller> caller;

    // `shared`: the applications go there (apps is a link to it), as when
    // several nodes share one directory.
    explicit StdioDoor(const std::string& drop_name = "DOOR32.SYS", int emulation = 1,
                       const fs::path& shared = {}) {
        if (shared.empty())
            fs::create_directory(apps);
        else
            fs::create_directory_symlink(shared, apps);
        write_door32(dir.path() / drop_name, 0, 0, 60, emulation);
        e2e::PtyOptions o;
        o.program = FLINTAPP_BIN;
        o.args = {"--door", (dir.path() / drop_name).string(), "--dir", apps.string()};
        caller = std::make_unique<Caller>(o);
    }
};

// Two callers finish the same form with the same abbreviation at the same
// moment: both files are there, each one caller's whole.
TEST(DoorNodes, TwoCallersFinishingTogetherBothKeepTheirFiles) {
    support::TempDir shared("apps");
    std::vector<std::unique_ptr<StdioDoor>> nodes;
    for (int i = 0; i < 2; ++i) {
        // both write into one directory
        nodes.push_back(std::make_unique<StdioDoor>("DOOR32.SYS", 1, shared.path()));
    }
    const std::string handles[2] = {"Zed Crane\r", "Ray Stone\r"};  // same length
    for (int i = 0; i < 2; ++i) {
        Caller& c = *nodes[static_cast<std::size_t>(i)]->caller;
        ASSERT_TRUE(c.wait_for_text_at(35, 18, "Exit to DOS")) << c.screen().dump();
        c.send("\r ");
        ASSERT_TRUE(c.wait_for_text_at(29, 1, "FLiNT Artist Application")) << c.screen().dump();
        formtest::Answers answers = formtest::artist_full();
        answers[0] = formtest::keys(handles[i]);
        c.send(typed(answers));
    }
    std::set<std::string> shown;
    for (auto& n : nodes) {
        ASSERT_TRUE(n->caller->wait_for_text_at(35, 25, "Press a Key"))
            << n->caller->screen().dump();
        shown.insert(n->caller->screen().text(26, 14, 14));
    }
    EXPECT_EQ(shown, (std::set<std::string>{"ZC-FLiNT.APP a", "ZC-FLiNT-2.APP"}));
    for (auto& n : nodes) n->caller->send(" ");  // at the same moment
    for (auto& n : nodes) ASSERT_TRUE(n->caller->wait_for_text_at(35, 18, "Exit to DOS"));
    std::set<std::string> contents;
    for (const char* name : {"zc-FLiNT.APP", "zc-FLiNT-2.APP"})
        contents.insert(formtest::read_file(shared.path() / name));
    std::string ray = formtest::fixture("artist_full.APP");
    ray.replace(ray.find("Zed Crane"), 9, "Ray Stone");
    EXPECT_EQ(contents, (std::set<std::string>{formtest::fixture("artist_full.APP"), ray}));
    EXPECT_EQ(shared.entries(), (std::set<std::string>{"zc-FLiNT.APP", "zc-FLiNT-2.APP"}));
    for (auto& n : nodes) {
        n->caller->send("\x1b");
        EXPECT_EQ(n->caller->app().wait_exit(WAIT), 0);
    }
}

// Everything the door sends, from the first byte to the farewell, keeps to
// the subset every BBS client draws alike.
TEST(DoorStdio, TheWholeStreamKeepsToTheBbsSubset) {
    StdioDoor door;
    Caller& c = *door.caller;
    ASSERT_TRUE(c.wait_for_text_at(35, 18, "Exit to DOS")) << c.screen().dump();
    c.send("\x1b[B\x1b[B\r ");
    ASSERT_TRUE(c.wait_for_text("FLiNT Courier Application")) << c.screen().dump();
    c.send(typed(formtest::courier_full()));
    ASSERT_TRUE(c.wait_for_text_at(35, 25, "Press a Key")) << c.screen().dump();
    c.send(" \x1b");
    ASSERT_TRUE(c.wait_for_text("Greets N' Stuff")) << c.screen().dump();
    EXPECT_EQ(c.app().wait_exit(WAIT), 0);
    EXPECT_EQ(e2e::bbs_stream_fault(c.app().output()), "");
    EXPECT_EQ(formtest::read_file(door.apps / "zc-CoUR.APP"),
              formtest::fixture("courier_full.APP"));
}

// The applications' directory went away during the call: the closing
// screen says at once, in red on row 25, that its name cannot be written,
// and one key goes back to the menu.
TEST(DoorStdio, AFileThatCannotBeHeldIsSaidOnTheClosingScreen) {
    StdioDoor door;
    Caller& c = *door.caller;
    ASSERT_TRUE(c.wait_for_text_at(35, 18, "Exit to DOS")) << c.screen().dump();
    fs::remove(door.apps);
    c.send("\x1b[B\x1b[B\r ");
    ASSERT_TRUE(c.wait_for_text("FLiNT Courier Application")) << c.screen().dump();
    c.send(typed(formtest::courier_full()));
    const std::string message = "Cannot write zc-CoUR.APP: No such file or directory";
    ASSERT_TRUE(c.wait_for_text_at(1, 25, message)) << c.screen().dump();
    EXPECT_EQ(c.screen().text(19, 11, 6), "Follow") << "the closing screen is not up";
    EXPECT_EQ(c.screen().cell(1, 25).fg, console::ansi_colour(12));  // light red
    c.send(" ");
    ASSERT_TRUE(c.wait_for_text_at(35, 18, "Exit to DOS")) << c.screen().dump();
    c.send("\x1b");
    EXPECT_EQ(c.app().wait_exit(WAIT), 0);
    EXPECT_FALSE(fs::exists(door.apps));
}

TEST(DoorStdio, ACallerWithoutAnsiGetsOnePlainLine) {
    StdioDoor door("door32.sys", 0);
    e2e::PtySession& app = door.caller->app();
    EXPECT_EQ(app.wait_exit(10s), 0);
    EXPECT_EQ(app.output().find('\x1b'), std::string::npos) << app.output();
    EXPECT_NE(app.output().find("ANSI"), std::string::npos) << app.output();
    EXPECT_EQ(std::count(app.output().begin(), app.output().end(), '\n'), 1) << app.output();
    EXPECT_TRUE(app.terminal_is_sane());
}

enum class Made { file, directory, fifo };

struct BadDrop {
    const char* name;
    const char* file_name;
    std::string text;
    std::string error;  // {} stands for the file's path
    Made made = Made::file;
};

void PrintTo(const BadDrop& c, std::ostream* os) {
    *os << c.name;
}

class DoorRefuses : public testing::TestWithParam<BadDrop> {};

// Nothing reaches the caller's terminal; standard error names the file and
// the line; status 2.
TEST_P(DoorRefuses, ABrokenDropFile) {
    support::TempDir dir("door");
    const fs::path drop = dir.path() / GetParam().file_name;
    switch (GetParam().made) {
        case Made::directory:
            fs::create_directory(drop);
            break;
        case Made::fifo:
            ASSERT_EQ(::mkfifo(drop.c_str(), 0600), 0);  // no writer ever opens it
            break;
        case Made::file:
            std::ofstream(drop, std::ios::binary) << GetParam().text;
            break;
    }
    const fs::path err = dir.path() / "stderr";
    e2e::PtyOptions o;
    o.program = "/bin/sh";
    o.args = {"-c", std::string("exec \"$0\" --door \"$1\" 2>\"$2\""), FLINTAPP_BIN, drop.string(),
              err.string()};
    e2e::PtySession app(o);
    EXPECT_EQ(app.wait_exit(10s), 2);
    EXPECT_EQ(app.output(), "");
    EXPECT_TRUE(app.terminal_is_sane());
    std::string error = GetParam().error;
    error.replace(error.find("{}"), 2, drop.string());
    EXPECT_EQ(formtest::read_file(err), "flintapp: " + error + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, DoorRefuses,
    testing::Values(
        BadDrop{"missing_lines", "DOOR32.SYS", "2\r\n5\r\n38400\r\n",
                "{} line 9 (minutes left): is missing (the file has 3 lines)"},
        BadDrop{"not_a_number", "DOOR.SYS", "COM0:\n38400\n8\nfour\n" + std::string(30, '\n'),
                "{} line 4 (node): \"four\" is not a number"},
        BadDrop{"unreadable", "DORINFO1.DEF", "", "cannot read {}: Is a directory",
                Made::directory},
        BadDrop{"fifo", "DOOR32.SYS", "", "cannot read {}: not a regular file", Made::fifo}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
