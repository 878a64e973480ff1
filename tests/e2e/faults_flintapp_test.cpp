// The real flintapp in a pseudo-terminal when things go wrong: its input
// closed, the terminal hung up, a signal, a terminal that stops reading, a
// stop and continue from the shell, standard descriptors closed, a terminal
// too small, a flood of keys, and an application file that cannot be
// written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/renderer.h"
#include "job_control.h"
#include "pty_session.h"
#include "support/temp_dir.h"

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using support::read_file;
using support::TempDir;

constexpr auto START = 30s;  // the title and the menu's fade-in take about 9 s
constexpr auto STEP = 15s;
constexpr auto EXIT = 10s;  // "at once": the time taken is printed, not asserted
// A quit signal ends the program in well under a second; only a hang runs
// into this.
constexpr auto QUIT_HANG = 5s;

const std::string kFile = "ab-CoUR.APP";  // the courier form, abbreviation "ab"
// The courier form after its Real Name: the abbreviation, Age, both phone
// numbers, the SysOp key and twelve more lines.
const std::string kRestOfForm = "ab\r\r\ry" + std::string(12, '\r');

// The program in a pseudo-terminal over a fresh working directory; keys go
// to the terminal, or into a pipe that is its standard input.
struct Launch {
    bool input_from_pipe = false;
    std::vector<std::string> wrapper;  // runs the program (and its arguments before it)
    fs::path cwd;                      // empty: a fresh directory of its own
    bool from_shell = false;           // typed at an interactive shell with job control
};

class Flintapp {
  public:
    explicit Flintapp(const Launch& how = {}) {
        work = how.cwd.empty() ? dir.path() : how.cwd;
        e2e::PtyOptions o;
        o.cwd = work.string();
        o.modes = &modes;
        if (how.input_from_pipe) {
            fifo = pipe_dir.path() / "input";
            if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
            // Read and write: opening does not wait for the reader, and the
            // program sees its input end when this end closes.
            writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
            o.program = "/bin/sh";
            o.args = {"-c", "exec \"$0\" < \"$1\"", FLINTAPP_BIN, fifo.string()};
        } else if (!how.wrapper.empty()) {
            o.program = how.wrapper.front();
            o.args.assign(how.wrapper.begin() + 1, how.wrapper.end());
            o.args.push_back(FLINTAPP_BIN);
        } else if (how.from_shell) {
            o = e2e::interactive_shell(o.cwd);
            o.modes = &modes;
        } else {
            o.program = FLINTAPP_BIN;
        }
        app = std::make_unique<e2e::PtySession>(o);
        if (how.from_shell) {
            if (!app->wait_for_text("$ ", STEP)) throw std::runtime_error("no shell prompt");
            type(std::string(FLINTAPP_BIN) + "\r");
            const std::optional<pid_t> pid = e2e::child_of(app->pid(), STEP);
            if (!pid) throw std::runtime_error("the shell started nothing");
            job = std::make_unique<e2e::Job>(*pid);
        }
    }
    ~Flintapp() {
        if (writer >= 0) ::close(writer);
    }

    void type(std::string_view keys) {
        if (writer < 0) {
            app->send(keys);
            return;
        }
        // Written without blocking, and the screen read while the pipe is
        // full: a program waiting for room on its screen reads no keys.
        auto deadline = Clock::now() + e2e::PtySession::SEND_BOUND;
        while (!keys.empty()) {
            const ssize_t n = ::write(writer, keys.data(), keys.size());
            if (n > 0) {
                keys.remove_prefix(static_cast<std::size_t>(n));
                deadline = Clock::now() + e2e::PtySession::SEND_BOUND;
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return;
            } else if (Clock::now() > deadline) {
                throw std::runtime_error("the program read none of its input for " +
                                         std::to_string(e2e::PtySession::SEND_BOUND.count()) +
                                         " ms; its screen:\n" + screen().dump());
            } else {
                app->settle(5ms);
            }
        }
    }
    void close_input() {
        ::close(writer);
        writer = -1;
    }

