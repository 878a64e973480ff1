// The programs' command-line options end to end: --help and --version leave
// the terminal alone, the VGA's own colours on a true-colour terminal, and
// flintapp as a BBS door in CP437 over plain pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "pty_session.h"
#include "support/temp_dir.h"

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto WAIT = 30s;  // the title and the fade-ins take about 9 s

// The farewell's greetings line.
constexpr std::string_view FAREWELL = "Greets N' Stuff: (Had to do it!)";

int status_of(int wstatus) {
    if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
    return -1;
}

// How a door's standard input and output reach the caller.
enum class Transport { pipes, socket };

const char* name_of(Transport t) {
    return t == Transport::pipes ? "pipes" : "socket";
}

void PrintTo(Transport t, std::ostream* os) {
    *os << name_of(t);
}

// A program whose standard input and output are pipes or one socket, as a
// BBS runs a door: what it writes is taken as CP437 and shown on libvterm,
// which takes bold for bright as a BBS terminal does.
class PipeSession {
  public:
    PipeSession(std::string program, std::vector<std::string> args,
                Transport transport = Transport::pipes)
        : socket_(transport == Transport::socket) {
        int in[2], out[2];
        if (socket_) {
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0)
                throw std::runtime_error("socketpair failed");
            // one socket both ways: the child's end is in[0], ours in[1]
            out[0] = in[1];
            out[1] = in[0];
        } else if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        std::vector<std::string> argv_s = {program};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<std::string> env_s = {"PATH=/usr/local/bin:/usr/bin:/bin", "LC_ALL=C.UTF-8"};
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* v = std::getenv(name)) env_s.push_back(std::string(name) + "=" + v);
        std::vector<char*> argv, envp;
        for (auto& s : argv_s) argv.push_back(s.data());
        argv.push_back(nullptr);
        for (auto& s : env_s) envp.push_back(s.data());
        envp.push_back(nullptr);

        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            // no controlling terminal at all, as for a door on a socket
            ::setsid();
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            if (::chdir(E2E_WORK_DIR) != 0) ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(in[0]);
        if (!socket_) ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
        screen_.set_bold_is_bright(true);
    }

    ~PipeSession() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            int ws = 0;
            ::waitpid(pid_, &ws, 0);
        }
        close_input();
        close_output();
        if (socket_) ::close(to_);
    }

    void send(std::string_view bytes) {
        while (!bytes.empty() && !input_closed_) {
            const ssize_t n = ::write(to_, bytes.data(), bytes.size());
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    void close_input() {
        if (input_closed_) return;
        input_closed_ = true;
        if (socket_) {
            ::shutdown(to_, SHUT_WR);
        } else {
            ::close(to_);
        }
    }
    // The reader goes away: the program's writes fail from now on.
    void close_output() {
        if (from_ < 0) return;
        if (socket_) {
            ::shutdown(from_, SHUT_RD);
        } else {
            ::close(from_);
        }
        from_ = -1;
    }
    void signal(int signo) {
        if (pid_ > 0 && !status_) ::kill(pid_, signo);
    }

    bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() >= deadline) return false;
            if (!pump(50ms)) std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    bool wait_for_text_at(int x, int y, std::string_view text) {
        return wait_until([&] { return screen_.text(x, y, int(text.size())) == text; }, WAIT);
    }
    std::optional<int> wait_exit(std::chrono::milliseconds timeout) {
        if (!wait_until([&] { return exited(); }, timeout)) return std::nullopt;
        while (pump(20ms)) {
        }
        return status_;
    }
    void settle(std::chrono::milliseconds period) {
        const auto deadline = Clock::now() + period;
        while (Clock::now() < deadline)
            if (!pump(10ms)) std::this_thread::sleep_for(10ms);
    }

    const e2e::VtermScreen& screen() const { return screen_; }
    const std::string& output() const { return output_; }

  private:
    bool exited() {
        if (status_) return true;
        int ws = 0;
        if (::waitpid(pid_, &ws, WNOHANG) == pid_) status_ = status_of(ws);
        return status_.has_value();
    }
    // Reads what is there; false when nothing came.
    bool pump(std::chrono::milliseconds wait) {
        if (from_ < 0) return false;
        struct pollfd p {
            from_, POLLIN, 0
        };
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
        char buf[8192];
        const ssize_t n = ::read(from_, buf, sizeof buf);
        if (n <= 0) return false;
        output_.append(buf, static_cast<std::size_t>(n));
        screen_.write(
            e2e::cp437_stream_as_utf8(std::string_view(buf, static_cast<std::size_t>(n))));
        return true;
    }

    bool socket_;
    bool input_closed_ = false;
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
    std::optional<int> status_;
    e2e::VtermScreen screen_{80, 25};
    std::string output_;
};

