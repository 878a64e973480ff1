// CPU time the real stroller2 takes while the figure walks, at each of its
// three speeds: the dialogue answered in a pseudo-terminal, the window on a
// private Xvfb, Right held down with xdotool, and the demo's user + system
// time read from /proc over a stretch of walking. The X server's own time
// over the same stretch is shown beside it.
//
//   bench_cpu [--res=DIR] [--seconds=N] [--demo-env=NAME=VALUE ...] [--rows=FILE]
//
// --demo-env sets a variable for the demo, to compare configurations of the
// libraries it runs on (SDL_RENDER_DRIVER=software, LP_NUM_THREADS=2).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue.h"
#include "proc_cpu.h"
#include "pty_session.h"
#include "table.h"
#include "x_server.h"

namespace {

namespace fs = std::filesystem;
using bench::cpu_seconds;
using e2e::run;
using e2e::Xvfb;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Each thread's time so far, by thread id, with its name.
struct ThreadTime {
    std::string name;
    double seconds;
};
std::map<std::string, ThreadTime> thread_times(pid_t pid) {
    std::map<std::string, ThreadTime> out;
    std::error_code ec;
    for (const auto& task :
         fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (const auto t = cpu_seconds(task.path() / "stat"))
            out[task.path().filename().string()] = {name, *t};
    }
    return out;
}

// Where the time went, busiest thread first, for the log.
void print_threads(const char* speed, const std::map<std::string, ThreadTime>& before,
                   const std::map<std::string, ThreadTime>& after, double elapsed) {
    std::map<std::string, double> by_name;
    for (const auto& [tid, t] : after) {
        const auto b = before.find(tid);
        by_name[t.name] += t.seconds - (b == before.end() ? 0 : b->second.seconds);
    }
    std::vector<std::pair<double, std::string>> sorted;
    for (const auto& [name, s] : by_name) sorted.emplace_back(s, name);
    std::sort(sorted.rbegin(), sorted.rend());
    std::printf("%s speed, CPU by thread name:", speed);
    for (const auto& [s, name] : sorted)
        if (s > 0) std::printf(" %s %.1f%%", name.c_str(), 100 * s / elapsed);
    std::printf("\n");
}

struct Speed {
    const char* key;
    const char* name;
    int pause_ms;
};

struct Measured {
    std::string failure;  // empty when measured
    double demo_percent = 0;
    double main_thread_percent = 0;  // the demo's own thread, without the libraries' helpers
    double xserver_percent = 0;
    bool walked = false;
};

// The demo's window on the X server, driven and looked at by its id.
struct DemoWindow {
    std::string display;  // "DISPLAY=..."
    std::string id;

