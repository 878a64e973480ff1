// The walk loop's cost per pass, its pause left out: on the headless host
// (the demo's own work: scene test, put, move, the 24-row putbuffer, erase,
// getevent) against the one thing a pass cannot avoid, a 7680-byte copy; and
// on the desktop host under an X server, where the pass also presents the
// band in the window. The window's present is measured on its own too.
//
//   bench_walk [--res=DIR] [--use-display] [--rows=FILE] [benchmark flags]
//
// The desktop figures are taken on a private Xvfb, or on the display named
// by DISPLAY with --use-display; without either they are skipped.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "collect.h"
#include "console/conio.h"
#include "console/scripted_terminal.h"
#include "stroller2/evntmngr.h"
#include "stroller2/pc/headless_host.h"
#include "stroller2/pc/machine.h"
#include "stroller2/pc/sdl/sdl_host.h"
#include "stroller2/screen.h"
#include "stroller2/stroller2.h"
#include "table.h"
#include "x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace stroller2;

fs::path g_res;
console::ScriptedTerminal g_terminal;
int16_t g_flag = 0;  // the scene, as main keeps it

// The arrow key held down: a key in the buffer at every poll, right until
// the last scene's right edge, then left back to the first scene's left
// edge, so the passes keep moving and cross every scene change.
void hold_arrow(pc::Machine& m, int) {
    static uint16_t scan = RIGHT_ARROW;
    if (g_flag == 3 && xpos == RIGHT_EDGE) scan = LEFT_ARROW;
    if (g_flag == 0 && xpos == 0) scan = RIGHT_ARROW;
    if (m.keyboard.empty()) m.push_key(static_cast<uint16_t>(scan << 8));
}

// The headless host keeps no frames here: capturing 64000 bytes per pass is
// the tests' business, not the demo's. The rows are still marked.
class QuietHost : public pc::HeadlessHost {
  public:
    void frame_copied(int first_row, int rows) override { pc::Host::frame_copied(first_row, rows); }
};

// Loads the pictures and enters mode 0x13 on the attached host, as the demo
// does after its dialogue.
bool start_demo(std::string& why) {
    const fs::path here = fs::current_path();
    fs::current_path(g_res);
    uint16_t oldmode = 0;
    std::vector<std::string> unreadable;
    std::ostringstream errors;
    xpos = 0;
    ypos = 10;
    g_flag = 0;
    cur_sequence = STAND_STILL;
    cur_frame = 0;
    const bool ok = start_graphics(oldmode, unreadable, errors);
    fs::current_path(here);
    why = errors.str();
    if (ok && !unreadable.empty()) why = "cannot read " + unreadable.front();
    return ok && unreadable.empty();
}

QuietHost g_headless;

