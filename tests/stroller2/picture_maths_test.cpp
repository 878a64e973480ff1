// The picture's arithmetic against values worked out by hand: where the 4:3
// picture sits in a window, which source pixel each output pixel shows, and
// the DAC's 6-bit levels as 8-bit colours.
#include "stroller2/pc/picture_maths.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "support/print_name.h"

namespace {

using support::PrintTo;  // a window prints as its name

struct RectCase {
    const char* name;
    int w, h;
    pc::PictureRect rect;
};

class PictureRectTest : public testing::TestWithParam<RectCase> {};

TEST_P(PictureRectTest, IsTheLargestCentred4To3Rectangle) {
    const RectCase& c = GetParam();
    EXPECT_EQ(pc::picture_rect(c.w, c.h), c.rect);
}

INSTANTIATE_TEST_SUITE_P(Windows, PictureRectTest,
                         testing::Values(
                             // The default window: exactly 4:3, no bars.
                             RectCase{"Default960x720", 960, 720, {0, 0, 960, 720}},
                             // Wider than 4:3: bars beside.
                             RectCase{"Wide1280x720", 1280, 720, {160, 0, 960, 720}},
                             // Taller than 4:3: bars above and below.
                             RectCase{"Square800x800", 800, 800, {0, 100, 800, 600}},
                             // 200 * 4 / 3 = 266.67: the width rounds down, the odd pixel of the
                             // bars goes to the right.
                             RectCase{"Odd321x200", 321, 200, {27, 0, 266, 200}},
                             RectCase{"Tiny4x3", 4, 3, {0, 0, 4, 3}},
                             // Too small for a single row: nothing shown, nothing negative.
                             RectCase{"Tiny1x1", 1, 1, {0, 0, 1, 0}},
                             RectCase{"Empty", 0, 0, {0, 0, 0, 0}}),
                         [](const testing::TestParamInfo<RectCase>& info) {
                             return std::string(info.param.name);
                         });

struct DacCase {
    uint8_t six_bit;
    uint8_t eight_bit;
};

void PrintTo(const DacCase& c, std::ostream* os) {
    *os << "level " << int{c.six_bit};
}

class DacTest : public testing::TestWithParam<DacCase> {};

TEST_P(DacTest, RepeatsTheTopBitsBelow) {
    EXPECT_EQ(pc::dac_to_8bit(GetParam().six_bit), GetParam().eight_bit);
}

INSTANTIATE_TEST_SUITE_P(Levels, DacTest,
                         testing::Values(DacCase{0, 0}, DacCase{1, 4}, DacCase{32, 130},
                                         DacCase{63, 255},
                                         // Only the low six bits are the DAC's.
                                         DacCase{64 + 63, 255}));

std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}

// 960 x 720 is three output columns per source column and 3.6 output rows
// per source row: rows 0-3 show source row 0, rows 4-6 source row 1.
TEST(PictureMap, ScalesTheDefaultWindowByNearestNeighbour) {
    pc::PictureMap map;
    map.fit(960, 720);
    EXPECT_EQ(map.picture, (pc::PictureRect{0, 0, 960, 720}));
    ASSERT_EQ(map.column.size(), 960u);
    ASSERT_EQ(map.row.size(), 720u);
    EXPECT_EQ(map.column[0], 0);
    EXPECT_EQ(map.column[2], 0);
    EXPECT_EQ(map.column[3], 1);
    EXPECT_EQ(map.column[959], 319);
    EXPECT_EQ(map.row[3], 0);
    EXPECT_EQ(map.row[4], 1);
    EXPECT_EQ(map.row[6], 1);
    EXPECT_EQ(map.row[7], 2);
    EXPECT_EQ(map.row[719], 199);
    EXPECT_EQ(map.first_row[0], 0);
    EXPECT_EQ(map.first_row[1], 4);
    EXPECT_EQ(map.first_row[2], 7);
    EXPECT_EQ(map.first_row[pc::VGA_HEIGHT], 720);
}

// 266 columns from 320: each output column shows the source column under its
// centre, so some source columns are skipped (2 among them); the rows map
// one to one.
TEST(PictureMap, SkipsSourceColumnsWhenNarrower) {
    pc::PictureMap map;
    map.fit(321, 200);
    ASSERT_EQ(map.column.size(), 266u);
    EXPECT_EQ(map.column[0], 0);
    EXPECT_EQ(map.column[1], 1);
    EXPECT_EQ(map.column[2], 3);
    EXPECT_EQ(map.column[265], 319);
    for (int y = 0; y < pc::VGA_HEIGHT; ++y) {
        EXPECT_EQ(map.row[at(y)], y) << "row " << y;
        EXPECT_EQ(map.first_row[at(y)], y) << "row " << y;
    }
    EXPECT_EQ(map.first_row[pc::VGA_HEIGHT], 200);
}

// Three output rows show source rows 33, 100 and 166; a source row in
// between starts where the next shown one does, and those after the last
// shown one start past the end, so a changed band of skipped rows draws
// nothing.
TEST(PictureMap, SkippedRowsStartAtTheNextShownRow) {
    pc::PictureMap map;
    map.fit(4, 3);
    ASSERT_EQ(map.row.size(), 3u);
    EXPECT_EQ(map.row[0], 33);
    EXPECT_EQ(map.row[1], 100);
    EXPECT_EQ(map.row[2], 166);
    EXPECT_EQ(map.first_row[0], 0);
    EXPECT_EQ(map.first_row[33], 0);
    EXPECT_EQ(map.first_row[34], 1);
    EXPECT_EQ(map.first_row[100], 1);
    EXPECT_EQ(map.first_row[101], 2);
    EXPECT_EQ(map.first_row[166], 2);
    EXPECT_EQ(map.first_row[167], 3);
    EXPECT_EQ(map.first_row[pc::VGA_HEIGHT], 3);
}

// A place of another shape than 4:3 (half cells that are not square): 69
// columns and 48 rows, each source column and row under its output's
// centre, the place kept as given.
TEST(PictureMap, FitsAPlaceOfAnyShape) {
    pc::PictureMap map;
    map.fit_to({5, 0, 69, 48});
    EXPECT_EQ(map.picture, (pc::PictureRect{5, 0, 69, 48}));
    ASSERT_EQ(map.column.size(), 69u);
    ASSERT_EQ(map.row.size(), 48u);
    EXPECT_EQ(map.column[0], 2);  // (0.5 x 320 / 69)
    EXPECT_EQ(map.column[68], 317);
    EXPECT_EQ(map.row[0], 2);  // (0.5 x 200 / 48)
    EXPECT_EQ(map.row[47], 197);
    EXPECT_EQ(map.first_row[pc::VGA_HEIGHT], 48);
}

// A window too small to show a row maps nothing and leaves every band empty.
TEST(PictureMap, ShowsNothingInAWindowWithoutRows) {
    pc::PictureMap map;
    map.fit(1, 1);
    EXPECT_TRUE(map.row.empty());
    EXPECT_EQ(map.column.size(), 1u);
    for (int y = 0; y <= pc::VGA_HEIGHT; ++y) EXPECT_EQ(map.first_row[at(y)], 0) << "row " << y;
}

}  // namespace