// Every parameter of every SGR sequence (ESC [ digits and semicolons m) in
// the output.
std::vector<int> sgr_codes(const std::string& out) {
    std::vector<int> codes;
    for (std::size_t at = out.find("\x1b["); at != std::string::npos;
         at = out.find("\x1b[", at + 1)) {
        const std::size_t begin = at + 2;
        const std::size_t end = out.find_first_not_of("0123456789;", begin);
        if (end == std::string::npos || out[end] != 'm') continue;
        std::stringstream params(out.substr(begin, end - begin));
        for (std::string p; std::getline(params, p, ';');)
            if (!p.empty()) codes.push_back(std::stoi(p));
    }
    return codes;
}

class Door : public testing::TestWithParam<Transport> {
  protected:
    void SetUp() override {
        app = std::make_unique<PipeSession>(FLINTAPP_BIN, std::vector<std::string>{"--cp437"},
                                            GetParam());
    }
    std::unique_ptr<PipeSession> app;
};

TEST_P(Door, DrawsInCp437AnswersKeysAndLeavesWithStatusZero) {
    ASSERT_TRUE(app->wait_for_text_at(38, 11, "FLiNT")) << app->screen().dump();
    // the logo and the menu, drawn in CP437 bytes
    ASSERT_TRUE(app->wait_for_text_at(35, 18, "Exit to DOS")) << app->screen().dump();
    EXPECT_EQ(app->screen().cell(16, 1).ch, U'\u2584') << app->screen().dump();  // roof, 0xDC
    EXPECT_NE(app->output().find('\xDB'), std::string::npos);
    EXPECT_EQ(app->output().find(console::cp437_to_utf8(0xDB)), std::string::npos);
    const std::vector<int> codes = sgr_codes(app->output());
    EXPECT_NE(std::find(codes.begin(), codes.end(), 1), codes.end());  // bright is bold here
    for (int code : codes) EXPECT_FALSE(code >= 90 && code <= 107) << "SGR " << code;
    // the first entry highlighted in yellow: brown in bold
    ASSERT_TRUE(app->wait_until([&] { return app->screen().cell(29, 15).fg == 11; }, WAIT));

    app->send("\x1b[B");  // Down: the highlight moves
    ASSERT_TRUE(app->wait_until(
        [&] { return app->screen().cell(30, 16).fg == 11 && app->screen().cell(29, 15).fg == 15; },
        WAIT))
        << app->screen().dump();

    app->send("\x1b");
    ASSERT_TRUE(app->wait_for_text_at(25, 8, FAREWELL)) << app->screen().dump();
    EXPECT_EQ(app->wait_exit(WAIT), 0);
    EXPECT_EQ(app->screen().cursor(), (e2e::Position{1, 24}));
}

TEST_P(Door, ClosedInputDuringTheTitleEndsWithStatusOne) {
    ASSERT_TRUE(app->wait_for_text_at(38, 11, "FLiNT")) << app->screen().dump();
    app->close_input();
    EXPECT_EQ(app->wait_exit(5s), 1);  // the title alone would take seconds more
}

