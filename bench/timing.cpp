// How long FLiNTAPP's effects really last on a real terminal: single pauses
// (150 ms), 20 flashes (1350 ms each), 20 fade-ins (600 ms each) and whole
// titles (6050 ms),
// each timed on the monotonic clock through the real terminal backend in a
// pseudo-terminal whose output is read and drawn by a terminal emulator,
// against the lengths the effects are made of. Then the way from the title's
// start to the menu (title 6050 ms, logo, five fade-ins of 600 ms: 9050 ms)
// with the process stopped for 20 ms twice during the title, as a loaded
// machine stops it: each stop spans the end of a step, so that step wakes
// 20 ms late, and the menu should still arrive at 9050 ms.
//
//   bench_timing [--rows=FILE]
//
// The program runs itself in the pseudo-terminal with --child=FILE; the
// child writes one line per measured effect, "<kind> <nanoseconds>".
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/conio.h"
#include "console/tty_terminal.h"
#include "flintapp/effects.h"
#include "flintapp/logo.h"
#include "flintapp/menu.h"
#include "flintapp/shell.h"
#include "pty_session.h"
#include "table.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int FLASHES = 20;
constexpr int FADES = 20;
constexpr int TITLES = 3;
constexpr int PAUSES = 40;
constexpr int STALLED = 3;
// One key typed ahead for every effect measured before the stalled runs.
constexpr int KEYS_AHEAD = PAUSES + FLASHES + FADES + TITLES;
constexpr auto STOP = 20ms;

// What the child measures, as it names each kind, and the row of each: its
// nominal length, how many the child should time, and what its error is
// called.
struct Effect {
    const char* kind;
    const char* what;
    const char* length;  // what the mean is the length of
    double nominal_ms;
    int expected;
    const char* error;  // "err", "drift", "late"
    bool median;        // the error's median shown too
    const char* goal;
};
constexpr Effect EFFECTS[] = {
    {"pause", "delay(150)", "mean length", 150, PAUSES, "err", true, "max err < 1 ms"},
    {"flash", "flash_text", "mean length", 1350, FLASHES, "err", true, "max err < 1 ms"},
    {"fade", "fade_in_text", "mean length", 600, FADES, "err", true, "max err < 1 ms"},
    {"title", "show_title", "mean length", 6050, TITLES, "drift", false, "drift < 1 ms"},
    {"stalled", "title to menu, stopped 2 x 20 ms in the title,", "menu arrives at", 9050, STALLED,
     "late", false, "late < 1 ms"},
};

template <typename F>
long long time_ns(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
}

int child(const std::string& file) {
    std::ofstream out(file);
    try {
        console::TtyTerminal terminal("bench_timing");
        const auto bound = console::bind(terminal);
        console::clrscr();
        console::cputs("bench_timing");
        console::present();
        // Each effect starts afresh, as after a key: a pause right after
        // another would continue from its deadline. The keys were typed ahead.
        auto apart = [] { console::getch(); };
        for (int i = 0; i < PAUSES; ++i) {
            apart();
            out << "pause " << time_ns([] { console::delay(150); }) << "\n";
        }
        for (int i = 0; i < FLASHES; ++i) {
            apart();
            console::gotoxy(30, 12);
            out << "flash " << time_ns([] { flintapp::flash_text("Application Generator"); })
                << "\n";
        }
        for (int i = 0; i < FADES; ++i) {
            apart();
            console::gotoxy(27, 14);
            out << "fade " << time_ns([] { flintapp::fade_in_text("FLiNT Application Generator"); })
                << "\n";
        }
        for (int i = 0; i < TITLES; ++i) {
            apart();
            console::clrscr();
            out << "title " << time_ns([] { flintapp::show_title(); }) << "\n";
        }
        for (int i = 0; i < STALLED; ++i) {
            console::clrscr();
            console::cputs("stalled title");
            console::getch();  // the parent's key, which starts its stopwatch
            console::clrscr();
            out << "stalled " << time_ns([] {
                flintapp::show_title();
                console::clrscr();
                flintapp::draw_logo();
                flintapp::draw_menu();
            }) << "\n"
                << std::flush;
        }
    } catch (const console::Terminated& t) {
        return t.status;
    }
    return 0;
}

struct Stats {
    int count = 0;
    double mean_ms = NAN;        // measured length
    double mean_error_ms = NAN;  // measured - nominal, signed
    double max_error_ms = NAN;   // largest |measured - nominal|
    double median_error_ms = NAN;
};

Stats stats(const std::vector<double>& ns, double nominal_ms) {
    Stats s;
    s.count = static_cast<int>(ns.size());
    if (ns.empty()) return s;
    double sum = 0, max = 0;
    for (double v : ns) {
        sum += v / 1e6;
        max = std::max(max, std::abs(v / 1e6 - nominal_ms));
    }
    s.mean_ms = sum / static_cast<double>(ns.size());
    std::vector<double> sorted = ns;
    std::sort(sorted.begin(), sorted.end());
    s.median_error_ms = sorted[sorted.size() / 2] / 1e6 - nominal_ms;
    s.mean_error_ms = s.mean_ms - nominal_ms;
    s.max_error_ms = max;
    return s;
}

