// The real-terminal harness's own test: a picture written by hand, in sixel
// to xterm as a VT340 and in kitty's graphics protocol to kitty, each alone
// on a private Xvfb, lands at the top-left of the cell area the harness reads
// back, in its colours; a line typed through the X server reaches the
// command, whose output, status and modes come back from the terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "real_terminal.h"
#include "vterm_screen.h"

namespace {

using namespace std::chrono_literals;
using e2e::Emulator;
using e2e::Image;
using e2e::RealTerminal;
using e2e::Rgb;

constexpr auto UP = 60s;     // a terminal started on a busy machine, its window shown
constexpr auto SHOWN = 30s;  // a picture drawn once the terminal reads it
constexpr auto ENDED = 20s;

// A 320 x 240 pattern of 256 blocks of 20 x 15 pixels, each in a colour of
// its own, given in whole percent as sixel speaks them.
constexpr int W = 320, H = 240;
int block_at(int x, int y) {
    return x / 20 + 16 * (y / 15);
}
struct Percent {
    int r, g, b;
};
Percent percent_of(int n) {
    return {n * 37 % 101, (n * 59 + 13) % 101, (n * 11 + 50) % 101};
}
Rgb rgb_of(int n) {
    const Percent p = percent_of(n);
    auto up = [](int v) { return static_cast<uint8_t>((v * 255 + 50) / 100); };
    return {up(p.r), up(p.g), up(p.b)};
}

std::string sixel_pattern() {
    std::string s = "\x1b[?1070l\x1bP0;1;0q\"1;1;320;240";
    for (int n = 0; n < 256; ++n) {
        const Percent p = percent_of(n);
        s += "#" + std::to_string(n) + ";2;" + std::to_string(p.r) + ";" + std::to_string(p.g) +
             ";" + std::to_string(p.b);
    }
    for (int band = 0; band < H; band += 6) {
        for (int n = 0; n < 256; ++n) {
            std::string row;
            bool used = false;
            for (int x = 0; x < W; ++x) {
                int bits = 0;
                for (int k = 0; k < 6 && band + k < H; ++k)
                    if (block_at(x, band + k) == n) bits |= 1 << k;
                used |= bits != 0;
                row += static_cast<char>(63 + bits);
            }
            if (used) s += "#" + std::to_string(n) + row + "$";
        }
        s += "-";
    }
    return s + "\x1b\\";
}

std::string base64(const std::string& in) {
    static const char* ABC = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < in.size(); i += 3) {
        uint32_t v = static_cast<uint8_t>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<uint8_t>(in[i + 1]) << 8;
        if (i + 2 < in.size()) v |= static_cast<uint8_t>(in[i + 2]);
        out += ABC[v >> 18 & 63];
        out += ABC[v >> 12 & 63];
        out += i + 1 < in.size() ? ABC[v >> 6 & 63] : '=';
        out += i + 2 < in.size() ? ABC[v & 63] : '=';
    }
    return out;
}

std::string kitty_pattern() {
    std::string rgb;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgb c = rgb_of(block_at(x, y));
            rgb += static_cast<char>(c.r);
            rgb += static_cast<char>(c.g);
            rgb += static_cast<char>(c.b);
        }
    const std::string data = base64(rgb);
    std::string s;
    for (std::size_t at = 0; at < data.size(); at += 4096) {
        const bool more = at + 4096 < data.size();
        s += at == 0 ? "\x1b_Ga=T,f=24,s=320,v=240,i=7,C=1,q=2,m=" : "\x1b_Gm=";
        s += more ? "1;" : "0;";
        s += data.substr(at, 4096) + "\x1b\\";
    }
    return s;
}

// The first pixel of the pattern that the shot does not show, or "".
std::string pattern_difference(const Image& shot, int tolerance) {
    if (shot.width < W || shot.height < H) return "the cell area is smaller than the picture";
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgb got = shot.at(x, y), want = rgb_of(block_at(x, y));
            if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
                std::abs(got.b - want.b) > tolerance) {
                char what[96];
                std::snprintf(what, sizeof what, "(%d,%d) is %02x%02x%02x, not %02x%02x%02x", x, y,
                              got.r, got.g, got.b, want.r, want.g, want.b);
                return what;
            }
        }
    return "";
}

struct ProbeCase {
    const char* name;
    Emulator emulator;
    int width, height;  // cells for xterm, pixels for kitty
    int tolerance;      // per channel: sixel's registers are in percent
};

void PrintTo(const ProbeCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureInARealTerminal : public testing::TestWithParam<ProbeCase> {};

TEST_P(PictureInARealTerminal, LandsAtTheCellAreasCornerInItsColours) {
    const ProbeCase& c = GetParam();
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "script", e2e::name_of(c.emulator)})
        if (!e2e::on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    e2e::RealTerminalOptions o;
    o.emulator = c.emulator;
    o.width = c.width;
    o.height = c.height;
    o.winsize_probe = WINSIZE_PROBE_BIN;
    o.command = {"sh", "-c",
                 "printf '\\033[?25l\\033[H'; cat picture; read line; printf 'read %s\\n' "
                 "\"$line\""};
    o.files = {{"picture", c.emulator == Emulator::xterm ? sixel_pattern() : kitty_pattern()}};
    RealTerminal t(o);
    ASSERT_TRUE(t.started()) << t.why();
    ASSERT_TRUE(t.wait_for_file("size", UP)) << "the command never started\n" << t.log();
    ASSERT_TRUE(t.find_window(UP)) << "no window of the terminal\n" << t.log();
    const auto area = t.area();
    ASSERT_TRUE(area) << *t.file("size");
    ASSERT_GT(area->cell_w, 0) << "the terminal gives no pixel size";

    std::string differs = "no screenshot";
    std::optional<Image> shot;
    const bool shown = RealTerminal::wait_until(
        [&] {
            shot = t.screenshot(*area);
            if (shot) differs = pattern_difference(*shot, c.tolerance);
            return shot && differs.empty();
        },
        SHOWN);
    if (!shown && shot) {
        const auto saved = std::filesystem::path(E2E_WORK_DIR) / (std::string(c.name) + ".ppm");
        e2e::save_ppm(*shot, saved);
        ADD_FAILURE() << "the picture is not where expected: " << differs << "; screenshot in "
                      << saved;
    }
    ASSERT_TRUE(shown) << differs;

    ASSERT_TRUE(t.key("o") && t.key("k") && t.key("Return")) << "xdotool cannot type";
    ASSERT_TRUE(t.wait_for_file("status", ENDED)) << "the command did not end";
    EXPECT_EQ(t.status(), 0);
    EXPECT_TRUE(t.modes_restored());
    e2e::VtermScreen screen(area->cols, area->rows);
    screen.write(t.output());
    EXPECT_TRUE(screen.shows("read ok")) << screen.dump();
}

INSTANTIATE_TEST_SUITE_P(Harness, PictureInARealTerminal,
                         testing::Values(ProbeCase{"xterm_sixel", Emulator::xterm, 100, 30, 2},
                                         ProbeCase{"kitty_graphics", Emulator::kitty, 640, 480, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