    const e2e::VtermScreen& screen() const { return app->screen(); }
    bool shows(std::string_view text, std::chrono::milliseconds t = STEP) {
        return app->wait_for_text(text, t);
    }
    bool cursor_at(int x, int y) {
        return app->wait_until([&] { return screen().cursor() == e2e::Position{x, y}; }, STEP);
    }

    // Amid the title: its second line flashing.
    bool at_title() { return app->wait_for_text_at(30, 12, "Application Generator", START); }
    bool at_menu() { return shows("Exit to DOS", START); }
    // The courier form, its first box taking keys.
    bool in_form() {
        if (!at_menu()) return false;
        type("\x1b[B\x1b[B\r");
        if (!shows("in being a FLiNT courier.") || !cursor_at(60, 18)) return false;
        type(" ");
        return shows("FLiNT Courier Application") && cursor_at(13, 4);
    }
    // From a box of the courier form to its closing screen and the key
    // after it.
    bool finish_form(std::string_view keys) {
        type(keys);
        if (!app->wait_for_text_at(35, 25, "Press a Key", STEP)) return false;
        type(" ");
        return true;
    }

    TempDir dir{"flintapp-faults"};
    TempDir pipe_dir{"flintapp-faults"};
    fs::path work;  // the program's working directory
    ::termios modes = e2e::unusual_modes();
    fs::path fifo;
    int writer = -1;
    std::unique_ptr<e2e::PtySession> app;
    std::unique_ptr<e2e::Job> job;  // the program, when a shell started it
};

// ---- input closed, hangup and signals ---------------------------------------

enum class Place { title, menu, form };
enum class End { input_closed, hangup, sigterm, sighup };

struct EndCase {
    const char* name;
    Place place;
    End end;
    int status;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class Ending : public testing::TestWithParam<EndCase> {};

TEST_P(Ending, EndsAtOnceRestoresTheTerminalAndLeavesNoFile) {
    const EndCase& c = GetParam();
    Launch how;
    how.input_from_pipe = c.end == End::input_closed;
    Flintapp f(how);
    switch (c.place) {
        case Place::title:
            ASSERT_TRUE(f.at_title()) << f.screen().dump();
            break;
        case Place::menu:
            ASSERT_TRUE(f.at_menu()) << f.screen().dump();
            break;
        case Place::form:
            ASSERT_TRUE(f.in_form()) << f.screen().dump();
            f.type("Half a hand");
            ASSERT_TRUE(f.app->wait_for_text_at(13, 4, "Half a hand", STEP)) << f.screen().dump();
            break;
    }

    // The program has the terminal in its own mode (unless its input is a
    // pipe), so finding the start's mode afterwards means it was restored.
    if (c.end != End::input_closed) {
        EXPECT_NE(f.app->modes(), e2e::describe_modes(f.modes));
    }

    const auto at = Clock::now();
    switch (c.end) {
        case End::input_closed:
            f.close_input();
            break;
        case End::hangup:
            f.app->hangup();
            break;
        case End::sigterm:
            f.app->signal(SIGTERM);
            break;
        case End::sighup:
            f.app->signal(SIGHUP);
            break;
    }
    const std::optional<int> status = f.app->wait_exit(EXIT);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - at);
    std::printf("%s: ended %lld ms after the fault\n", c.name,
                static_cast<long long>(took.count()));
    RecordProperty("ended_after_ms", std::to_string(took.count()));

