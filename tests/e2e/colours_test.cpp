// The colours FLiNTAPP picks in real terminals, without COLORTERM: Debian's
// xterm with its default settings on a private Xvfb, read back from a
// screenshot, and tmux, read back through capture-pane. Tools that are not
// installed make their tests skip.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "window_image.h"
#include "x_server.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto WAIT = 30s;

// Polls `done` until it holds or the bound passes.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
}

// A program started with exactly the environment given, killed at the end.
class Child {
  public:
    Child(std::vector<std::string> argv, std::vector<std::string> env) {
        std::vector<char*> a, e;
        for (std::string& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        for (std::string& s : env) e.push_back(s.data());
        e.push_back(nullptr);
        if (::posix_spawnp(&pid_, a[0], nullptr, nullptr, a.data(), e.data()) != 0) pid_ = -1;
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool started() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

struct Count {
    int near_light = 0;   // within 3 of 0xAAAAAA in every channel
    int near_dark = 0;    // within 3 of 0x555555
    int xterm_light = 0;  // xterm's own colour 7, gray90 (0xE5E5E5)
    int xterm_dark = 0;   // xterm's own colour 8, gray50 (0x7F7F7F)
    std::map<uint32_t, int> colours;
};

bool near(e2e::Rgb p, int v) {
    return std::abs(p.r - v) <= 3 && std::abs(p.g - v) <= 3 && std::abs(p.b - v) <= 3;
}

Count count(const e2e::Image& img) {
    Count c;
    for (const e2e::Rgb& p : img.pixels) {
        c.near_light += near(p, 0xAA);
        c.near_dark += near(p, 0x55);
        c.xterm_light += p == e2e::Rgb{0xE5, 0xE5, 0xE5};
        c.xterm_dark += p == e2e::Rgb{0x7F, 0x7F, 0x7F};
        ++c.colours[uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b];
    }
    return c;
}

std::string describe(const Count& c) {
    std::ostringstream os;
    os << "near AA " << c.near_light << ", near 55 " << c.near_dark << ", E5 " << c.xterm_light
       << ", 7F " << c.xterm_dark << "; colours:";
    for (const auto& [rgb, n] : c.colours) os << ' ' << std::hex << rgb << std::dec << 'x' << n;
    return os.str();
}

std::vector<std::string> plain_environment(std::vector<std::string> extra) {
    // No COLORTERM: the terminal has to be asked.
    std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "LC_ALL=C.UTF-8"};
    if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

struct XtermCase {
    const char* name;
    std::vector<std::string> args;
    bool vga_greys;  // else xterm's own palette
};

void PrintTo(const XtermCase& c, std::ostream* os) {
    *os << c.name;
}

class Xterm : public testing::TestWithParam<XtermCase> {};

// The logo's roof and floor on the menu: light grey cells and dark grey
// glyphs, shown as the VGA's greys or, forced to the 16, as xterm's.
TEST_P(Xterm, ShowsTheGreys) {
    if (!e2e::on_path("xterm") || !e2e::on_path("xwd")) GTEST_SKIP() << "xterm or xwd missing";
    e2e::Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    std::vector<std::string> argv = {"xterm", "-geometry", "80x25+0+0", "-e", FLINTAPP_BIN};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    Child xterm(argv, plain_environment({"DISPLAY=" + x.display()}));
    ASSERT_TRUE(xterm.started());
    const bool vga = GetParam().vga_greys;
    Count last;
    const bool shown = wait_for(
        [&] {
            const auto dump = e2e::run("xwd -root -silent -display " + x.display());
            if (!dump) return false;
            const auto img = e2e::parse_xwd(*dump);
            if (!img) return false;
            last = count(*img);
            // The menu is up once both greys of the mode are there in strength.
            return vga ? last.near_light > 500 && last.near_dark > 50
                       : last.xterm_light > 500 && last.xterm_dark > 50;
        },
        WAIT);
    ASSERT_TRUE(shown) << "the greys never appeared: " << describe(last);
    if (vga) {
        EXPECT_EQ(last.xterm_light, 0) << describe(last);
        EXPECT_EQ(last.xterm_dark, 0) << describe(last);
    } else {
        EXPECT_EQ(last.near_light, 0) << describe(last);
        EXPECT_EQ(last.near_dark, 0) << describe(last);
    }
}

INSTANTIATE_TEST_SUITE_P(DefaultSettings, Xterm,
                         testing::Values(XtermCase{"asked", {}, true},
                                         XtermCase{"forced_256", {"--colors=256"}, true},
                                         XtermCase{"forced_16", {"--colors=16"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TmuxCase {
    const char* name;
    const char* default_terminal;  // the TERM tmux gives its panes
    const char* want;              // the SGR tmux reproduces for the highlight's yellow
};

void PrintTo(const TmuxCase& c, std::ostream* os) {
    *os << c.name;
}

class Tmux : public testing::TestWithParam<TmuxCase> {};

// tmux answers DA1 and nothing else: the TERM it gives picks the mode. Its
// answer is never taken as a key: the menu stays on its first entry.
TEST_P(Tmux, TermPicksTheMode) {
    if (!e2e::on_path("tmux")) GTEST_SKIP() << "tmux missing";
    const std::string socket =
        "flint-colours-" + std::to_string(::getpid()) + "-" + GetParam().name;
    const std::string tmux = "env -u COLORTERM -u TMUX tmux -L " + socket + " -f /dev/null ";
    ASSERT_TRUE(e2e::run(tmux + "new-session -d -x 80 -y 25 -e LC_ALL=C.UTF-8 " +
                         "\\; set-option -g default-terminal " + GetParam().default_terminal +
                         " \\; new-window 'env -u COLORTERM " + FLINTAPP_BIN + "'"));
    // The sequences just before the highlighted entry's text, once it is
    // yellow in one of the three spellings.
    std::string pane, sgr;
    const bool yellow = wait_for(
        [&] {
            const auto got = e2e::run(tmux + "capture-pane -e -p -t :1");
            if (got) pane = *got;
            const std::size_t artist = pane.find("Apply as a FLiNT Artist");
            if (artist == std::string::npos) return false;
            const std::size_t line = pane.rfind('\n', artist);
            const std::string before =
                pane.substr(line == std::string::npos ? 0 : line + 1,
                            artist - (line == std::string::npos ? 0 : line + 1));
            const std::size_t text = before.find_last_not_of("\x1b[0123456789;m");
            sgr = before.substr(text == std::string::npos ? 0 : text + 1);
            for (const char* spelling : {"[93m", ";93m", "38;5;227", "38;2;255;255;85"})
                if (sgr.find(spelling) != std::string::npos) return true;
            return false;
        },
        WAIT);
    e2e::run(tmux + "kill-server");
    ASSERT_TRUE(yellow) << sgr << "\n" << pane;
    EXPECT_NE(sgr.find(GetParam().want), std::string::npos) << sgr;
}

INSTANTIATE_TEST_SUITE_P(Panes, Tmux,
                         testing::Values(TmuxCase{"screen", "screen", "93"},
                                         TmuxCase{"tmux_256color", "tmux-256color", "38;5;227"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