std::string signed_ms(double ms) {
    return (ms >= 0 ? "+" : "") + bench::fixed(ms, 3, "ms");
}

// Reads the child's output until `until`, then waits out the last bit of it
// precisely.
void pump_until(e2e::PtySession& session, Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left > 0ms) session.settle(left);
    std::this_thread::sleep_until(until);
}

// From `not_before` on, the child's next output is a present at the start
// of a 150 ms step (a flash's); the child is stopped for STOP from just
// before that step's end, so it wakes STOP late.
void stop_across_a_step_end(e2e::PtySession& session, Clock::time_point not_before) {
    pump_until(session, not_before);
    const std::size_t seen = session.output().size();
    if (!session.wait_until([&] { return session.output().size() > seen; }, 2s)) return;
    pump_until(session, Clock::now() + 149ms);
    session.signal(SIGSTOP);
    std::this_thread::sleep_for(STOP);
    session.signal(SIGCONT);
}

// Runs this program's child in a pseudo-terminal, types its keys ahead and
// stops it during the stalled titles; its exit status, if it finished.
std::optional<int> run_child(const fs::path& results) {
    e2e::PtyOptions o;
    o.program = fs::canonical("/proc/self/exe").string();
    o.args = {"--child=" + results.string()};
    e2e::PtySession session(o);
    const auto measuring = std::chrono::milliseconds(
        (PAUSES * 170 + FLASHES * 1370 + FADES * 620 + TITLES * 6070) * 2 + 10000);
    if (session.wait_for_text("bench_timing", 10s)) session.send(std::string(KEYS_AHEAD, ' '));
    for (int i = 0; i < STALLED; ++i) {
        if (!session.wait_for_text("stalled title", i == 0 ? measuring : 20s)) break;
        session.send(" ");
        const auto start = Clock::now();
        // one stop in the first flash, one in the third
        stop_across_a_step_end(session, start);
        stop_across_a_step_end(session, start + 2900ms);
    }
    return session.wait_exit(STALLED * 20s);
}

using Lengths = std::map<std::string, std::vector<double>>;

// The child's lines, by kind, in nanoseconds; the file is gone afterwards.
Lengths read_results(const fs::path& results) {
    Lengths ns;
    {
        std::ifstream in(results);
        std::string kind;
        double value;
        while (in >> kind >> value) ns[kind].push_back(value);
    }
    fs::remove(results);
    return ns;
}

const Effect& effect(const std::string& kind) {
    for (const Effect& e : EFFECTS)
        if (kind == e.kind) return e;
    throw std::out_of_range("no effect named " + kind);
}

// Every error, smallest first, for the log: a few late wake-ups on a loaded
// machine look different from a steady drift.
void print_errors(const Lengths& ns) {
    for (const auto& [kind, values] : ns) {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%s errors (ms):", kind.c_str());
        const double nominal = effect(kind).nominal_ms;
        for (double v : sorted) std::printf(" %+.3f", v / 1e6 - nominal);
        std::printf("\n");
    }
}

bench::Row row(const Effect& e, const std::vector<double>& ns) {
    const Stats s = stats(ns, e.nominal_ms);
    std::string note = std::string(e.error) + " mean " + signed_ms(s.mean_error_ms);
    if (e.median) note += ", median " + signed_ms(s.median_error_ms);
    note += ", max " + bench::fixed(s.max_error_ms, 3, "ms");
    return {std::string("tty: ") + e.what + " x" + std::to_string(s.count) + ", " + e.length,
            bench::fixed(s.mean_ms, 3, "ms"),
            bench::fixed(e.nominal_ms, 0, "ms"),
            "-",
            note,
            e.goal,
            bench::yes_no(s.count == e.expected && s.max_error_ms < 1.0)};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string rows_file = bench::take_rows_argument(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a.substr(0, 8) == "--child=") return child(std::string(a.substr(8)));
    }

    const fs::path results =
        fs::temp_directory_path() / ("bench_timing." + std::to_string(::getpid()));
    const std::optional<int> status = run_child(results);
    Lengths ns = read_results(results);
    print_errors(ns);

    std::vector<bench::Row> rows;
    if (status != 0) {
        rows.push_back({"timing on a real terminal", "failed", "-", "-",
                        status ? "exit status " + std::to_string(*status) : "did not finish", "-",
                        "NO"});
    }
    for (const Effect& e : EFFECTS) rows.push_back(row(e, ns[e.kind]));
    bench::publish(rows, rows_file);
    return 0;
}
