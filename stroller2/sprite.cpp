/*
 * Frames are cut from a picture by grab, drawn by put and removed by erase. The last two share one
 * save area and one position, so a put needs its erase, on the same buffer, before the next put;
 * otherwise the earlier background is lost.
 */
#include "stroller2/sprite.h"

#include <cstddef>
#include <cstring>

#include "stroller2/screen.h"

namespace stroller2 {

namespace {

std::size_t area(int16_t w, int16_t h) {
    return static_cast<std::size_t>(w) * h;
}

}  // namespace

Sprite::Sprite(int16_t num_sprites, int16_t w, int16_t h)
    : image(std::make_unique<std::unique_ptr<uint8_t[]>[]>(static_cast<std::size_t>(num_sprites))),
      width(w),
      height(h),
      savebuffer(std::make_unique<uint8_t[]>(area(w, h))) {}

void Sprite::grab(const uint8_t* buffer, int16_t sprite_num, int16_t x1, int16_t y1) {
    auto& frame = image[static_cast<std::size_t>(sprite_num)];
    // The new array starts zeroed, which is what makes the frame transparent on the early return
    // below.
    frame = std::make_unique<uint8_t[]>(area(width, height));
    // Reading left of or above the picture would leave the buffer as surely
    // as reading past its right or bottom edge.
    if (x1 < 0 || y1 < 0 || x1 + width > SCREEN_WIDTH || y1 + height > SCREEN_HEIGHT) return;
    for (int i = 0; i < height; ++i)
        std::memcpy(&frame[static_cast<std::size_t>(i) * width],
                    buffer + static_cast<std::ptrdiff_t>(y1 + i) * SCREEN_WIDTH + x1,
                    static_cast<std::size_t>(width));
}

void Sprite::put(int16_t sprite_num, int16_t x, int16_t y, uint8_t* screen) {
    // The slot must have been filled by grab; until then it holds null.
    const uint8_t* frame = image[static_cast<std::size_t>(sprite_num)].get();
    std::size_t s = 0;
    std::ptrdiff_t p = static_cast<std::ptrdiff_t>(y) * SCREEN_WIDTH + x;
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j, ++s, ++p) {
            // Saved under transparent pixels too, so erase can copy whole rows without looking at
            // the frame.
            savebuffer[s] = screen[p];
            if (frame[s] != 0) screen[p] = frame[s];
        }
        // The inner loop moved p by width; for width 40, adding 280 reaches the next row's first
        // column.
        p += SCREEN_WIDTH - width;
    }
    // Kept for erase, since the caller may change its own coordinates before calling it.
    xsprite = x;
    ysprite = y;
}

void Sprite::erase(uint8_t* screen) {
    for (int i = 0; i < height; ++i)
        std::memcpy(screen + static_cast<std::ptrdiff_t>(ysprite + i) * SCREEN_WIDTH + xsprite,
                    &savebuffer[static_cast<std::size_t>(i) * width],
                    static_cast<std::size_t>(width));
}

}  // namespace stroller2
