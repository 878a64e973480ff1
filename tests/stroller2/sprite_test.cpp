// The sprite set: cutting frames from a picture, drawing with index 0
// transparent, and the save-under that erase puts back.
#include "stroller2/sprite.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

constexpr int W = 320;
constexpr int H = 200;
using Buffer = std::vector<uint8_t>;

// A background where every pixel differs from its neighbours.
Buffer pattern(uint32_t salt) {
    // The step of 31 and the modulus 251 make neighbours differ both ways: one column on adds 31,
    // and one row down adds 320 * 31 = 9920, which is 131 modulo 251. The final + 1 keeps every
    // value in 1..251, so a pixel of 0 never comes from here.
    Buffer b(W * H);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>((i * 31 + salt * 7) % 251 + 1);
    return b;
}

// A sheet whose frames have holes: every third pixel is 0.
Buffer sheet() {
    Buffer b(W * H);
    // Across the ten frames cut from columns 0 to 239 the opaque values run from 200 to 249, with
    // five values of its own for each frame, so drawing the wrong frame shows up. Row y = 2 of
    // frame 3 holds 200 + 15 + 2 = 217 wherever it has no hole.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            b[static_cast<std::size_t>(y * W + x)] =
                (x + y) % 3 == 0 ? 0 : static_cast<uint8_t>(200 + (x / 24) * 5 + y % 5);
    return b;
}

uint8_t at(const Buffer& b, int x, int y) {
    return b[static_cast<std::size_t>(y * W + x)];
}

struct Placement {
    int16_t frame;
    int16_t x, y;
};

void PrintTo(const Placement& p, std::ostream* os) {
    *os << "frame " << p.frame << " at " << p.x << "," << p.y;
}

class PutErase : public ::testing::TestWithParam<Placement> {};

TEST_P(PutErase, DrawsTheOpaquePixelsAndEraseRestoresEveryByte) {
    const Placement& p = GetParam();
    const Buffer source = sheet();
    stroller2::Sprite s(12, 24, 24);
    // Frame i comes from column 24 * i, so the last one ends at column 239. The set has room for
    // 12 frames, and the two left over are never drawn here.
    for (int16_t i = 0; i < 10; ++i) s.grab(source.data(), i, static_cast<int16_t>(24 * i), 0);
    const Buffer before = pattern(static_cast<uint32_t>(p.x + p.y));
    Buffer screen = before;
    s.put(p.frame, p.x, p.y, screen.data());
    EXPECT_EQ(s.xsprite, p.x);
    EXPECT_EQ(s.ysprite, p.y);
    // The whole screen is compared, not just the frame's square, so a stray write outside it fails
    // too. A hole in the frame must show the background that was there before.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool inside = x >= p.x && x < p.x + 24 && y >= p.y && y < p.y + 24;
            const uint8_t f = inside ? at(source, 24 * p.frame + x - p.x, y - p.y) : 0;
            ASSERT_EQ(at(screen, x, y), f != 0 ? f : at(before, x, y)) << x << "," << y;
        }
    s.erase(screen.data());
    EXPECT_EQ(screen, before);
}

// The positions reach the limits of the picture: 296 + 24 = 320 and 176 + 24 = 200, so frames
// there end exactly on the last column and the last row.
INSTANTIATE_TEST_SUITE_P(Positions, PutErase,
                         ::testing::Values(Placement{3, 0, 10}, Placement{0, 0, 0},
                                           Placement{5, 150, 77}, Placement{9, 296, 176},
                                           Placement{6, 296, 0}, Placement{1, 0, 176}));

TEST(Sprite, AnAllZeroFrameChangesNothingButIsSaved) {
    const Buffer blank(W * H, 0);
    stroller2::Sprite s(2, 24, 24);
    s.grab(blank.data(), 1, 0, 0);
    const Buffer before = pattern(3);
    Buffer screen = before;
    s.put(1, 40, 60, screen.data());
    EXPECT_EQ(screen, before);
    EXPECT_EQ(s.xsprite, 40);
    EXPECT_EQ(s.ysprite, 60);
    // The save-under is a packed block, 24 bytes to a row and not 320, and it takes the background
    // under transparent pixels as well.
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j)
            ASSERT_EQ(s.savebuffer[static_cast<std::size_t>(i * 24 + j)],
                      at(before, 40 + j, 60 + i));
}

