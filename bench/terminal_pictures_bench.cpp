// The demo drawn inside a terminal: what each kind of picture costs.
//
//   bench_terminal [--res=DIR] [--seconds=N] [--rows=FILE]
//
// First the encoders alone: the bytes of the first whole frame (the first
// scene with the figure at its start) and the time to encode it, for kitty
// graphics, sixel and half blocks. Then the real stroller2 in a
// pseudo-terminal of 160 x 50 cells of 8 x 16 pixels, each kind forced with
// --graphics, walking right (Right fed while its output is read) at Normal
// and at Super speed: bytes per pass and per second against a lower bound,
// the rectangle of the pixels that change in a step at the chosen scale at
// one byte per pixel (half cells for symbols), and the demo's CPU at Normal
// beside the window's from bench_cpu in the same run.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_options.h"
#include "dialogue.h"
#include "proc_cpu.h"
#include "pty_session.h"
#include "stroller2/pc/machine.h"
#include "stroller2/pc/picture_maths.h"
#include "stroller2/pc/term/terminal_pictures.h"
#include "stroller2/pcx.h"
#include "stroller2/sprite.h"
#include "stroller2/stroller2.h"
#include "table.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using pc::term::Protocol;

// The terminal measured: large enough for a picture at scale 3.
constexpr pc::term::Area AREA{160, 50, 8, 16};
// Right as xterm sends it, and how often a held key repeats.
constexpr const char* RIGHT = "\x1b[C";
constexpr auto REPEAT = 40ms;
// The gap in the output that ends one pass's update.
constexpr auto QUIET = 3ms;

struct Kind {
    Protocol protocol;
    const char* option;  // --graphics=
    const char* name;
};
constexpr Kind KINDS[] = {{Protocol::kitty, "kitty", "kitty graphics"},
                          {Protocol::sixel, "sixel", "sixel"},
                          {Protocol::symbols, "symbols", "symbols"}};

struct Speed {
    const char* key;
    const char* name;
};
constexpr Speed SPEEDS[] = {{"2", "Normal"}, {"1", "Super"}};

// The pictures as the demo loads them, and the first frame in a machine.
struct Demo {
    bool loaded = false;
    stroller2::pcx_struct sheet, scene;
    stroller2::Sprite frames{stroller2::FRAMES_CUT, stroller2::SPRITE_WIDTH,
                             stroller2::SPRITE_HEIGHT};

    explicit Demo(const fs::path& res) {
        stroller2::Pcx loader;
        if (loader.load((res / "ship.res").c_str(), &sheet) != 0 ||
            loader.load((res / "b0.res").c_str(), &scene) != 0)
            return;
        for (int16_t i = 0; i < stroller2::FRAMES_CUT; ++i)
            frames.grab(sheet.image.get(), i, static_cast<int16_t>(stroller2::SPRITE_WIDTH * i), 0);
        loaded = true;
    }
    // The first scene with frame `f` of the figure at (x, 10).
    std::vector<uint8_t> frame(int f, int x) {
        std::vector<uint8_t> out(scene.image.get(), scene.image.get() + pc::VGA_BYTES);
        frames.put(static_cast<int16_t>(f), static_cast<int16_t>(x), 10, out.data());
        return out;
    }
    void into(pc::Machine& m, const std::vector<uint8_t>& pixels) {
        std::copy(pixels.begin(), pixels.end(), m.vram.begin());
        for (std::size_t i = 0; i < 256; ++i)
            m.dac[i] = pc::DacEntry{static_cast<uint8_t>(sheet.palette[3 * i] & 63),
                                    static_cast<uint8_t>(sheet.palette[3 * i + 1] & 63),
                                    static_cast<uint8_t>(sheet.palette[3 * i + 2] & 63)};
    }
};

