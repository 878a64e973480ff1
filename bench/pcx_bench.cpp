// PCX decoding: our loader against SDL2_image's PCX decoder on the same
// files in the same run, and against the least any loader must do (read the
// file, then one plain pass over its bytes in memory). The files are the
// demo's five pictures and a worst case written here: every pixel a value of
// 0xC0 or more, so each one is a run of one.
//
//   bench_pcx [--res=DIR] [--work=DIR] [--rows=FILE] [benchmark flags]
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "collect.h"
#include "stroller2/pcx.h"
#include "support/pcx_writer.h"
#include "table.h"

namespace {

namespace fs = std::filesystem;
using stroller2::PCX_IMAGE_BYTES;
using stroller2::PCX_PALETTE_BYTES;

// One input file. The size stays 0 until main reads it from disk. That must happen before
// disagreement and register_picture get the picture, because both size the plain loop's read
// buffer from it and the benchmark lambdas keep their own copy.
struct Picture {
    std::string name;
    std::string path;
    std::size_t size = 0;
};

// A 320 x 200 PCX whose every pixel lies in 0xC0..0xFF: 64000 runs of one,
// the longest encoding a picture can have.
void write_noise_picture(const fs::path& path) {
    support::pcx::Bytes pixels(PCX_IMAGE_BYTES);
    // A fixed seed makes the picture the same on every run, so results can be compared between
    // runs.
    uint32_t seed = 12345;
    for (uint8_t& p : pixels) {
        seed = seed * 1103515245u + 12345u;
        // Six bits from the middle of the generator's state fill the low bits under 0xC0: bits of
        // 0x05 give the pixel 0xC5. PCX reads a byte of 0xC0 or more as a run count, so such a
        // pixel cannot stand alone and is stored as 0xC1 0xC5.
        p = static_cast<uint8_t>(0xC0 | (seed >> 16 & 0x3F));
    }
    support::pcx::Palette palette;
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<uint8_t>(i);
        palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
        // The cast keeps the low byte, so the ramp wraps: entry 37 gives 259, stored as 3.
        palette[3 * i + 2] = static_cast<uint8_t>(i * 7);
    }
    support::pcx::write(path, support::pcx::encode(320, 200, pixels, palette));
}

// The least a loader must do: read the file's bytes in one go, then one
// pass over them in memory into a ready image and palette.
struct LowerBound {
    // The caller sizes this before load, which reads no more than its size. Keeping it between
    // loads keeps the allocation out of the timed loop.
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> image = std::vector<uint8_t>(PCX_IMAGE_BYTES);
    std::vector<uint8_t> palette = std::vector<uint8_t>(PCX_PALETTE_BYTES);

    void load(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        // Image and palette keep what they held before when the file cannot be opened.
        if (!f) return;
        const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        const uint8_t* data = bytes.data();
        // The pixel data follows the 128-byte PCX header.
        std::size_t p = 128;
        std::size_t i = 0;
        while (i < PCX_IMAGE_BYTES && p < n) {
            const uint8_t b = data[p++];
            if (b >= 0xC0) {
                // The low six bits are the run length, clipped to the room left: with 10 pixels to
                // go, 0xFF asks for 63 and writes 10. A count of zero writes nothing, but p has
                // still moved on, so the loop ends.
                const std::size_t count = std::min<std::size_t>(b & 0x3F, PCX_IMAGE_BYTES - i);
                const uint8_t v = p < n ? data[p++] : 0xFF;
                std::fill_n(image.data() + i, count, v);
                i += count;
            } else {
                image[i++] = b;
            }
        }
        // Data that ends early leaves the remaining pixels 0xFF; for a full image the range is
        // empty.
        std::fill(image.begin() + static_cast<std::ptrdiff_t>(i), image.end(), 0xFF);
        // The palette is the tail of the file. The test keeps the unsigned subtraction from
        // wrapping when fewer bytes than a palette were read.
        const std::size_t start = n > PCX_PALETTE_BYTES ? n - PCX_PALETTE_BYTES : 0;
        // Shifting by two turns 8-bit colour components into 6-bit ones, 255 into 63.
        for (std::size_t k = 0; k < PCX_PALETTE_BYTES && start + k < n; ++k)
            palette[k] = static_cast<uint8_t>(data[start + k] >> 2);
    }
};

// Null when the file cannot be opened or decoded; otherwise the caller frees the surface.
// IMG_LoadPCX_RW leaves its source open, so it is closed here either way.
SDL_Surface* sdl_load(const std::string& path) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadPCX_RW(rw);
    SDL_RWclose(rw);
    return s;
}

