// Many callers at once: N FLiNTAPP doors (standard-I/O doors in
// pseudo-terminals, as a BBS runs them), each left idle in the menu.
//
// - memory per session: the proportional set size (PSS) from
//   /proc/PID/smaps_rollup, shared pages split between the sessions;
// - wake-ups of an idle session: voluntary and involuntary context switches
//   from /proc/PID/status over a quiet stretch (an idle door should sleep
//   until its next deadline: 0 a second);
// - CPU of all sessions over that stretch;
// - the delay from a key (Down or Up in the menu) to the first byte of the
//   answer, p50 and p99 over rounds of keys to every session in turn.
//
// Each figure for one session and for N.
//
//   bench_door [--sessions=N] [--quiet=SECONDS] [--rounds=R] [--rows=FILE]
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "proc_cpu.h"
#include "pty_session.h"
#include "support/temp_dir.h"
#include "table.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A field of /proc/PID/status or smaps_rollup ("Pss:", "voluntary_ctxt_switches:").
std::optional<long> proc_field(pid_t pid, const char* file, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
    return std::nullopt;
}

long switches(pid_t pid) {
    return proc_field(pid, "status", "voluntary_ctxt_switches:").value_or(0) +
           proc_field(pid, "status", "nonvoluntary_ctxt_switches:").value_or(0);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

struct Figures {
    std::string failure;
    double pss_kib = 0;        // mean per session
    double wakeups_per_s = 0;  // mean per session
    double cpu_percent = 0;    // all sessions, of one core
    double p50_ms = 0, p99_ms = 0;
    std::size_t samples = 0;
};

using Doors = std::vector<std::unique_ptr<e2e::PtySession>>;

// `n` doors of one BBS, all started at once.
Doors open_doors(int n, const support::TempDir& dir) {
    {
        std::ofstream(dir.path() / "DOOR32.SYS")
            << "0\r\n0\r\n38400\r\nBench BBS\r\n1\r\nA Caller\r\nCaller\r\n20\r\n60\r\n1\r\n1\r\n";
    }
    Doors doors;
    for (int i = 0; i < n; ++i) {
        e2e::PtyOptions o;
        o.program = FLINTAPP_BIN;
        o.args = {"--door", (dir.path() / "DOOR32.SYS").string(), "--dir", dir.path().string()};
        doors.push_back(std::make_unique<e2e::PtySession>(o));
    }
    return doors;
}

// Whether every door reached its menu, up and faded in: the first entry is
// yellow (brown in bold on a BBS terminal) and the cursor rests after it.
bool all_in_the_menu(const Doors& doors) {
    for (const auto& d : doors) {
        const auto in_the_menu = [&] {
            const int fg = d->screen().cell(29, 15).fg;
            return d->screen().text(35, 18, 11) == "Exit to DOS" && (fg == 3 || fg == 11) &&
                   d->screen().cursor() == e2e::Position{52, 15};
        };
        if (!d->wait_until(in_the_menu, 60s)) return false;
    }
    return true;
}

double mean_pss_kib(const Doors& doors) {
    double pss = 0;
    for (const auto& d : doors)
        pss += static_cast<double>(proc_field(d->pid(), "smaps_rollup", "Pss:").value_or(0));
    return pss / static_cast<double>(doors.size());
}

// The doors' wake-ups and CPU over `quiet_s` seconds of leaving them alone.
void measure_idle(const Doors& doors, int quiet_s, Figures& fig) {
    std::vector<long> sw0;
    std::vector<double> cpu0;
    for (const auto& d : doors) {
        sw0.push_back(switches(d->pid()));
        cpu0.push_back(bench::cpu_seconds(d->pid()).value_or(0));
    }
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(quiet_s));
    const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    long sw = 0;
    double cpu = 0;
    for (std::size_t i = 0; i < doors.size(); ++i) {
        sw += switches(doors[i]->pid()) - sw0[i];
        cpu += bench::cpu_seconds(doors[i]->pid()).value_or(0) - cpu0[i];
    }
    const auto n = static_cast<double>(doors.size());
    fig.wakeups_per_s = static_cast<double>(sw) / n / secs;
    fig.cpu_percent = 100.0 * cpu / secs;
}