TEST(Sprite, ANonSquareSetTouchesExactlyItsRows) {
    // Every source pixel is opaque, so the drawn area is the full 16 by 8 block: columns 30 to 45
    // and rows 20 to 27. Width and height swapped would fail here, which a square set could not
    // show.
    const Buffer source(W * H, 255);
    stroller2::Sprite s(1, 16, 8);
    s.grab(source.data(), 0, 100, 50);
    Buffer screen(W * H, 0);
    s.put(0, 30, 20, screen.data());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool inside = x >= 30 && x < 46 && y >= 20 && y < 28;
            ASSERT_EQ(at(screen, x, y), inside ? 255 : 0) << x << "," << y;
        }
    s.erase(screen.data());
    EXPECT_EQ(screen, Buffer(W * H, 0));
}

struct GrabCase {
    int16_t x1, y1;
    bool copied;
};

void PrintTo(const GrabCase& c, std::ostream* os) {
    *os << "from " << c.x1 << "," << c.y1;
}

class GrabBounds : public ::testing::TestWithParam<GrabCase> {};

TEST_P(GrabBounds, CopiesOnlyABlockInsideThePicture) {
    const GrabCase& c = GetParam();
    const Buffer source = pattern(11);
    stroller2::Sprite s(1, 24, 24);
    s.grab(source.data(), 0, c.x1, c.y1);
    ASSERT_NE(s.image[0], nullptr) << "the frame is allocated either way";
    // The pattern holds no 0, so a copied pixel cannot be mistaken for the zeros expected of a
    // refused block.
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j)
            ASSERT_EQ(s.image[0][static_cast<std::size_t>(i * 24 + j)],
                      c.copied ? at(source, c.x1 + j, c.y1 + i) : 0)
                << j << "," << i;
}

// Each limit is tried on both sides: 296 + 24 = 320 still fits, while 297 would need a column 320.
// A block that sticks out is refused whole, not clipped.
INSTANTIATE_TEST_SUITE_P(Edges, GrabBounds,
                         ::testing::Values(GrabCase{296, 0, true}, GrabCase{297, 0, false},
                                           GrabCase{0, 176, true}, GrabCase{0, 177, false},
                                           GrabCase{296, 176, true}, GrabCase{-1, 0, false},
                                           GrabCase{0, -1, false}));

TEST(Sprite, OnlyIndexZeroIsTransparent) {
    Buffer source(W * H, 0);
    // The two ends of the opaque range: 255 would be lost if pixels were compared as signed values
    // above zero.
    source[0] = 255;
    source[1] = 1;
    stroller2::Sprite s(1, 24, 24);
    s.grab(source.data(), 0, 0, 0);
    Buffer screen(W * H, 77);
    s.put(0, 10, 10, screen.data());
    EXPECT_EQ(at(screen, 10, 10), 255);
    EXPECT_EQ(at(screen, 11, 10), 1);
    EXPECT_EQ(at(screen, 12, 10), 77);
}

TEST(Sprite, ASecondPutWithoutEraseLeavesTheFirstFrameBehind) {
    Buffer source(W * H, 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x) source[static_cast<std::size_t>(y * W + x)] = x < 24 ? 10 : 20;
    stroller2::Sprite s(2, 24, 24);
    s.grab(source.data(), 0, 0, 0);
    s.grab(source.data(), 1, 24, 0);
    const Buffer before = pattern(5);
    Buffer screen = before;
    s.put(0, 50, 50, screen.data());
    // This is the screen with frame 0 drawn. The second put covers columns 60 to 83 and so saves
    // frame 0's pixels in columns 60 to 73 as its background; erase brings back that state and not
    // the one before both puts.
    Buffer first = screen;
    s.put(1, 60, 50, screen.data());
    s.erase(screen.data());
    EXPECT_EQ(screen, first);
}

}  // namespace