// The three decoders must agree pixel for pixel, or the figures compare
// different work.
std::string disagreement(const Picture& pic) {
    stroller2::Pcx loader;
    stroller2::pcx_struct ours;
    if (loader.load(pic.path.c_str(), &ours) != 0) return "ours cannot open it";
    LowerBound lb;
    lb.bytes.resize(pic.size + 1);
    lb.load(pic.path);
    if (!std::equal(lb.image.begin(), lb.image.end(), ours.image.get()) ||
        !std::equal(lb.palette.begin(), lb.palette.end(), ours.palette.begin()))
        return "the plain loop decodes it differently";
    SDL_Surface* s = sdl_load(pic.path);
    if (!s) return std::string("SDL2_image cannot read it: ") + IMG_GetError();
    // Size and depth are checked first, since the row loop reads 320 bytes from each of 200 rows.
    // Rows are compared one at a time because the surface's pitch may be wider than 320.
    bool same = s->w == 320 && s->h == 200 && s->format->BytesPerPixel == 1;
    for (int y = 0; same && y < 200; ++y)
        same = std::memcmp(static_cast<const uint8_t*>(s->pixels) + y * s->pitch,
                           ours.image.get() + y * 320, 320) == 0;
    SDL_FreeSurface(s);
    return same ? std::string() : "SDL2_image decodes it differently";
}

void register_picture(const Picture& pic) {
    // Repetitions make the library report a median, which is the aggregate Collector keeps.
    auto configure = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)
            ->UseRealTime()
            ->MinTime(0.2)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    };
    configure(benchmark::RegisterBenchmark(("pcx/ours/" + pic.name).c_str(),
                                           [pic](benchmark::State& state) {
                                               stroller2::Pcx loader;
                                               stroller2::pcx_struct out;
                                               for (auto _ : state) {
                                                   loader.load(pic.path.c_str(), &out);
                                                   // These two calls make the compiler treat the
                                                   // decoded pixels as used, so the work cannot be
                                                   // dropped.
                                                   benchmark::DoNotOptimize(out.image.get());
                                                   benchmark::ClobberMemory();
                                               }
                                           }));
    configure(benchmark::RegisterBenchmark(("pcx/sdl_image/" + pic.name).c_str(),
                                           [pic](benchmark::State& state) {
                                               for (auto _ : state) {
                                                   // Creating and freeing the surface are both part of
                                                   // the time measured.
                                                   SDL_Surface* s = sdl_load(pic.path);
                                                   benchmark::DoNotOptimize(s);
                                                   SDL_FreeSurface(s);
                                               }
                                           }));
    configure(benchmark::RegisterBenchmark(("pcx/lower_bound/" + pic.name).c_str(),
                                           [pic](benchmark::State& state) {
                                               LowerBound lb;
                                               lb.bytes.resize(pic.size + 1);
                                               for (auto _ : state) {
                                                   lb.load(pic.path);
                                                   benchmark::DoNotOptimize(lb.image.data());
                                                   benchmark::ClobberMemory();
                                               }
                                           }));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string rows_file = bench::take_rows_argument(argc, argv);
    const fs::path res = bench::take_option(argc, argv, "--res=", BENCH_RES_DIR);
    const fs::path work = bench::take_option(argc, argv, "--work=", ".");
    benchmark::Initialize(&argc, argv);

    std::vector<Picture> pictures;
    for (const char* name : {"ship.res", "b0.res", "b1.res", "b2.res", "b3.res"})
        pictures.push_back({name, (res / name).string()});
    fs::create_directories(work);
    const fs::path noise = work / "noise.res";
    write_noise_picture(noise);
    pictures.push_back({"noise.res (worst case)", noise.string()});

    std::vector<bench::Row> rows;
    std::vector<Picture> usable;
    for (Picture& p : pictures) {
        std::error_code ec;
        // With an error code a missing file becomes a row in the table instead of an exception;
        // the size is then meaningless, and disagreement is not called.
        p.size = static_cast<std::size_t>(fs::file_size(p.path, ec));
        const std::string why = ec ? "missing" : disagreement(p);
        if (why.empty()) {
            usable.push_back(p);
            register_picture(p);
        } else {
            rows.push_back({"PCX decode " + p.name, "-", "-", "-", why, "-", "NO"});
        }
    }

    bench::Collector collector(::isatty(STDOUT_FILENO));
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    for (const Picture& p : usable) {
        // The names must match the registered ones exactly. A benchmark left out by a filter gives
        // NaN, which makes its comparison below false.
        const double ours = collector.ns("pcx/ours/" + p.name);
        const double sdl = collector.ns("pcx/sdl_image/" + p.name);
        const double lb = collector.ns("pcx/lower_bound/" + p.name);
        // With 300 us for SDL2_image, 100 for ours and 60 for the bound, this is 3 and the next
        // ratio about 1.67, which meets both goals; a bound of 40 would give 2.5 and miss the
        // second.
        const double faster = sdl / ours;
        const double over_lb = ours / lb;
        rows.push_back({"PCX decode " + p.name + " (" + std::to_string(p.size) + " bytes)",
                        bench::duration(ours), "SDL2_image " + bench::duration(sdl),
                        bench::duration(lb),
                        bench::times(faster) + " faster; " + bench::times(over_lb) + " of bound",
                        ">=2x faster; <=2x bound", bench::yes_no(faster >= 2.0 && over_lb <= 2.0)});
    }
    bench::publish(rows, rows_file);
    return 0;
}