    ASSERT_TRUE(status.has_value()) << "still running " << EXIT.count() << " s after the fault";
    EXPECT_EQ(*status, c.status);
    EXPECT_EQ(f.dir.entries(), std::set<std::string>{}) << "a file was left behind";
    if (c.end != End::hangup) {
        EXPECT_EQ(f.app->modes(), e2e::describe_modes(f.modes));
        EXPECT_TRUE(f.screen().cursor_visible());
        // below the screen, where the shell's prompt goes, not amid the
        // last frame's text
        EXPECT_EQ(f.screen().cursor(), (e2e::Position{1, 25})) << f.screen().dump();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Ending,
    testing::Values(EndCase{"input_closed_at_title", Place::title, End::input_closed, 1},
                    EndCase{"input_closed_in_menu", Place::menu, End::input_closed, 1},
                    EndCase{"input_closed_in_form", Place::form, End::input_closed, 1},
                    EndCase{"hangup_in_menu", Place::menu, End::hangup, 1},
                    EndCase{"hangup_in_form", Place::form, End::hangup, 1},
                    EndCase{"sigterm_at_title", Place::title, End::sigterm, 128 + SIGTERM},
                    EndCase{"sigterm_in_menu", Place::menu, End::sigterm, 128 + SIGTERM},
                    EndCase{"sigterm_in_form", Place::form, End::sigterm, 128 + SIGTERM},
                    EndCase{"sighup_at_title", Place::title, End::sighup, 1},
                    EndCase{"sighup_in_menu", Place::menu, End::sighup, 1},
                    EndCase{"sighup_in_form", Place::form, End::sighup, 1}),
    [](const testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

// ---- the screen as a whole ---------------------------------------------------------

struct Snapshot {
    std::vector<e2e::CellView> cells;
    explicit Snapshot(const e2e::VtermScreen& s) {
        for (int y = 1; y <= 25; ++y)
            for (int x = 1; x <= 80; ++x) cells.push_back(s.cell(x, y));
    }
    const e2e::CellView& at(int x, int y) const {
        return cells[static_cast<std::size_t>((y - 1) * 80 + x - 1)];
    }
};

bool same(const e2e::CellView& a, const e2e::CellView& b) {
    return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg;
}

// The first cell that changed where nothing may change, or "".
std::string first_change(const Snapshot& a, const Snapshot& b,
                         const std::function<bool(int, int)>& may_change) {
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x)
            if (!may_change(x, y) && !same(a.at(x, y), b.at(x, y)))
                return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return "";
}

// ---- a terminal that stops reading -------------------------------------------

struct StallCase {
    const char* name;
    int signo;
    int status;
};

void PrintTo(const StallCase& c, std::ostream* os) {
    *os << c.name;
}

class StalledTerminal : public testing::TestWithParam<StallCase> {};

// A stalled link: keys keep coming while nothing the program writes is read.
// The program blocks writing their echo, then stops taking keys; a quit
// signal must still end it, and give the terminal's modes back.
TEST_P(StalledTerminal, QuitSignalEndsTheProgramAllTheSame) {
    const StallCase& c = GetParam();
    Flintapp f;
    ASSERT_TRUE(f.in_form()) << f.screen().dump();
    std::string keys;
    for (int i = 0; i < 256; ++i) keys += "a\x7f";  // echoed, then erased: the box never fills
    const auto give_up = Clock::now() + 60s;
    auto last_taken = Clock::now();
    while (Clock::now() - last_taken < 1s && Clock::now() < give_up) {
        if (f.app->offer(keys) > 0) last_taken = Clock::now();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_LT(Clock::now(), give_up) << "the program kept taking keys for a minute";
    ASSERT_TRUE(f.app->running());

    const auto at = Clock::now();
    f.app->signal(c.signo);
    // Waited for without reading: the terminal stays stalled.
    while (f.app->running() && Clock::now() - at < QUIT_HANG) std::this_thread::sleep_for(5ms);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - at);
    std::printf("%s: ended %lld ms after the signal\n", c.name,
                static_cast<long long>(took.count()));
    RecordProperty("ended_after_ms", std::to_string(took.count()));
    ASSERT_FALSE(f.app->running())
        << "still running " << QUIT_HANG.count() << " s after the signal, blocked on the terminal";
    EXPECT_EQ(f.app->wait_exit(EXIT), c.status);
    EXPECT_EQ(f.app->modes(), e2e::describe_modes(f.modes));
    EXPECT_EQ(f.dir.entries(), std::set<std::string>{}) << "a file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Faults, StalledTerminal,
                         testing::Values(StallCase{"sigterm", SIGTERM, 128 + SIGTERM},
                                         StallCase{"sighup", SIGHUP, 1}),
                         [](const testing::TestParamInfo<StallCase>& i) {
                             return std::string(i.param.name);
                         });

// ---- stopped and continued ---------------------------------------------------------

struct StopCase {
    const char* name;
    Place place;
    int signo;  // SIGTSTP (kill -TSTP), or SIGSTOP, which cannot be caught
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StoppedAndContinued : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedAndContinued, TakesTheTerminalBackWholeAndTheNextKeysWork) {
    const StopCase& c = GetParam();
    Launch how;
    how.from_shell = true;
    Flintapp f(how);
    if (c.place == Place::menu) {
        ASSERT_TRUE(f.at_menu()) << f.screen().dump();
        f.app->settle(4s);  // the menu's fades end
    } else {
        ASSERT_TRUE(f.in_form()) << f.screen().dump();
        f.type("Half");
        ASSERT_TRUE(f.app->wait_for_text_at(13, 4, "Half", STEP)) << f.screen().dump();
        f.app->settle(500ms);
    }
    const Snapshot before(f.screen());
    const e2e::Position cursor = f.screen().cursor();

    f.job->signal(c.signo);
    ASSERT_TRUE(
        f.app->wait_until([&] { return f.job->stopped() && f.screen().shows("Stopped"); }, STEP))
        << f.screen().dump();
    f.type("fg\r");
    // Drawn whole again over the shell's lines, the terminal raw again.
    const auto nothing = [](int, int) { return false; };
    EXPECT_TRUE(f.app->wait_until(
        [&] { return first_change(before, Snapshot(f.screen()), nothing).empty(); }, STEP))
        << first_change(before, Snapshot(f.screen()), nothing) << "\n"
        << f.screen().dump();
    EXPECT_TRUE(f.cursor_at(cursor.x, cursor.y)) << f.screen().dump();
    EXPECT_TRUE(f.app->wait_until([&] { return !f.app->terminal_is_sane(); }, STEP))
        << "the terminal was left in the shell's modes";

    // Each key taken as it comes, none echoed by the terminal.
    if (c.place == Place::menu) {
        f.type("\x1b[B\x1b[B");
        ASSERT_TRUE(f.app->wait_until(
            [&] { return f.screen().cell(28, 17).fg == console::ansi_colour(14); }, STEP))
            << f.screen().dump();
        f.type("\r");
        ASSERT_TRUE(f.shows("in being a FLiNT courier.")) << f.screen().dump();
        f.type(" ");
        ASSERT_TRUE(f.cursor_at(13, 4)) << f.screen().dump();
        f.type("Half");
    }
    f.type("way");
    ASSERT_TRUE(f.app->wait_for_text_at(13, 4, "Halfway", STEP)) << f.screen().dump();
    EXPECT_FALSE(f.screen().shows("^[")) << f.screen().dump();
    ASSERT_TRUE(f.finish_form("\rReal\r" + kRestOfForm)) << f.screen().dump();
    ASSERT_TRUE(f.at_menu()) << f.screen().dump();
    EXPECT_NE(read_file(f.work / kFile).find("\r\nHandle: Halfway\r\n"), std::string::npos);
    f.type("\x1b");
    ASSERT_TRUE(f.app->wait_until([&] { return f.job->gone(); }, START)) << f.screen().dump();
    f.type("echo status=$?\r");
    EXPECT_TRUE(f.shows("status=0")) << f.screen().dump();
}

INSTANTIATE_TEST_SUITE_P(Faults, StoppedAndContinued,
                         testing::Values(StopCase{"tstp_in_menu", Place::menu, SIGTSTP},
                                         StopCase{"stop_in_menu", Place::menu, SIGSTOP},
                                         StopCase{"tstp_in_form", Place::form, SIGTSTP},
                                         StopCase{"stop_in_form", Place::form, SIGSTOP}),
                         [](const testing::TestParamInfo<StopCase>& i) {
                             return std::string(i.param.name);
                         });

// ---- standard descriptors closed -------------------------------------------------

struct ClosedCase {
    const char* name;
    const char* redirection;  // as a shell writes it
    bool visible;             // the screen reaches the terminal
    int status;
};

void PrintTo(const ClosedCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosedDescriptor : public testing::TestWithParam<ClosedCase> {};

// Without standard input there is nothing to read: the end of input at
// once, the terminal untouched. Without standard output or error the program
// runs as ever (Esc typed at once leaves after the title).
TEST_P(ClosedDescriptor, EndsAsWithoutItAndLeavesTheTerminalAsItWas) {
    const ClosedCase& c = GetParam();
    Launch how;
    how.wrapper = {"/bin/sh", "-c", std::string("exec \"$0\" ") + c.redirection};
    Flintapp f(how);
    if (c.status == 0) {
        f.type("\x1b");
        if (c.visible) {
            EXPECT_TRUE(f.shows("Greets N' Stuff", START)) << f.screen().dump();
        }
    }
    const auto at = Clock::now();
    const std::optional<int> status = f.app->wait_exit(c.status == 0 ? START : EXIT);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - at);
    std::printf("%s: ended after %lld ms\n", c.name, static_cast<long long>(took.count()));
    ASSERT_TRUE(status.has_value()) << "still running\n" << f.screen().dump();
    EXPECT_EQ(*status, c.status);
    EXPECT_EQ(f.app->modes(), e2e::describe_modes(f.modes));
    if (!c.visible) {
        EXPECT_EQ(f.screen().dump(), e2e::VtermScreen(80, 25).dump()) << "the screen was drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ClosedDescriptor,
                         testing::Values(ClosedCase{"stdin", "<&-", false, 1},
                                         ClosedCase{"stdin_and_stdout", "<&- >&-", false, 1},
                                         ClosedCase{"stdout", ">&-", false, 0},
                                         ClosedCase{"stderr", "2>&-", true, 0},
                                         ClosedCase{"stdout_and_stderr", ">&- 2>&-", false, 0}),
                         [](const testing::TestParamInfo<ClosedCase>& i) {
                             return std::string(i.param.name);
                         });

// ---- a terminal too small ----------------------------------------------------

TEST(TooSmall, ShowsTheNeedThenTheWholeFormWithTheKeysTypedMeanwhile) {
    Flintapp f;
    ASSERT_TRUE(f.in_form()) << f.screen().dump();
    f.type("abc");
    ASSERT_TRUE(f.app->wait_for_text_at(13, 4, "abc", STEP)) << f.screen().dump();

    f.app->resize(70, 20);
    ASSERT_TRUE(f.shows("FLiNTAPP needs an 80x25 terminal; this one is 70x20."))
        << f.screen().dump();
    EXPECT_FALSE(f.screen().shows("Handle"));
    f.type("def");
    f.app->settle(300ms);
    EXPECT_FALSE(f.screen().shows("Handle")) << "drawn on a terminal too small";

    f.app->resize(80, 25);
    // Drawn whole: the cursor comes last, back in its box.
    ASSERT_TRUE(f.cursor_at(19, 4)) << f.screen().dump();
    EXPECT_EQ(f.screen().text(13, 4, 6), "abcdef");
    EXPECT_TRUE(f.screen().shows("FLiNT Courier Application"));
    EXPECT_TRUE(f.screen().shows("FLiNT Application Generator v1.o"));
    EXPECT_EQ(f.screen().text(4, 24, 3), "3. ");
    EXPECT_FALSE(f.screen().shows("needs an 80x25 terminal"));

    ASSERT_TRUE(f.finish_form("\rReal\r" + kRestOfForm)) << f.screen().dump();
    ASSERT_TRUE(f.at_menu()) << f.screen().dump();
    EXPECT_NE(read_file(f.work / kFile).find("\r\nHandle: abcdef\r\n"), std::string::npos);
    f.type("\x1b");
    EXPECT_EQ(f.app->wait_exit(START), 0);
}

// ---- a flood of keys ----------------------------------------------------------

// What a terminal sends for every kind of key but Enter and a lone Esc:
// text in ASCII and UTF-8, control characters, cursor and function keys of
// several terminal families, Alt with a key, and sequences no key sends.
std::vector<std::string> key_spellings() {
    std::vector<std::string> s;
    for (int c = 0x20; c < 0x7F; ++c) s.emplace_back(1, static_cast<char>(c));
    for (int c = 0; c < 0x20; ++c)
        if (c != '\r' && c != '\n' && c != 0x1B) s.emplace_back(1, static_cast<char>(c));
    for (const char* k : {"\x7f",
                          "é",
                          "ü",
                          "ß",
                          "░",
                          "▓",
                          "€",
                          "日",
                          "\xff",
                          "\xc3(",
                          "\x1b[A",
                          "\x1b[B",
                          "\x1b[C",
                          "\x1b[D",
                          "\x1bOA",
                          "\x1bOD",
                          "\x1b[H",
                          "\x1b[F",
                          "\x1b[1~",
                          "\x1b[2~",
                          "\x1b[3~",
                          "\x1b[5~",
                          "\x1b[6~",
                          "\x1b[11~",
                          "\x1b[24~",
                          "\x1bOP",
                          "\x1b[[A",
                          "\x1b[E",
                          "\x1b[G",
                          "\x1b[Z",
                          "\x1b[1;5C",
                          "\x1b[200~",
                          "\x1b[M !!",
                          "\x1bx",
                          "\x1b"
                          "7",
                          "\x1b[?1049h"})
        s.emplace_back(k);
    return s;
}

// Sends 10,000 keys in slices that end between keys, reading the program's
// output after each so that neither side waits on the other.
// Reads the program's output until it has been quiet for `quiet`; false
// when it was still writing after STEP.
bool settle_until_quiet(Flintapp& f, std::chrono::milliseconds quiet) {
    const auto give_up = Clock::now() + STEP;
    for (;;) {
        const std::size_t before = f.app->output().size();
        f.app->settle(quiet);
        if (f.app->output().size() == before) return true;
        if (Clock::now() > give_up) return false;
    }
}

void flood(Flintapp& f, unsigned seed) {
    const std::vector<std::string> spellings = key_spellings();
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, spellings.size() - 1);
    std::string slice;
    for (int i = 0; i < 10000; ++i) {
        slice += spellings[pick(random)];
        if (slice.size() >= 200) {
            f.type(slice);
            slice.clear();
            ASSERT_TRUE(settle_until_quiet(f, 5ms))
                << "the screen kept changing after a slice of keys\n"
                << f.screen().dump();
        }
    }
    f.type(slice);
    // Quiet for a second: every key has been taken.
    ASSERT_TRUE(settle_until_quiet(f, 1s)) << "the screen kept changing after the flood\n"
                                           << f.screen().dump();
}

// Where the flood may change the screen: a box, or the menu's rows.
struct Region {
    int row, first, last;
};

struct FloodCase {
    const char* name;
    const char* before;  // keys from the form's first box to the flooded one
    Region region;
    const char* after;  // keys that end the flooded box and the next ones
    std::string_view label;
    std::size_t width;
};

void PrintTo(const FloodCase& c, std::ostream* os) {
    *os << c.name;
}

class Flood : public testing::TestWithParam<FloodCase> {};

TEST_P(Flood, StaysInsideItsBoxAndTheFormStillAnswers) {
    const FloodCase& c = GetParam();
    Flintapp f;
    ASSERT_TRUE(f.in_form()) << f.screen().dump();
    f.type(c.before);
    ASSERT_TRUE(f.cursor_at(c.region.first, c.region.row)) << f.screen().dump();
    const Snapshot before(f.screen());

    ASSERT_NO_FATAL_FAILURE(flood(f, 1995));
    ASSERT_TRUE(f.app->running());
    const Snapshot after(f.screen());
    EXPECT_EQ(first_change(before, after,
                           [&](int x, int y) {
                               return y == c.region.row && x >= c.region.first &&
                                      x <= c.region.last;
                           }),
              "")
        << f.screen().dump();

    ASSERT_TRUE(f.finish_form(std::string(c.after) + kRestOfForm)) << f.screen().dump();
    ASSERT_TRUE(f.at_menu()) << f.screen().dump();
    const std::string text = read_file(f.work / kFile);
    std::size_t breaks = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        ++breaks;
    EXPECT_EQ(breaks, 21u) << "the courier file has 22 lines";
    const std::size_t at = text.find(std::string("\r\n") + std::string(c.label));
    ASSERT_NE(at, std::string::npos);
    const std::size_t start = at + 2 + c.label.size();
    EXPECT_LE(text.find("\r\n", start) - start, c.width);

    f.type("\x1b");
    EXPECT_EQ(f.app->wait_exit(START), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Flood,
    testing::Values(FloodCase{"gets_box", "", {4, 13, 75}, "\rReal\r", "Handle: ", 63},
                    FloodCase{"cgets_box", "Hand\r", {5, 16, 75}, "\r", "Real Name: ", 60}),
    [](const testing::TestParamInfo<FloodCase>& i) { return std::string(i.param.name); });

TEST(Flood, MenuKeepsOneHighlightAndStillAnswersEsc) {
    Flintapp f;
    ASSERT_TRUE(f.at_menu()) << f.screen().dump();
    f.app->settle(1s);  // the fade-in ends
    const Snapshot before(f.screen());

    ASSERT_NO_FATAL_FAILURE(flood(f, 1994));
    ASSERT_TRUE(f.app->running());
    const Snapshot after(f.screen());
    EXPECT_EQ(first_change(before, after, [](int, int y) { return y >= 15 && y <= 18; }), "")
        << f.screen().dump();
    const struct {
        std::string_view text;
        int x, y;
    } entries[] = {{"Apply as a FLiNT Artist", 29, 15},
                   {"Apply as a FLiNT SiTE", 30, 16},
                   {"Apply as a FLiNT Courier", 28, 17},
                   {"Exit to DOS", 35, 18}};
    int highlighted = 0;
    for (const auto& e : entries) {
        EXPECT_EQ(f.screen().text(e.x, e.y, static_cast<int>(e.text.size())), e.text);
        if (f.screen().cell(e.x, e.y).fg == console::ansi_colour(14)) ++highlighted;
    }
    EXPECT_EQ(highlighted, 1) << f.screen().dump();
    EXPECT_EQ(f.dir.entries(), std::set<std::string>{});

    f.type("\x1b");
    ASSERT_TRUE(f.shows("Greets N' Stuff")) << f.screen().dump();
    EXPECT_EQ(f.app->wait_exit(START), 0);
}

// A key held down for ten seconds from the title on, as fast as the
// terminal takes it: the program keeps a bounded queue of keys and leaves
// the rest in the terminal, so its memory stays flat, and the keys typed
// after the flood all arrive (the capital P moves the highlight down).
TEST(Flood, HeldKeyFromTheTitleOnKeepsMemoryFlatAndLosesNoKey) {
    Flintapp f;
    ASSERT_TRUE(f.at_title()) << f.screen().dump();
    const std::string held(64 * 1024, 'x');
    std::size_t taken = 0;
    const auto end = Clock::now() + 10s;
    while (Clock::now() < end) {
        const std::size_t n = f.app->offer(held);
        taken += n;
        f.app->settle(n > 0 ? 0ms : 5ms);  // the output is read meanwhile
    }
    std::printf("the terminal took %zu bytes of the held key in 10 s\n", taken);
    RecordProperty("held_key_bytes", std::to_string(taken));
    ASSERT_TRUE(f.at_menu()) << f.screen().dump();
    // Offered, not forced: the terminal may still be full of the held key.
    std::string_view typed = "PP";
    const auto give_up = Clock::now() + STEP;
    while (!typed.empty() && Clock::now() < give_up) {
        typed.remove_prefix(f.app->offer(typed));
        f.app->settle(10ms);
    }
    ASSERT_TRUE(typed.empty()) << "the program stopped taking keys\n" << f.screen().dump();
    ASSERT_TRUE(f.app->wait_until(
        [&] { return f.screen().cell(28, 17).fg == console::ansi_colour(14); }, STEP))
        << "Apply as a FLiNT Courier is not highlighted\n"
        << f.screen().dump();
    f.type("\x1b");
    ASSERT_TRUE(f.shows("Greets N' Stuff")) << f.screen().dump();
    ASSERT_EQ(f.app->wait_exit(START), 0);
    const long rss = f.app->max_rss_kib().value_or(0);
    std::printf("peak resident size: %ld KiB\n", rss);
    RecordProperty("max_rss_kib", std::to_string(rss));
    EXPECT_LT(rss, 32 * 1024) << "the held key was kept in memory";
}

// ---- the application file cannot be written ------------------------------------

void write_earlier(const fs::path& dir) {
    std::ofstream(dir / kFile, std::ios::binary) << "the earlier file\r\n";
}

// A working directory that refuses the form's file in one way.
struct Refusal {
    std::string reason;  // the message's end: what the write met
    std::vector<std::string> wrapper;
    bool size_limit = false;
    bool mounted = false;
    std::string how;  // what the case does, for the log
};

// Read-only. Root writes anywhere, so as root the program runs as nobody.
Refusal read_only(const fs::path& dir) {
    write_earlier(dir);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    if (::geteuid() != 0) return {"Permission denied", {}, false, false, "directory mode 0555"};
    return {"Permission denied",
            {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"},
            false,
            false,
            "directory mode 0555, the program run as nobody"};
}

// A full disk: a 16 KiB file system filled up, where this test may mount
// one (in a mount namespace of its own); otherwise a file size limit of 100
// bytes, which fails the write after its first bytes the same way.
Refusal full(const fs::path& dir) {
    if (::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=16k,mode=0755") == 0) {
        write_earlier(dir);
        std::ofstream filler(dir / "filler", std::ios::binary);
        const std::string page(4096, 'x');
        while (filler.write(page.data(), static_cast<std::streamsize>(page.size()))) filler.flush();
        return {"No space left on device", {}, false, true, "a full 16 KiB tmpfs"};
    }
    write_earlier(dir);
    return {"File too large", {}, true, false, "a file size limit of 100 bytes"};
}

Refusal directory_in_the_way(const fs::path& dir) {
    fs::create_directory(dir / kFile);
    std::ofstream(dir / kFile / "inside", std::ios::binary) << "kept";
    return {"Is a directory", {}, false, false, "a directory of the file's name"};
}

struct RefusalCase {
    const char* name;
    Refusal (*make)(const fs::path&);
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class Unwritable : public testing::TestWithParam<RefusalCase> {};

TEST_P(Unwritable, ShowsWhyKeepsTheEarlierFileAndLeavesNothingPartial) {
    const RefusalCase& c = GetParam();
    TempDir dir("flintapp-faults");
    const Refusal r = c.make(dir.path());
    std::printf("%s: %s\n", c.name, r.how.c_str());
    RecordProperty("how", r.how);
    struct Unmount {
        const Refusal& r;
        const fs::path& dir;
        ~Unmount() {
            if (r.mounted) ::umount2(dir.c_str(), MNT_DETACH);
        }
    } unmount{r, dir.path()};

    // Everything in the directory, with its contents.
    auto contents = [&] {
        std::vector<std::pair<std::string, std::string>> all;
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            all.emplace_back(e.path().string(), e.is_regular_file() ? read_file(e.path()) : "/");
        std::sort(all.begin(), all.end());
        return all;
    };
    const auto before = contents();

    std::unique_ptr<Flintapp> f;
    Launch how;
    how.cwd = dir.path();
    if (r.size_limit) {
        struct rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, SIG_IGN);  // inherited: the write fails instead of killing
        struct rlimit small = old;
        small.rlim_cur = 100;
        ::setrlimit(RLIMIT_FSIZE, &small);
        f = std::make_unique<Flintapp>(how);
        ::setrlimit(RLIMIT_FSIZE, &old);
    } else {
        how.wrapper = r.wrapper;
        f = std::make_unique<Flintapp>(how);
    }

    ASSERT_TRUE(f->in_form()) << f->screen().dump();
    ASSERT_TRUE(f->finish_form("Handle\rReal\r" + kRestOfForm)) << f->screen().dump();
    const std::string message = "Cannot write " + kFile + ": " + r.reason;
    ASSERT_TRUE(f->app->wait_for_text_at(1, 25, message, STEP)) << f->screen().dump();
    EXPECT_EQ(f->screen().cell(1, 25).fg, console::ansi_colour(12));  // light red
    EXPECT_EQ(contents(), before) << "the directory changed";

    f->type(" ");
    ASSERT_TRUE(f->at_menu()) << f->screen().dump();
    f->type("\x1b");
    EXPECT_EQ(f->app->wait_exit(START), 0);
    EXPECT_EQ(contents(), before) << "the directory changed";
}

INSTANTIATE_TEST_SUITE_P(Faults, Unwritable,
                         testing::Values(RefusalCase{"read_only_directory", read_only},
                                         RefusalCase{"full_disk", full},
                                         RefusalCase{"directory_in_the_way", directory_in_the_way}),
                         [](const testing::TestParamInfo<RefusalCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