// The first whole frame's bytes, and the median time to encode it.
struct Whole {
    std::size_t bytes = 0;
    double ns = 0;
};
Whole whole_frame(Demo& d, Protocol p) {
    static pc::Machine m;
    d.into(m, d.frame(3, 0));
    const pc::term::Layout l = pc::term::fit(p, AREA);
    const pc::term::Rect cells =
        pc::term::whole_cells(l, pc::term::output_rect(l, {0, 0, pc::VGA_WIDTH, pc::VGA_HEIGHT}));
    auto encode = [&] {
        switch (p) {
            case Protocol::kitty:
                return pc::term::kitty_picture(l, m, 1);
            case Protocol::sixel:
                return pc::term::sixel_cells(l, m, cells, true);
            default:
                return pc::term::symbols_cells(l, m, cells);
        }
    };
    Whole w;
    std::vector<double> times;
    for (int i = 0; i < 15; ++i) {
        const auto t0 = Clock::now();
        w.bytes = encode().size();
        times.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    w.ns = times[times.size() / 2];
    return w;
}

// The lower bound of one step of the walk: the changed rectangle of the
// figure walking right across the first scene, at the layout's scale, one
// byte per output pixel (half cell), averaged over the scene.
double bound_per_pass(Demo& d, Protocol p) {
    const pc::term::Layout l = pc::term::fit(p, AREA);
    constexpr int WALK[] = {6, 5, 6, 5};
    double sum = 0;
    int steps = 0;
    std::vector<uint8_t> before = d.frame(3, 0);
    for (int x = 0; x < stroller2::RIGHT_EDGE; ++x, ++steps) {
        const std::vector<uint8_t> now = d.frame(WALK[x % 4], x + 1);
        if (const auto r = pc::term::changed(before.data(), now.data(), 0, pc::VGA_HEIGHT - 1)) {
            const pc::term::Rect o = pc::term::output_rect(l, *r);
            sum += static_cast<double>(o.w) * o.h;
        }
        before = now;
    }
    return sum / steps;
}

struct Walk {
    std::string failure;
    double seconds = 0;
    std::size_t bytes = 0;
    int passes = 0;  // updates: bursts of output with a gap after each
    double cpu_percent = 0;
};

Walk walk(const fs::path& res, const Kind& k, const Speed& s, double seconds) {
    e2e::PtyOptions o;
    o.program = STROLLER2_BIN;
    o.args = {std::string("--graphics=") + k.option};
    o.cwd = res.string();
    o.cols = AREA.cols;
    o.rows = AREA.rows;
    o.cell_width = AREA.cell_w;
    o.cell_height = AREA.cell_h;
    e2e::PtySession app(o);
    if (const std::string missing = bench::answer_dialogue(app, s.key, 10s); !missing.empty())
        return {missing};
    app.send(" ");
    // The first whole frame, then walking: past the start.
    const std::size_t text = app.output().size();
    if (!app.wait_until([&] { return app.output().size() > text + 2000; }, 10s))
        return {"no picture"};
    app.send(RIGHT);
    app.settle(1000ms);

    Walk w;
    app.clear_output();
    const auto cpu0 = bench::cpu_seconds(app.pid());
    const auto t0 = Clock::now();
    const auto until = t0 + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    auto next_key = t0;
    std::size_t seen = 0;
    bool in_burst = false;
    while (Clock::now() < until) {
        if (Clock::now() >= next_key) {
            app.offer(RIGHT);
            next_key += REPEAT;
        }
        app.settle(std::chrono::duration_cast<std::chrono::milliseconds>(QUIET));
        const std::size_t now = app.output().size();
        if (now > seen) {
            in_burst = true;
        } else if (in_burst) {
            in_burst = false;
            ++w.passes;
        }
        seen = now;
    }
    const auto cpu1 = bench::cpu_seconds(app.pid());
    w.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    w.bytes = app.output().size();
    if (cpu0 && cpu1) w.cpu_percent = 100 * (*cpu1 - *cpu0) / w.seconds;
    // The keyboard buffer holds 15 keys and the repeats may have filled it:
    // Enter is typed until it has room.
    std::optional<int> status;
    for (int tries = 0; tries < 5 && !status; ++tries) {
        app.offer("\r");
        status = app.wait_exit(3s);
    }
    if (status != 0) w.failure = "the demo did not end cleanly";
    return w;
}

std::string kb(double bytes) {
    return bench::fixed(bytes / 1000, 1, "KB");
}

// The window's CPU at Normal speed as bench_cpu put it in the rows file.
std::string window_cpu(const std::string& rows_file) {
    std::ifstream f(rows_file);
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("CPU while walking, Normal speed", 0) == 0) {
            std::istringstream cells(line);
            std::string measure, ours;
            std::getline(cells, measure, '\t');
            std::getline(cells, ours, '\t');
            return "window " + ours;
        }
    return "-";
}

