// The nearest colour a terminal without direct colour shows: against a
// search of every entry, and at the colours that matter.
#include "stroller2/pc/term/nearest_colour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "console/renderer.h"

namespace {

long distance(uint32_t a, uint32_t b) {
    long sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const long d = static_cast<long>(a >> shift & 0xFF) - static_cast<long>(b >> shift & 0xFF);
        sum += d * d;
    }
    return sum;
}

// Every entry of 16-255 tried, the lower one kept of equals.
int searched_palette256(uint32_t rgb) {
    int best = 16;
    for (int e = 17; e < 256; ++e)
        if (distance(console::palette256_rgb(e), rgb) <
            distance(console::palette256_rgb(best), rgb))
            best = e;
    return best;
}

int searched_ansi16(uint32_t rgb) {
    int best = 0;
    for (int c = 1; c < 16; ++c)
        if (distance(pc::term::xterm_ansi16_rgb(c), rgb) <
            distance(pc::term::xterm_ansi16_rgb(best), rgb))
            best = c;
    return best;
}

std::string hex(uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", rgb);
    return buf;
}

// Steps of 5 meet the cube's levels and the midpoints between them (95 and
// 135: 115; 135 and 175: 155 ...), where ties are.
TEST(NearestPalette256, IsTheNearestOfEveryEntry) {
    long wrong = 0;
    std::string first;
    for (uint32_t r = 0; r <= 255; r += 5)
        for (uint32_t g = 0; g <= 255; g += 5)
            for (uint32_t b = 0; b <= 255; b += 5) {
                const uint32_t rgb = r << 16 | g << 8 | b;
                const int got = pc::term::nearest_palette256(rgb);
                const int want = searched_palette256(rgb);
                if (got != want && wrong++ == 0)
                    first = hex(rgb) + ": " + std::to_string(got) + " for " + std::to_string(want);
            }
    EXPECT_EQ(wrong, 0) << first;
}

// The console's own choice for the PC's text colours, and greys the cube
// lacks.
TEST(NearestPalette256, AgreesWithTheConsoleAndFindsTheGreys) {
    for (int pc_colour = 0; pc_colour < 16; ++pc_colour)
        EXPECT_EQ(pc::term::nearest_palette256(console::vga_rgb(pc_colour)),
                  console::palette256_colour(pc_colour))
            << pc_colour;
    EXPECT_EQ(pc::term::nearest_palette256(0x000000), 16);
    EXPECT_EQ(pc::term::nearest_palette256(0xFFFFFF), 231);
    EXPECT_EQ(pc::term::nearest_palette256(0x303030), 236);  // 0x30 is grey 236's own
    EXPECT_EQ(pc::term::nearest_palette256(0x5F5F5F), 59);   // the cube's, before grey 241's 0x62
    EXPECT_EQ(pc::term::nearest_palette256(0xAF5F00), 130);
}

TEST(NearestAnsi16, IsTheNearestOfXtermsDefaults) {
    for (uint32_t v = 0; v <= 0xFFFFFF; v += 0x030507)
        ASSERT_EQ(pc::term::nearest_ansi16(v), searched_ansi16(v)) << hex(v);
    EXPECT_EQ(pc::term::nearest_ansi16(0x000000), 0);
    EXPECT_EQ(pc::term::nearest_ansi16(0xFFFFFF), 15);
    EXPECT_EQ(pc::term::nearest_ansi16(0xE0E0E0), 7);
    EXPECT_EQ(pc::term::nearest_ansi16(0x808080), 8);
    EXPECT_EQ(pc::term::nearest_ansi16(0x0000AA), 4);
    EXPECT_EQ(pc::term::nearest_ansi16(0xFF5555), 9);
    EXPECT_EQ(pc::term::nearest_ansi16(0x55FFFF), 14);
}

}  // namespace
