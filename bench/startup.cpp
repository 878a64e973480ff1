// Start-up time and peak memory of the real programs.
//
// Both programs, from just before the fork to their first complete screen
// (the end of the first synchronized-output frame: flintapp's title,
// stroller2's dialogue) in a pseudo-terminal, the median and the slowest of
// a number of starts: once in a terminal that answers the request for its
// device attributes at once, as every terminal does, and once in one that
// answers nothing, where the questions at start wait out their bound.
//
// flintapp: the peak resident memory over one whole run (title, menu,
// farewell).
//
// stroller2: from the dialogue's last key to the first frame in its window
// on a private Xvfb (the window mapped and showing the scene), added to its
// start to the dialogue: the start-up a user waits through, less their own
// time at the dialogue. The peak resident memory over the whole run.
//
//   bench_startup [--res=DIR] [--starts=N] [--rows=FILE]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialogue.h"
#include "pty_session.h"
#include "table.h"
#include "x_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string ms(double v) {
    return bench::fixed(v, v < 10 ? 2 : 1, "ms");
}

std::string mib(long kib) {
    return bench::fixed(static_cast<double>(kib) / 1024.0, 2, "MiB");
}

// The end of the first frame the console presents.
constexpr std::string_view FRAME_END = "\x1b[?2026l";

struct Starts {
    std::vector<double> ms;
    std::string failure;
};

// `n` starts of a program to its first screen, each ended there.
Starts starts_to_first_screen(const e2e::PtyOptions& how, int n) {
    Starts s;
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        e2e::PtySession app(how);
        if (!app.wait_until([&] { return app.output().find(FRAME_END) != std::string::npos; },
                            5000ms)) {
            s.failure = "no first screen";
            return s;
        }
        s.ms.push_back(ms_since(t0));
        app.signal(SIGTERM);
        app.wait_exit(5000ms);
    }
    return s;
}

// The two kinds of terminal a start is measured in.
struct Answering {
    const char* name;
    bool silent;
    const char* goal;  // where the terminal answers: nothing left to wait for
};
constexpr Answering TERMINALS[] = {{"DA1 answered at once", false, "< 20 ms"},
                                   {"a terminal that answers nothing", true, "-"}};

// One row for each kind of terminal, side by side; each start's figure in
// the log.
void start_rows(std::vector<bench::Row>& rows, const std::string& what, e2e::PtyOptions how,
                int n) {
    for (const Answering& t : TERMINALS) {
        how.silent = t.silent;
        const Starts s = starts_to_first_screen(how, n);
        const std::string measure = what + ", " + t.name;
        const bool has_goal = std::string_view(t.goal) != "-";
        if (!s.failure.empty()) {
            rows.push_back({measure, "failed", "-", "-", s.failure, t.goal, has_goal ? "NO" : "-"});
            continue;
        }
        const double med = median(s.ms), worst = *std::max_element(s.ms.begin(), s.ms.end());
        std::printf("%s (ms):", measure.c_str());
        for (double v : s.ms) std::printf(" %.2f", v);
        std::printf("\n");
        rows.push_back({measure + " (median of " + std::to_string(n) + ")", ms(med), "-", "-",
                        "slowest " + ms(worst), t.goal, has_goal ? bench::yes_no(med < 20) : "-"});
    }
}

// One whole run: the title, the menu, Esc, the farewell.
std::optional<long> flintapp_peak() {
    e2e::PtyOptions o;
    o.program = FLINTAPP_BIN;
    e2e::PtySession app(o);
    if (!app.wait_for_text("Exit to DOS", 15s)) return std::nullopt;
    app.send(e2e::keys::ESC);
    if (app.wait_exit(15s) != 0) return std::nullopt;
    return app.max_rss_kib();
}

// The X side: the demo's window, and whether it shows a picture yet.
class XView {
  public:
    explicit XView(const std::string& name) : d_(XOpenDisplay(name.c_str())) {
        // A window that goes away or is not yet viewable while we look is
        // not an error here: we simply look again.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    }
    ~XView() {
        if (d_) XCloseDisplay(d_);
    }
    XView(const XView&) = delete;
    XView& operator=(const XView&) = delete;
    bool open() const { return d_ != nullptr; }

    // A viewable top-level window named STROLLER2 (the title may go on).
    std::optional<Window> find() {
        Window root_return, parent;
        Window* children = nullptr;
        unsigned count = 0;
        std::optional<Window> found;
        if (!XQueryTree(d_, DefaultRootWindow(d_), &root_return, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(d_, children[i], &name) && name) {
                if (std::strncmp(name, "STROLLER2", 9) == 0) found = children[i];
                XFree(name);
            }
        }
        if (children) XFree(children);
        if (found) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(d_, *found, &a) || a.map_state != IsViewable) found.reset();
        }
        return found;
    }

    // Whether the middle of the window shows anything but black.
    bool shows_a_picture(Window w) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d_, w, &a) || a.width < 64 || a.height < 64) return false;
        XImage* img =
            XGetImage(d_, w, a.width / 2 - 32, a.height / 2 - 32, 64, 64, AllPlanes, ZPixmap);
        if (!img) return false;
        bool lit = false;
        for (int y = 0; y < 64 && !lit; ++y)
            for (int x = 0; x < 64 && !lit; ++x) lit = (XGetPixel(img, x, y) & 0xFFFFFF) != 0;
        XDestroyImage(img);
        return lit;
    }

  private:
    ::Display* d_;
};

struct DemoRun {
    std::string failure;
    double to_dialogue_ms = 0;
    double to_frame_ms = 0;
    long peak_kib = 0;
};

