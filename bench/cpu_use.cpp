// CPU time the real stroller2 takes while the figure walks, at each of its
// three speeds: the dialogue answered in a pseudo-terminal, the window on a
// private Xvfb, Right held down with xdotool, and the demo's user + system
// time read from /proc over a stretch of walking. The X server's own time
// over the same stretch is shown beside it.
//
//   bench_cpu [--res=DIR] [--seconds=N] [--rows=FILE]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pty_session.h"
#include "table.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::optional<std::string> run(const std::string& command) {
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    if (::pclose(p) != 0) return std::nullopt;
    return out;
}

// A private X server on a display number it picks itself.
class Xvfb {
  public:
    Xvfb() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// User + system time of a process (all its threads) so far, in seconds.
std::optional<double> cpu_seconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(f, line)) return std::nullopt;
    // The command name may hold spaces; the fields start after its ")".
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // state is field 3; utime and stime are fields 14 and 15
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct Speed {
    const char* key;
    const char* name;
    int pause_ms;
};

struct Measured {
    std::string failure;  // empty when measured
    double demo_percent = 0;
    double xserver_percent = 0;
    bool walked = false;
};

Measured measure(const Xvfb& x, const fs::path& res, const Speed& speed, double seconds) {
    Measured m;
    const std::string display = "DISPLAY=" + x.display();
    e2e::PtyOptions o;
    o.program = STROLLER2_BIN;
    o.env = {display};
    o.cwd = res.string();
    e2e::PtySession app(o);
    if (!app.wait_for_text("Type number for input device:", 10s)) return {"no dialogue"};
    app.send("1");
    if (!app.wait_for_text("Type in the speed you wish to use:", 5s)) return {"no speed menu"};
    app.send(speed.key);
    if (!app.wait_for_text("Here are the movement keys :", 5s)) return {"no key help"};
    app.send(" ");

    const auto found = run(display + " timeout 20 xdotool search --sync --name STROLLER2");
    if (!found) return {"no window"};
    const std::string window = found->substr(0, found->find('\n'));
    const auto xdotool = [&](const std::string& args) {
        return run(display + " xdotool " + args + " >/dev/null 2>&1").has_value();
    };
    const auto snapshot = [&] {
        return run(display + " xwd -id " + window + " -silent 2>/dev/null | md5sum");
    };
    xdotool("windowfocus --sync " + window);
    if (!xdotool("keydown Right")) return {"xdotool cannot press Right"};
    app.settle(1000ms);  // walking, past the start

    const auto before = snapshot();
    const auto demo0 = cpu_seconds(app.pid());
    const auto x0 = cpu_seconds(x.pid());
    const auto t0 = Clock::now();
    app.settle(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    const auto demo1 = cpu_seconds(app.pid());
    const auto x1 = cpu_seconds(x.pid());
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    const auto after = snapshot();

    xdotool("keyup Right");
    xdotool("key Return");
    const auto status = app.wait_exit(10s);
    if (!demo0 || !demo1 || !x0 || !x1) return {"cannot read /proc"};
    m.demo_percent = 100 * (*demo1 - *demo0) / elapsed;
    m.xserver_percent = 100 * (*x1 - *x0) / elapsed;
    m.walked = before && after && *before != *after;
    if (status != 0) m.failure = "the demo did not end cleanly";
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string rows_file = bench::take_rows_argument(argc, argv);
    fs::path res = BENCH_RES_DIR;
    double seconds = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--res=", 6) == 0) res = argv[i] + 6;
        if (std::strncmp(argv[i], "--seconds=", 10) == 0) seconds = std::atof(argv[i] + 10);
    }

    std::vector<bench::Row> rows;
    const Speed speeds[] = {{"1", "Super", 10}, {"2", "Normal", 50}, {"3", "Turtle", 100}};
    const bool tools = run("command -v Xvfb && command -v xdotool && command -v xwd").has_value();
    std::optional<Xvfb> x;
    if (tools) x.emplace();
    for (const Speed& s : speeds) {
        const std::string what = std::string("CPU while walking, ") + s.name + " speed (" +
                                 std::to_string(s.pause_ms) + " ms pause), " +
                                 bench::fixed(seconds, 0) + " s";
        const bool goal = std::string(s.name) == "Normal";
        if (!x || x->display().empty()) {
            rows.push_back({what, "skipped", "-", "-", "no Xvfb, xdotool or xwd", "-", "-"});
            continue;
        }
        const Measured m = measure(*x, res, s, seconds);
        if (!m.failure.empty() && m.demo_percent == 0) {
            rows.push_back({what, "failed", "-", "-", m.failure, "-", "NO"});
            continue;
        }
        std::string note = "Xvfb " + bench::fixed(m.xserver_percent, 1, "%");
        if (!m.walked) note += "; the window did not change";
        if (!m.failure.empty()) note += "; " + m.failure;
        rows.push_back({what, bench::fixed(m.demo_percent, 2, "% of a core"), "-", "-", note,
                        goal ? "< 2% at Normal" : "-",
                        goal ? bench::yes_no(m.demo_percent < 2.0 && m.walked) : "-"});
    }
    bench::publish(rows, rows_file);
    return 0;
}