// The delay from each key to the first byte of its answer, over `rounds` of
// Down and Up to every door in turn; false when a key got no answer.
bool measure_keys(const Doors& doors, int rounds, Figures& fig) {
    std::vector<double> delays;
    for (int r = 0; r < rounds; ++r) {
        for (const auto& d : doors) {
            const std::size_t before = d->output().size();
            const auto sent = Clock::now();
            d->send(r % 2 == 0 ? e2e::keys::DOWN : e2e::keys::UP);
            if (!d->wait_until([&] { return d->output().size() > before; }, 5s)) return false;
            delays.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            d->settle(2ms);  // the rest of the answer
        }
    }
    fig.samples = delays.size();
    fig.p50_ms = percentile(delays, 0.50);
    fig.p99_ms = percentile(delays, 0.99);
    return true;
}

Figures measure(int n, int quiet_s, int rounds) {
    Figures fig;
    support::TempDir dir("bench-door");
    Doors doors = open_doors(n, dir);
    if (!all_in_the_menu(doors)) {
        fig.failure = "a door never reached its menu";
        return fig;
    }
    for (auto& d : doors) d->settle(50ms);
    fig.pss_kib = mean_pss_kib(doors);
    measure_idle(doors, quiet_s, fig);
    if (!measure_keys(doors, rounds, fig)) {
        fig.failure = "a key got no answer";
        return fig;
    }
    for (auto& d : doors) d->send(e2e::keys::ESC);
    for (auto& d : doors) d->wait_exit(10s);
    return fig;
}

// One line of figures for the log.
void print_figures(const std::string& who, const Figures& f) {
    std::printf(
        "%s: PSS %.0f KiB, %.3f wake-ups/s, CPU %.3f %%, key p50 %.3f ms p99 %.3f ms (%zu keys)\n",
        who.c_str(), f.pss_kib, f.wakeups_per_s, f.cpu_percent, f.p50_ms, f.p99_ms, f.samples);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string rows_file = bench::take_rows_argument(argc, argv);
    const int sessions = bench::take_count(argc, argv, "--sessions=", 100);
    const int quiet = bench::take_count(argc, argv, "--quiet=", 10);
    const int rounds = bench::take_count(argc, argv, "--rounds=", 4);
    const Figures one = measure(1, quiet, rounds * 25);
    const Figures many = measure(sessions, quiet, rounds);
    const std::string n = std::to_string(sessions);
    std::vector<bench::Row> rows;
    if (!one.failure.empty() || !many.failure.empty()) {
        rows.push_back(
            {"door sessions", "failed", "-", "-", one.failure + " " + many.failure, "-", "NO"});
        bench::publish(rows, rows_file);
        return 0;
    }
    print_figures("1 session", one);
    print_figures(n + " sessions", many);
    auto kib = [](double v) { return bench::fixed(v / 1024.0, 2, "MiB"); };
    rows.push_back({"door: memory per session (PSS), " + n + " doors in ptys", kib(many.pss_kib),
                    "1 door: " + kib(one.pss_kib), "-", "-", "-", "-"});
    rows.push_back({"door: wake-ups per idle session in the menu, " + std::to_string(quiet) + " s",
                    bench::fixed(many.wakeups_per_s, 2, "/s"),
                    "1 door: " + bench::fixed(one.wakeups_per_s, 2, "/s"), "-", "-", "0 /s",
                    bench::yes_no(many.wakeups_per_s < 0.05)});
    rows.push_back({"door: CPU of all " + n + " idle sessions",
                    bench::fixed(many.cpu_percent, 2, "% of a core"),
                    "1 door: " + bench::fixed(one.cpu_percent, 2, "%"), "-", "-", "-", "-"});
    rows.push_back(
        {"door: key to first byte of the answer, p99 (" + std::to_string(many.samples) + " keys)",
         bench::fixed(many.p99_ms, 3, "ms"), "1 door: " + bench::fixed(one.p99_ms, 3, "ms"), "-",
         "p50 " + bench::fixed(many.p50_ms, 3, "ms") + " (1 door " +
             bench::fixed(one.p50_ms, 3, "ms") + ")",
         "-", "-"});
    bench::publish(rows, rows_file);
    return 0;
}