void BM_WalkPassHeadless(benchmark::State& state) {
    g_headless.on_pump = hold_arrow;
    const auto attached = pc::attach(g_headless);
    std::string why;
    if (!start_demo(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    DELAY = 50000;  // Normal speed: the virtual clock takes the pause
    for (auto _ : state) walk_pass(KEYBOARD_EVENTS, g_flag);
    state.SetLabel("xpos " + std::to_string(xpos) + ", scene " + std::to_string(g_flag));
}
BENCHMARK(BM_WalkPassHeadless)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_Memcpy7680(benchmark::State& state) {
    static uint8_t from[pc::VGA_BYTES], to[pc::VGA_BYTES];
    std::memset(from, 7, sizeof from);
    constexpr std::size_t band = 24 * pc::VGA_WIDTH;
    for (auto _ : state) {
        std::memcpy(to + 10 * pc::VGA_WIDTH, from + 10 * pc::VGA_WIDTH, band);
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy7680)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One window for all desktop figures: SDL starts once per process.
std::unique_ptr<pc::SdlHost> g_sdl;
std::string g_sdl_error;
std::string g_renderer_name;

bool sdl_ready(benchmark::State& state) {
    if (!g_sdl && g_sdl_error.empty()) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            g_sdl_error = "no X display (DISPLAY is not set)";
        } else {
            g_sdl = std::make_unique<pc::SdlHost>();
            const auto attached = pc::attach(*g_sdl);
            if (!start_demo(g_sdl_error)) {
                g_sdl.reset();
            } else if (SDL_Window* w = SDL_GetWindowFromID(1)) {
                SDL_RendererInfo info{};
                if (SDL_Renderer* r = SDL_GetRenderer(w); r && SDL_GetRendererInfo(r, &info) == 0)
                    g_renderer_name = info.name;
            }
        }
    }
    if (!g_sdl) state.SkipWithError(g_sdl_error.c_str());
    return static_cast<bool>(g_sdl);
}

void BM_SdlPresentBand(benchmark::State& state) {
    if (!sdl_ready(state)) return;
    const auto attached = pc::attach(*g_sdl);
    int16_t y = 10;
    for (auto _ : state) {
        // a band that moves as the walker's does, so each upload is fresh
        y = static_cast<int16_t>(y == LOWEST_ROW ? 0 : y + 1);
        putbuffer(screenbuf, y, SPRITE_HEIGHT);
        g_sdl->present();
    }
    state.SetLabel(g_renderer_name);
}
BENCHMARK(BM_SdlPresentBand)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_WalkPassSdl(benchmark::State& state) {
    if (!sdl_ready(state)) return;
    const auto attached = pc::attach(*g_sdl);
    // No pause: the pass presents and goes straight on.
    DELAY = 0;
    for (auto _ : state) {
        // Keys come from the desktop here; the walker is moved by hand.
        cur_sequence = (g_flag == 3 && xpos == RIGHT_EDGE) ? WALK_LEFT
                       : (g_flag == 0 && xpos == 0)        ? WALK_RIGHT
                                                           : cur_sequence;
        if (cur_sequence == STAND_STILL) cur_sequence = WALK_RIGHT;
        walk_pass(KEYBOARD_EVENTS, g_flag);
    }
    state.SetLabel(g_renderer_name);
}
BENCHMARK(BM_WalkPassSdl)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    const std::string rows_file = bench::take_rows_argument(argc, argv);
    g_res = bench::take_option(argc, argv, "--res=", BENCH_RES_DIR);
    bool use_display = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--use-display") == 0) use_display = true;
    benchmark::Initialize(&argc, argv);
    std::optional<e2e::Xvfb> x;
    if (!use_display) {
        x.emplace();
        if (x->display().empty()) {
            ::unsetenv("DISPLAY");
        } else {
            ::setenv("DISPLAY", x->display().c_str(), 1);
        }
    }
    const auto bound = console::bind(g_terminal);
    g_terminal.keep_log(false);

    bench::Collector collector(::isatty(STDOUT_FILENO));
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    const std::string renderer = g_renderer_name.empty() ? "" : ", " + g_renderer_name;
    g_sdl.reset();

    const double pass = collector.ns("BM_WalkPassHeadless");
    const double copy = collector.ns("BM_Memcpy7680");
    const double present = collector.ns("BM_SdlPresentBand");
    const double present_cpu = collector.cpu_ns("BM_SdlPresentBand");
    const double pass_sdl = collector.ns("BM_WalkPassSdl");
    const double pass_sdl_cpu = collector.cpu_ns("BM_WalkPassSdl");
    constexpr double shortest_pause_ns = 10e6;
    auto share = [](double wall, double cpu) {
        return bench::fixed(100 * wall / shortest_pause_ns, 1) + "% of 10 ms; own CPU " +
               bench::duration(cpu);
    };
    const bool windowed = std::isfinite(present) && std::isfinite(pass_sdl);
    const std::string no_window = "skipped: " + g_sdl_error;
    std::vector<bench::Row> rows = {
        {"walk pass, no pause (headless host)", bench::duration(pass), "-",
         "memcpy 7680 B " + bench::duration(copy), bench::times(pass / copy) + " of bound",
         "< 20 us", bench::yes_no(pass < 20e3)},
        {"window present, 24-row band (960x720" + renderer + ")",
         windowed ? bench::duration(present) : no_window, "-", "-",
         windowed ? share(present, present_cpu) : "-", "-", "-"},
        {std::string("walk pass + present (SDL host, ") + (use_display ? "DISPLAY" : "Xvfb") + ")",
         windowed ? bench::duration(pass_sdl) : no_window, "-", "-",
         windowed ? share(pass_sdl, pass_sdl_cpu) : "-", "< 2.5 ms",
         windowed ? bench::yes_no(pass_sdl < 2.5e6) : "-"},
    };
    bench::publish(rows, rows_file);
    return 0;
}