    bool xdotool(const std::string& args) const {
        return run(display + " xdotool " + args + " >/dev/null 2>&1").has_value();
    }
    // A digest of what the window shows.
    std::optional<std::string> snapshot() const {
        return run(display + " xwd -id " + id + " -silent 2>/dev/null | md5sum");
    }
};

// The CPU time the demo and the X server used over one stretch of walking.
struct Stretch {
    std::optional<double> demo0, demo1, x0, x1;
    double elapsed = 0;
    double main_thread_percent = 0;
};

Stretch walk_for(e2e::PtySession& app, const Xvfb& x, double seconds, const char* speed) {
    Stretch s;
    const auto threads0 = thread_times(app.pid());
    s.demo0 = cpu_seconds(app.pid());
    s.x0 = cpu_seconds(x.pid());
    const auto t0 = Clock::now();
    app.settle(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    s.demo1 = cpu_seconds(app.pid());
    s.x1 = cpu_seconds(x.pid());
    s.elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    const auto threads1 = thread_times(app.pid());
    print_threads(speed, threads0, threads1, s.elapsed);
    const std::string main_tid = std::to_string(app.pid());
    if (threads0.count(main_tid) && threads1.count(main_tid))
        s.main_thread_percent =
            100 * (threads1.at(main_tid).seconds - threads0.at(main_tid).seconds) / s.elapsed;
    return s;
}

// Right let go, then Enter until the demo ends; its exit status.
std::optional<int> end_demo(e2e::PtySession& app, const DemoWindow& window) {
    // The keyboard buffer holds 15 keys and the desktop's repeat fills it
    // faster than the slow speeds read it: Enter waits until it has room.
    window.xdotool("keyup Right");
    std::optional<int> status;
    for (int tries = 0; tries < 5 && !status; ++tries) {
        window.xdotool("key Return");
        status = app.wait_exit(3s);
    }
    return status;
}

Measured measure(const Xvfb& x, const fs::path& res, const Speed& speed, double seconds,
                 const std::vector<std::string>& env) {
    const std::string display = "DISPLAY=" + x.display();
    e2e::PtyOptions o;
    o.program = STROLLER2_BIN;
    o.env = env;
    o.env.push_back(display);
    o.cwd = res.string();
    e2e::PtySession app(o);
    if (const std::string failure = bench::answer_dialogue(app, speed.key, 10s); !failure.empty())
        return {failure};
    app.send(" ");

    const auto found = run(display + " timeout 20 xdotool search --sync --name STROLLER2");
    if (!found) return {"no window"};
    const DemoWindow window{display, found->substr(0, found->find('\n'))};
    window.xdotool("windowfocus --sync " + window.id);
    if (!window.xdotool("keydown Right")) return {"xdotool cannot press Right"};
    app.settle(1000ms);  // walking, past the start

    const auto before = window.snapshot();
    const Stretch s = walk_for(app, x, seconds, speed.name);
    const auto after = window.snapshot();
    const std::optional<int> status = end_demo(app, window);

    if (!s.demo0 || !s.demo1 || !s.x0 || !s.x1) return {"cannot read /proc"};
    Measured m;
    m.demo_percent = 100 * (*s.demo1 - *s.demo0) / s.elapsed;
    m.xserver_percent = 100 * (*s.x1 - *s.x0) / s.elapsed;
    m.main_thread_percent = s.main_thread_percent;
    m.walked = before && after && *before != *after;
    if (status != 0) m.failure = "the demo did not end cleanly";
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string rows_file = bench::take_rows_argument(argc, argv);
    const std::vector<std::string> env = bench::take_all(argc, argv, "--demo-env=");
    const fs::path res = bench::take_option(argc, argv, "--res=", BENCH_RES_DIR);
    const double seconds = std::atof(bench::take_option(argc, argv, "--seconds=", "10").c_str());

    std::vector<bench::Row> rows;
    const Speed speeds[] = {{"1", "Super", 10}, {"2", "Normal", 50}, {"3", "Turtle", 100}};
    const bool tools = e2e::on_path("Xvfb") && e2e::on_path("xdotool") && e2e::on_path("xwd");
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
        const Measured m = measure(*x, res, s, seconds, env);
        if (!m.failure.empty() && m.demo_percent == 0) {
            rows.push_back({what, "failed", "-", "-", m.failure, "-", "NO"});
            continue;
        }
        std::string note = "main thread " + bench::fixed(m.main_thread_percent, 1, "%") +
                           ", other threads " +
                           bench::fixed(m.demo_percent - m.main_thread_percent, 1, "%") +
                           "; Xvfb " + bench::fixed(m.xserver_percent, 1, "%");
        if (!m.walked) note += "; the window did not change";
        if (!m.failure.empty()) note += "; " + m.failure;
        rows.push_back({what, bench::fixed(m.demo_percent, 2, "% of a core"), "-", "-", note,
                        goal ? "< 2% at Normal" : "-",
                        goal ? bench::yes_no(m.demo_percent < 2.0 && m.walked) : "-"});
    }
    bench::publish(rows, rows_file);
    return 0;
}
