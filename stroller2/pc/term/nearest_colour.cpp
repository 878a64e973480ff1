#include "stroller2/pc/term/nearest_colour.h"

#include <array>
#include <cstddef>

namespace pc::term {

namespace {

// The cube's six levels per channel, and the grey ramp's 8, 18 ... 238.
constexpr std::array<int, 6> CUBE_LEVELS = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
constexpr int CUBE_FIRST = 16;
constexpr int GREY_FIRST = 232;
constexpr int GREYS = 24;
constexpr int grey_level(int i) {
    return 8 + 10 * i;
}

constexpr std::array<uint32_t, 16> XTERM_ANSI16 = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

constexpr int red(uint32_t rgb) {
    return static_cast<int>(rgb >> 16 & 0xFF);
}
constexpr int green(uint32_t rgb) {
    return static_cast<int>(rgb >> 8 & 0xFF);
}
constexpr int blue(uint32_t rgb) {
    return static_cast<int>(rgb & 0xFF);
}

constexpr long square(long v) {
    return v * v;
}

constexpr long distance(uint32_t a, uint32_t b) {
    return square(red(a) - red(b)) + square(green(a) - green(b)) + square(blue(a) - blue(b));
}

// The cube's level nearest v; of two equally near, the lower.
constexpr int nearest_level(int v) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(CUBE_LEVELS.size()); ++i)
        if (square(CUBE_LEVELS[static_cast<std::size_t>(i)] - v) <
            square(CUBE_LEVELS[static_cast<std::size_t>(best)] - v))
            best = i;
    return best;
}

}  // namespace

// The cube is a grid, so its nearest entry is the nearest level in each
// channel. The greys' distance grows with the square of the grey's distance
// from the channels' mean, so the nearest grey is the one nearest the mean.
int nearest_palette256(uint32_t rgb) {
    const int r = nearest_level(red(rgb)), g = nearest_level(green(rgb)),
              b = nearest_level(blue(rgb));
    const uint32_t cube = static_cast<uint32_t>(CUBE_LEVELS[static_cast<std::size_t>(r)]) << 16 |
                          static_cast<uint32_t>(CUBE_LEVELS[static_cast<std::size_t>(g)]) << 8 |
                          static_cast<uint32_t>(CUBE_LEVELS[static_cast<std::size_t>(b)]);
    const int cube_entry = CUBE_FIRST + 36 * r + 6 * g + b;
    // 3 x the mean against 3 x each grey: whole numbers throughout.
    const int sum = red(rgb) + green(rgb) + blue(rgb);
    int grey = 0;
    for (int i = 1; i < GREYS; ++i)
        if (square(3 * grey_level(i) - sum) < square(3 * grey_level(grey) - sum)) grey = i;
    const auto v = static_cast<uint32_t>(grey_level(grey));
    const uint32_t grey_rgb = v << 16 | v << 8 | v;
    // The cube's entries come first: a grey only when strictly nearer.
    return distance(grey_rgb, rgb) < distance(cube, rgb) ? GREY_FIRST + grey : cube_entry;
}

int nearest_ansi16(uint32_t rgb) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(XTERM_ANSI16.size()); ++i)
        if (distance(XTERM_ANSI16[static_cast<std::size_t>(i)], rgb) <
            distance(XTERM_ANSI16[static_cast<std::size_t>(best)], rgb))
            best = i;
    return best;
}

uint32_t xterm_ansi16_rgb(int colour) {
    return XTERM_ANSI16[static_cast<std::size_t>(colour & 15)];
}

}  // namespace pc::term