DemoRun stroller2_run(const e2e::Xvfb& x, const fs::path& res) {
    DemoRun r;
    XView display(x.display());
    if (!display.open()) return {"cannot open the X display"};
    e2e::PtyOptions o;
    o.program = STROLLER2_BIN;
    o.cwd = res.string();
    o.env = {"DISPLAY=" + x.display()};
    const auto t0 = Clock::now();
    e2e::PtySession app(o);
    if (!app.wait_until([&] { return app.output().find(FRAME_END) != std::string::npos; }, 5s))
        return {"no dialogue"};
    r.to_dialogue_ms = ms_since(t0);
    if (const std::string failure = bench::answer_dialogue(app, "2", 5s); !failure.empty())
        return {failure};
    const auto t1 = Clock::now();
    app.send(" ");
    std::optional<Window> w;
    bool shown = false;
    while (!shown && ms_since(t1) < 10000) {
        if (!w) w = display.find();
        if (w) shown = display.shows_a_picture(*w);
        if (!shown) std::this_thread::sleep_for(500us);
    }
    if (!shown) return {"no picture in the window"};
    r.to_frame_ms = ms_since(t1);
    // Enter ends the demo; the window gets it from the X server.
    e2e::run("DISPLAY=" + x.display() + " timeout 10 xdotool search --name '^STROLLER2' " +
             "windowfocus --sync key Return >/dev/null 2>&1");
    if (app.wait_exit(10s) != 0) {
        app.signal(SIGTERM);
        app.wait_exit(5s);
        r.failure = "the demo did not end on Enter";
    }
    r.peak_kib = app.max_rss_kib().value_or(0);
    return r;
}

// The demo's runs on a private X server, each figure kept for its median.
struct DemoRuns {
    std::vector<double> dialogue, frame, total;
    long peak_kib = 0;
    std::string failure;  // of the run that failed, which ends the series
};

DemoRuns stroller2_runs(const e2e::Xvfb& x, const fs::path& res, int runs) {
    DemoRuns all;
    for (int i = 0; i < runs; ++i) {
        const DemoRun r = stroller2_run(x, res);
        if (r.to_frame_ms == 0) {
            all.failure = r.failure;
            break;
        }
        std::printf("stroller2 run %d: dialogue %.2f ms, first frame %.2f ms, peak %ld KiB%s%s\n",
                    i + 1, r.to_dialogue_ms, r.to_frame_ms, r.peak_kib,
                    r.failure.empty() ? "" : "; ", r.failure.c_str());
        all.dialogue.push_back(r.to_dialogue_ms);
        all.frame.push_back(r.to_frame_ms);
        all.total.push_back(r.to_dialogue_ms + r.to_frame_ms);
        all.peak_kib = std::max(all.peak_kib, r.peak_kib);
    }
    return all;
}

// The demo's start-up to its first frame in a window and its peak memory,
// on a private Xvfb; skipped without one.
void window_rows(std::vector<bench::Row>& rows, const fs::path& res, int starts) {
    const bool tools = e2e::on_path("Xvfb") && e2e::on_path("xdotool");
    std::optional<e2e::Xvfb> x;
    if (tools) x.emplace();
    const std::string demo = "stroller2 start-up: exec to dialogue + last key to first frame";
    if (!x || x->display().empty()) {
        rows.push_back({demo, "skipped", "-", "-", "no Xvfb or xdotool", "< 300 ms", "-"});
        return;
    }
    const DemoRuns r = stroller2_runs(*x, res, std::max(1, starts / 4));
    if (r.total.empty()) {
        rows.push_back({demo, "failed", "-", "-", r.failure, "< 300 ms", "NO"});
        return;
    }
    const double med = median(r.total);
    rows.push_back({demo + " (median of " + std::to_string(r.total.size()) + ", Xvfb)", ms(med),
                    "-", "-",
                    "dialogue " + ms(median(r.dialogue)) + ", window " + ms(median(r.frame)),
                    "< 300 ms", bench::yes_no(med < 300)});
    rows.push_back({"stroller2 peak resident memory, whole run", mib(r.peak_kib), "-", "-",
                    "SDL and the X libraries included", "-", "-"});
}

}  // namespace

int main(int argc, char** argv) {
    const std::string rows_file = bench::take_rows_argument(argc, argv);
    const fs::path res = bench::take_option(argc, argv, "--res=", BENCH_RES_DIR);
    const int starts = bench::take_count(argc, argv, "--starts=", 20);
    std::vector<bench::Row> rows;

    e2e::PtyOptions flintapp;
    flintapp.program = FLINTAPP_BIN;
    start_rows(rows, "flintapp start-up: exec to first screen", flintapp, starts);
    // No window system in reach: the demo finds none at once, and the figure
    // is its own, not that of an X server's answer.
    e2e::PtyOptions demo_alone;
    demo_alone.program = STROLLER2_BIN;
    demo_alone.cwd = res.string();
    demo_alone.env = {"XDG_RUNTIME_DIR=/nonexistent"};
    start_rows(rows, "stroller2 start-up: exec to dialogue's first screen, no window system",
               demo_alone, starts);
    const std::optional<long> peak = flintapp_peak();
    rows.push_back({"flintapp peak resident memory, whole run", peak ? mib(*peak) : "failed", "-",
                    "-", "-", "< 4 MiB", bench::yes_no(peak && *peak < 4 * 1024)});
    window_rows(rows, res, starts);
    bench::publish(rows, rows_file);
    return 0;
}