// A caller that hangs up closes both directions; writes into the closed
// output are dropped, and the end of input ends the program.
TEST_P(Door, ReaderGoneThenInputClosedEndsWithStatusOne) {
    ASSERT_TRUE(app->wait_for_text_at(38, 11, "FLiNT")) << app->screen().dump();
    app->close_output();
    app->settle(400ms);  // the title keeps drawing into the closed pipe
    app->close_input();
    EXPECT_EQ(app->wait_exit(5s), 1);
}

TEST_P(Door, TerminateDuringTheTitle) {
    ASSERT_TRUE(app->wait_for_text_at(38, 11, "FLiNT")) << app->screen().dump();
    app->signal(SIGTERM);
    EXPECT_EQ(app->wait_exit(5s), 128 + SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Transports, Door, testing::Values(Transport::pipes, Transport::socket),
                         [](const auto& info) {
                             return std::string(info.param == Transport::pipes ? "pipes"
                                                                               : "socket");
                         });

// --help and --version print and leave, in a terminal or not, without a
// single escape sequence and with the terminal's modes as they were.
struct InfoCase {
    const char* name;
    const char* program;
    const char* arg;
    std::vector<const char*> wants;  // lines the output must hold
    const char* exact = nullptr;     // the whole output, when it is fixed
};

void PrintTo(const InfoCase& c, std::ostream* os) {
    *os << c.name;
}

class Info : public testing::TestWithParam<InfoCase> {};

TEST_P(Info, PrintsAndLeavesTheTerminalAlone) {
    e2e::PtyOptions o;
    o.program = GetParam().program;
    o.args = {GetParam().arg};
    o.cwd = E2E_WORK_DIR;
    e2e::PtySession app(o);
    ASSERT_EQ(app.wait_exit(10s), 0);
    for (const char* want : GetParam().wants)
        EXPECT_NE(app.output().find(want), std::string::npos) << want << "\n" << app.output();
    EXPECT_EQ(app.output().find('\x1b'), std::string::npos) << app.output();
    EXPECT_TRUE(app.terminal_is_sane());
}

TEST_P(Info, GoesToStandardOutputOverAPipe) {
    PipeSession app(GetParam().program, {GetParam().arg});
    ASSERT_EQ(app.wait_exit(10s), 0);
    for (const char* want : GetParam().wants)
        EXPECT_NE(app.output().find(want), std::string::npos) << want << "\n" << app.output();
    EXPECT_TRUE(app.output().ends_with("\n"));
    if (GetParam().exact) {
        EXPECT_EQ(app.output(), GetParam().exact);
    }
}

std::vector<InfoCase> info_cases() {
    std::vector<InfoCase> cases = {
        {"flintapp_help",
         FLINTAPP_BIN,
         "--help",
         {"Usage: flintapp", "--colors=16", "--colors=truecolor", "--cp437", "--version", "Esc"}},
        {"flintapp_version", FLINTAPP_BIN, "--version", {"flintapp 1.0"}, "flintapp 1.0\n"},
    };
#ifdef STROLLER2_BIN
    cases.push_back({"stroller2_help", STROLLER2_BIN, "--help", {"Usage: stroller2", "--version"}});
    cases.push_back(
        {"stroller2_version", STROLLER2_BIN, "--version", {"stroller2 1.0"}, "stroller2 1.0\n"});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, Info, testing::ValuesIn(info_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- --help against the man page and the README ----------------------------

std::string read_text(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The long options a text names ("--dir", "--colors=16"), and the window
// keys ("Ctrl+F5", "Alt+Enter"); roff's "\-" reads as "-".
std::set<std::string> named(std::string text, const std::regex& pattern) {
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
    std::set<std::string> found;
    for (auto i = std::sregex_iterator(text.begin(), text.end(), pattern);
         i != std::sregex_iterator(); ++i)
        found.insert(i->str());
    return found;
}

const std::regex kOption("--[a-z][a-z0-9]*(=[a-z0-9]+)?");
const std::regex kWindowKey("(Alt|Ctrl)\\+(Enter|F[0-9]+)");

struct ManCase {
    const char* name;
    const char* program;
    const char* man_page;
};

class HelpAndMan : public testing::TestWithParam<ManCase> {};

TEST_P(HelpAndMan, NameTheSameOptionsAndKeys) {
    PipeSession app(GetParam().program, {"--help"});
    ASSERT_EQ(app.wait_exit(10s), 0);
    const std::string man = read_text(GetParam().man_page);
    ASSERT_FALSE(man.empty()) << GetParam().man_page;
    // "--option" stands for any option in the text on unknown ones.
    std::set<std::string> in_man = named(man, kOption);
    in_man.erase("--option");
    std::set<std::string> in_help = named(app.output(), kOption);
    in_help.erase("--option");
    EXPECT_EQ(in_help, in_man) << app.output();
    EXPECT_EQ(named(app.output(), kWindowKey), named(man, kWindowKey)) << app.output();
    // The README names every one of them too.
    const std::string readme = read_text(FLINT_README);
    for (const std::string& o : in_help)
        EXPECT_NE(readme.find(o), std::string::npos) << o << " is not in the README";
}

std::vector<ManCase> man_cases() {
    std::vector<ManCase> cases = {{"flintapp", FLINTAPP_BIN, FLINTAPP_MAN}};
#ifdef STROLLER2_BIN
    cases.push_back({"stroller2", STROLLER2_BIN, STROLLER2_MAN});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, HelpAndMan, testing::ValuesIn(man_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An unknown long option is refused, as GNU programs do; other arguments
// are ignored, as in DOS (--help answers, then).
struct RefusedCase {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    const char* message;  // on standard error; null: accepted
};

class UnknownOption : public testing::TestWithParam<RefusedCase> {};

TEST_P(UnknownOption, GetsUnknownOptionAndStatusTwo) {
    // In a terminal, where standard error shows too.
    e2e::PtyOptions o;
    o.program = GetParam().program;
    o.args = GetParam().args;
    o.cwd = E2E_WORK_DIR;
    e2e::PtySession app(o);
    const std::optional<int> status = app.wait_exit(10s);
    EXPECT_TRUE(app.terminal_is_sane());
    if (GetParam().message) {
        EXPECT_EQ(status, 2);
        EXPECT_NE(app.output().find(GetParam().message), std::string::npos) << app.output();
    } else {
        EXPECT_EQ(status, 0);
        EXPECT_NE(app.output().find("Usage:"), std::string::npos) << app.output();
    }
}

std::vector<RefusedCase> refused_cases() {
    std::vector<RefusedCase> cases = {
        {"flintapp_unknown", FLINTAPP_BIN, {"--frobnicate"}, "unknown option --frobnicate"},
        {"flintapp_unknown_beside_help",
         FLINTAPP_BIN,
         {"--help", "--doors"},
         "unknown option --doors"},
        {"flintapp_others_ignored", FLINTAPP_BIN, {"x", "-q", "/y", "--help"}, nullptr},
    };
#ifdef STROLLER2_BIN
    cases.push_back({"stroller2_unknown", STROLLER2_BIN, {"--fast"}, "unknown option --fast"});
    cases.push_back(
        {"stroller2_terminal_option", STROLLER2_BIN, {"--cp437"}, "unknown option --cp437"});
    cases.push_back({"stroller2_others_ignored", STROLLER2_BIN, {"1", "-x", "--help"}, nullptr});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, UnknownOption, testing::ValuesIn(refused_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Colours follow an option that forces them, else COLORTERM, else what the
// terminal answers at start, else TERM.
enum class Sent { ansi16, palette256, rgb };

// What the terminal says when asked: the replies ahead of its device
// attributes, and those attributes; or nothing at all.
struct Says {
    std::string replies;
    std::string device_attributes{e2e::VT_DEVICE_ATTRIBUTES};
    bool silent = false;
};

struct ColourCase {
    const char* name;
    std::vector<std::string> env;
    std::vector<std::string> args;
    Says says;
    Sent sent;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

class Colours : public testing::TestWithParam<ColourCase> {};

// The roof's white on light grey and the highlighted entry's yellow: each
// reads back as the VGA's own value, the 256-colour palette's entry nearest
// it, or the 16 colours' entry. Answers the terminal gave never become keys:
// the menu keeps its first entry and Esc is still needed to leave.
TEST_P(Colours, MenuShowsThem) {
    e2e::PtyOptions o;
    o.program = FLINTAPP_BIN;
    o.env = GetParam().env;
    o.args = GetParam().args;
    o.answers = GetParam().says.replies;
    o.device_attributes = GetParam().says.device_attributes;
    o.silent = GetParam().says.silent;
    o.cwd = E2E_WORK_DIR;
    e2e::PtySession app(o);
    const Sent sent = GetParam().sent;
    auto is = [sent](int got, uint32_t got_rgb, int palette, int entry256, uint32_t vga) {
        switch (sent) {
            case Sent::rgb:
                return got == e2e::RGB_COLOUR && got_rgb == vga;
            case Sent::palette256:
                return got == entry256;
            case Sent::ansi16:
                break;
        }
        return got == palette;
    };
    ASSERT_TRUE(app.wait_for_text_at(29, 15, "Apply as a FLiNT Artist", WAIT))
        << app.screen().dump();
    EXPECT_TRUE(app.wait_until(
        [&] {
            const e2e::CellView c = app.screen().cell(29, 15);
            return is(c.fg, c.fg_rgb, 11, 227, 0xFFFF55);
        },
        WAIT))
        << app.screen().cell(29, 15).fg << "\n"
        << app.screen().dump();
    const e2e::CellView roof = app.screen().cell(1, 1);
    EXPECT_TRUE(is(roof.bg, roof.bg_rgb, 7, 248, 0xAAAAAA)) << roof.bg << " " << roof.bg_rgb;
    const e2e::CellView entry = app.screen().cell(35, 18);  // "Exit to DOS"
    EXPECT_TRUE(is(entry.fg, entry.fg_rgb, 15, 231, 0xFFFFFF)) << entry.fg << " " << entry.fg_rgb;
    EXPECT_TRUE(is(entry.bg, entry.bg_rgb, 0, 16, 0x000000)) << entry.bg << " " << entry.bg_rgb;
    EXPECT_TRUE(app.running()) << "answers taken as keys\n" << app.screen().dump();
    app.send(e2e::keys::ESC);
    EXPECT_EQ(app.wait_exit(WAIT), 0);
}

constexpr char DA1[] = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
// Debian's xterm: the direct colour read back, XTGETTCAP turned off.
const Says kXtermAnswers{"\x1bP1$r0;38:2::1:2:3m\x1b\\", DA1};
// A terminal that maps direct colour to its palette and says it has 256.
const Says kPaletteAnswers{
    "\x1bP1$r0;38:5:16m\x1b\\\x1bP0+r\x1b\\\x1bP0+r\x1b\\"
    "\x1bP1+r636f6c6f7273=323536\x1b\\",
    DA1};
// tmux and screen: DA1 alone.
const Says kDa1Only{"", "\x1b[?1;2c"};
// A terminal that answers nothing, DA1 included.
const Says kSilent{"", "", true};

INSTANTIATE_TEST_SUITE_P(
    Terminals, Colours,
    testing::Values(
        ColourCase{"plain_never_answers", {}, {}, kSilent, Sent::ansi16},
        ColourCase{
            "term_256_never_answers", {"TERM=xterm-256color"}, {}, kSilent, Sent::palette256},
        ColourCase{"colorterm_truecolor", {"COLORTERM=truecolor"}, {}, {}, Sent::rgb},
        ColourCase{"colorterm_24bit", {"COLORTERM=24bit"}, {}, {}, Sent::rgb},
        ColourCase{"answers_direct_colour", {}, {}, kXtermAnswers, Sent::rgb},
        ColourCase{"answers_tc", {}, {}, {"\x1bP1+r5463\x1b\\", "\x1b[?1;2c"}, Sent::rgb},
        ColourCase{"answers_256", {}, {}, kPaletteAnswers, Sent::palette256},
        ColourCase{"answers_da1_only", {}, {}, kDa1Only, Sent::ansi16},
        ColourCase{
            "answers_da1_only_term_256", {"TERM=screen-256color"}, {}, kDa1Only, Sent::palette256},
        ColourCase{
            "forced_16", {"COLORTERM=truecolor"}, {"--colors=16"}, kXtermAnswers, Sent::ansi16},
        ColourCase{"forced_256",
                   {"COLORTERM=truecolor"},
                   {"--colors=256"},
                   kXtermAnswers,
                   Sent::palette256},
        ColourCase{"forced_truecolor", {}, {"--colors=truecolor"}, {}, Sent::rgb}),
    [](const auto& info) { return std::string(info.param.name); });

// GNU screen answers DA1 alone and calls itself "screen", eight colours,
// but draws the 256-colour codes wherever it runs; a TERM of "screen"
// inside tmux (tmux's default) keeps to its eight.
INSTANTIATE_TEST_SUITE_P(
    Multiplexers, Colours,
    testing::Values(
        ColourCase{
            "gnu_screen", {"TERM=screen", "STY=4242.pts-0.host"}, {}, kDa1Only, Sent::palette256},
        // A COLORTERM inherited from the terminal around screen does not
        // hold inside it.
        ColourCase{"gnu_screen_inherited_colorterm",
                   {"TERM=screen", "STY=4242.pts-0.host", "COLORTERM=truecolor"},
                   {},
                   kDa1Only,
                   Sent::palette256},
        // tmux with its default TERM of "screen" keeps to the eight.
        ColourCase{"tmux_term_screen",
                   {"TERM=screen", "TMUX=/tmp/tmux-0/default,1,0"},
                   {},
                   kDa1Only,
                   Sent::ansi16}),
    [](const auto& info) { return std::string(info.param.name); });

// The Linux console reads ESC P as the start of a palette change: it is
// sent no control string, only the request for its attributes.
TEST(ColourQuestions, TheLinuxConsoleIsAskedNoControlString) {
    e2e::PtyOptions o;
    o.program = FLINTAPP_BIN;
    o.env = {"TERM=linux"};
    o.device_attributes = "\x1b[?6c";  // the Linux console's own
    o.cwd = E2E_WORK_DIR;
    e2e::PtySession app(o);
    ASSERT_TRUE(app.wait_for_text("FLiNT", WAIT)) << app.screen().dump();
    EXPECT_EQ(app.output().find("\x1bP"), std::string::npos);
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait_exit(WAIT), 128 + SIGTERM);
}

// The questions are asked only when the colours are left to the terminal.
TEST(ColourQuestions, AskedOnlyWhenTheColoursAreOpen) {
    for (const char* forced : {"--colors=16", "--colors=256", "--colors=truecolor", "--cp437"}) {
        e2e::PtyOptions o;
        o.program = FLINTAPP_BIN;
        o.args = {forced};
        o.cwd = E2E_WORK_DIR;
        e2e::PtySession app(o);
        ASSERT_TRUE(app.wait_for_text("FLiNT", WAIT)) << forced << "\n" << app.screen().dump();
        EXPECT_EQ(app.output().find("\x1b[c"), std::string::npos) << forced;
        app.signal(SIGTERM);
        EXPECT_EQ(app.wait_exit(WAIT), 128 + SIGTERM);
    }
    e2e::PtyOptions o;
    o.program = FLINTAPP_BIN;
    o.cwd = E2E_WORK_DIR;
    e2e::PtySession app(o);
    ASSERT_TRUE(app.wait_for_text("FLiNT", WAIT)) << app.screen().dump();
    EXPECT_NE(app.output().find("\x1b[c"), std::string::npos);
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait_exit(WAIT), 128 + SIGTERM);
}

}  // namespace

namespace {

constexpr char FLINTAPP_NEEDS[] =
    "FLiNTAPP needs a terminal that can address the cursor; TERM=dumb cannot.\r\n";

struct DumbCase {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    std::vector<std::string> env;  // beside TERM=dumb
    // Refused: one line and this status; otherwise the title is drawn.
    std::optional<int> status;
    const char* line;
    bool local_log;  // a --local session with --log, whose line is read
};

void PrintTo(const DumbCase& c, std::ostream* os) {
    *os << c.name;
}

class DumbTerminal : public testing::TestWithParam<DumbCase> {};

// A terminal that cannot move its cursor gets one line saying what is
// needed, once: FLiNTAPP takes it as a refusal (status 2, the log's ending
// `error` with the reason), STROLLER2 ends with status 1. --cp437, or a
// --local session in a locale that is not UTF-8, names a BBS terminal,
// which is drawn for whatever TERM says.
TEST_P(DumbTerminal, GetsOneLineUnlessTheOptionsNameTheTerminal) {
    const DumbCase& c = GetParam();
    support::TempDir dir("dumb");
    const std::string log = (dir.path() / "sessions.log").string();
    e2e::PtyOptions o;
    o.program = c.program;
    o.args = c.args;
    if (c.local_log) {
        o.args.insert(o.args.end(), {"--local", "--dir", dir.path().string(), "--log", log});
    }
    o.env = c.env;
    o.env.push_back("TERM=dumb");
    o.cwd = dir.path().string();
    e2e::PtySession app(o);
    if (c.status) {
        ASSERT_EQ(app.wait_exit(10s), *c.status) << app.screen().dump();
        EXPECT_EQ(app.output(), c.line);
        EXPECT_TRUE(app.terminal_is_sane());
    } else {
        EXPECT_TRUE(app.wait_for_text("Application Generator", WAIT)) << app.screen().dump();
        EXPECT_EQ(app.output().find("needs a terminal"), std::string::npos) << app.output();
        EXPECT_TRUE(app.running());
    }
    if (c.local_log && c.status) {
        std::ifstream in(log);
        std::string line;
        ASSERT_TRUE(std::getline(in, line)) << "no line in the log";
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
        ASSERT_EQ(fields.size(), 7u) << line;
        EXPECT_EQ(fields[1], "local");
        EXPECT_EQ(fields[5], "error");
        EXPECT_EQ(fields[6], "TERM=dumb cannot address the cursor");
        EXPECT_FALSE(std::getline(in, line)) << "a second line: " << line;
    }
}

std::vector<DumbCase> dumb_cases() {
    std::vector<DumbCase> cases = {
        {"plain", FLINTAPP_BIN, {}, {}, 2, FLINTAPP_NEEDS, false},
        {"cp437", FLINTAPP_BIN, {"--cp437"}, {}, std::nullopt, nullptr, false},
        {"local_with_log", FLINTAPP_BIN, {}, {"LC_ALL=C.UTF-8"}, 2, FLINTAPP_NEEDS, true},
        {"local_in_cp437", FLINTAPP_BIN, {}, {"LC_ALL=C"}, std::nullopt, nullptr, true},
    };
#ifdef STROLLER2_BIN
    cases.push_back(
        {"stroller2",
         STROLLER2_BIN,
         {},
         {},
         1,
         "stroller2 needs a terminal that can address the cursor; TERM=dumb cannot.\r\n",
         false});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Options, DumbTerminal, testing::ValuesIn(dumb_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
