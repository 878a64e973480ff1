#pragma once
// A set of equally sized frames cut from a 320 x 200 picture, drawn into a
// 320-byte-per-row buffer with index 0 transparent, and one save-under area
// that puts back what the last drawing covered.
#include <cstdint>
#include <memory>

namespace stroller2 {

class Sprite {
  public:
    // A table of `num_sprites` empty frame slots of w x h pixels.
    Sprite(int16_t num_sprites, int16_t w, int16_t h);
    // Allocates frame `sprite_num` and copies the w x h block at (x1, y1) of
    // `buffer` into it; a block that is not wholly inside the picture is not
    // copied and the frame stays all 0 (transparent).
    void grab(const uint8_t* buffer, int16_t sprite_num, int16_t x1, int16_t y1);
    // Draws frame `sprite_num` at (x, y) of `screen`, saving every pixel it
    // covers. No clipping: the caller keeps the frame inside the buffer.
    void put(int16_t sprite_num, int16_t x, int16_t y, uint8_t* screen);
    // Writes back what the last `put` covered, at that put's position.
    void erase(uint8_t* screen);

    std::unique_ptr<std::unique_ptr<uint8_t[]>[]> image;
    int16_t width;
    int16_t height;
    int16_t xsprite = 0;
    int16_t ysprite = 0;
    std::unique_ptr<uint8_t[]> savebuffer;
};

}  // namespace stroller2