// The first whole frame of each kind: its bytes, and the time to encode it.
void add_first_frames(Demo& demo, std::vector<bench::Row>& rows) {
    for (const Kind& k : KINDS) {
        const pc::term::Layout l = pc::term::fit(k.protocol, AREA);
        const Whole w = whole_frame(demo, k.protocol);
        const std::string scale = k.protocol == Protocol::symbols
                                      ? std::to_string(l.map.picture.w) + "x" +
                                            std::to_string(l.map.picture.h) + " half cells"
                                      : "scale " + std::to_string(l.scale);
        rows.push_back({std::string("first whole frame, ") + k.name + " (" + scale + ")",
                        kb(static_cast<double>(w.bytes)) + ", encoded in " + bench::duration(w.ns),
                        "-", "-", "-", "-", "-"});
    }
}

// One kind walked at one speed: its bytes per second against the bound of
// `bound` bytes a pass, and at Normal speed its CPU beside the window's.
void add_walk(const fs::path& res, const Kind& k, const Speed& s, double seconds, double bound,
              const std::string& rows_file, std::vector<bench::Row>& rows) {
    const std::string what =
        std::string("terminal walk, ") + k.name + ", " + s.name + " speed, per second";
    const Walk w = walk(res, k, s, seconds);
    if (w.seconds == 0) {
        rows.push_back({what, "failed", "-", "-", w.failure, "-", "-"});
        return;
    }
    const double per_second = static_cast<double>(w.bytes) / w.seconds;
    const double per_pass = w.passes > 0 ? static_cast<double>(w.bytes) / w.passes : 0;
    const double bound_per_second = bound * w.passes / w.seconds;
    const bool normal = std::string(s.name) == "Normal";
    std::string note = bench::times(per_pass / bound) + " the bound; " + std::to_string(w.passes) +
                       " passes, " + kb(per_pass) + "/pass";
    if (!w.failure.empty()) note += "; " + w.failure;
    rows.push_back({what, kb(per_second) + "/s", "-", kb(bound_per_second) + "/s", note,
                    normal ? "< 50 KB/s, <= 2x bound" : "-",
                    normal ? bench::yes_no(per_second < 50000 && per_pass <= 2 * bound) : "-"});
    if (normal)
        rows.push_back({std::string("terminal walk CPU, ") + k.name + ", Normal speed",
                        bench::fixed(w.cpu_percent, 2, "% of a core"), window_cpu(rows_file), "-",
                        "-", "-", "-"});
}

}  // namespace

int main(int argc, char** argv) {
    const std::string rows_file = bench::take_rows_argument(argc, argv);
    const fs::path res = bench::take_option(argc, argv, "--res=", BENCH_RES_DIR);
    const double seconds = std::atof(bench::take_option(argc, argv, "--seconds=", "10").c_str());
    Demo demo(res);
    std::vector<bench::Row> rows;
    if (!demo.loaded) {
        rows.push_back({"terminal pictures", "failed", "-", "-",
                        "cannot load the pictures in " + res.string(), "-", "-"});
        bench::publish(rows, rows_file);
        return 0;
    }
    const std::string where = std::to_string(AREA.cols) + "x" + std::to_string(AREA.rows) +
                              " cells of " + std::to_string(AREA.cell_w) + "x" +
                              std::to_string(AREA.cell_h) + " px";
    add_first_frames(demo, rows);
    std::printf("walking in a pseudo-terminal of %s, %.0f s each\n", where.c_str(), seconds);
    for (const Kind& k : KINDS) {
        const double bound = bound_per_pass(demo, k.protocol);
        for (const Speed& s : SPEEDS) add_walk(res, k, s, seconds, bound, rows_file, rows);
    }
    bench::publish(rows, rows_file);
    return 0;
}
