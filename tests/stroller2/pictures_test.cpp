// The generated pictures as files: standard 320 x 200 PCX of 256 colours,
// one palette shared by all five, the same bytes from every run of the
// generator, a sheet of figures over transparent index 0, and scenes whose
// edges meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "stroller2/pcx.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const char* const PICTURES[] = {"ship.res", "b0.res", "b1.res", "b2.res", "b3.res"};

fs::path res_dir() {
    const char* dir = std::getenv("STROLLER2_RES");
    return dir ? fs::path(dir) : fs::path();
}

Bytes read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

int word(const Bytes& b, std::size_t at) {
    return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}

class PictureFile : public ::testing::TestWithParam<const char*> {};

TEST_P(PictureFile, IsAStandardPcxOf320By200In256Colours) {
    ASSERT_FALSE(res_dir().empty()) << "STROLLER2_RES names the directory of the pictures";
    const Bytes f = read_file(res_dir() / GetParam());
    ASSERT_GT(f.size(), 128u + 769u);
    EXPECT_EQ(f[0], 10) << "manufacturer";
    EXPECT_EQ(f[1], 5) << "version";
    EXPECT_EQ(f[2], 1) << "run-length encoded";
    EXPECT_EQ(f[3], 8) << "bits per pixel";
    EXPECT_EQ(word(f, 4), 0);
    EXPECT_EQ(word(f, 6), 0);
    EXPECT_EQ(word(f, 8), 319);
    EXPECT_EQ(word(f, 10), 199);
    EXPECT_EQ(f[65], 1) << "colour planes";
    EXPECT_EQ(word(f, 66), 320) << "bytes per line";
    const std::size_t marker = f.size() - 769;
    EXPECT_EQ(f[marker], 0x0C) << "the 256-colour palette's marker";

    // The encoded rows fill the space up to the marker exactly, each row
    // encoded on its own: no run crosses a row's end, no count is 0.
    std::size_t i = 128;
    for (int y = 0; y < 200; ++y) {
        int x = 0;
        while (x < 320) {
            ASSERT_LT(i, marker) << "the data ends in row " << y;
            const uint8_t b = f[i++];
            int n = 1;
            if (b >= 0xC0) {
                n = b & 0x3F;
                ASSERT_GT(n, 0) << "a run of 0 at byte " << i - 1;
                ++i;
            }
            x += n;
        }
        ASSERT_EQ(x, 320) << "a run crosses the end of row " << y;
    }
    EXPECT_EQ(i, marker) << "bytes left over between the image and the palette";
}

INSTANTIATE_TEST_SUITE_P(Generated, PictureFile, ::testing::ValuesIn(PICTURES),
                         [](const auto& info) {
                             const std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

TEST(Pictures, ShareOnePalette) {
    ASSERT_FALSE(res_dir().empty());
    const Bytes sheet = read_file(res_dir() / "ship.res");
    ASSERT_GE(sheet.size(), 768u);
    const Bytes palette(sheet.end() - 768, sheet.end());
    for (const char* scene : {"b0.res", "b1.res", "b2.res", "b3.res"}) {
        const Bytes f = read_file(res_dir() / scene);
        ASSERT_GE(f.size(), 768u);
        EXPECT_TRUE(std::equal(palette.begin(), palette.end(), f.end() - 768)) << scene;
    }
}

TEST(Pictures, EveryRunOfTheGeneratorWritesTheSameBytes) {
    ASSERT_FALSE(res_dir().empty());
    const support::TempDir temp("stroller2-pictures");
    const fs::path& base = temp.path();
    for (const char* run : {"a", "b"}) {
        fs::create_directories(base / run);
        const std::string command =
            std::string("'") + MAKE_PICTURES + "' '" + (base / run).string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    for (const char* p : PICTURES) {
        const Bytes built = read_file(res_dir() / p);
        ASSERT_FALSE(built.empty()) << p;
        EXPECT_EQ(read_file(base / "a" / p), built) << p;
        EXPECT_EQ(read_file(base / "b" / p), built) << p;
    }
}

// ---- what the pictures show -------------------------------------------------

struct Picture {
    stroller2::pcx_struct pcx;
    uint8_t at(int x, int y) const { return pcx.image[static_cast<std::size_t>(y) * 320 + x]; }
};

Picture load(const char* name) {
    Picture p;
    stroller2::Pcx loader;
    EXPECT_EQ(loader.load((res_dir() / name).string().c_str(), &p.pcx), 0) << name;
    if (!p.pcx.image) p.pcx.image = std::make_unique<uint8_t[]>(stroller2::PCX_IMAGE_BYTES);
    return p;
}

// Pixels in which slot a differs from slot b, slot a mirrored when asked.
int differing(const Picture& sheet, int a, int b, bool mirror_a) {
    int n = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            n += sheet.at(24 * a + (mirror_a ? 23 - x : x), y) != sheet.at(24 * b + x, y);
    return n;
}

TEST(Pictures, TheSheetHoldsTenFiguresOverTransparentIndexZero) {
    const Picture sheet = load("ship.res");
    for (int slot = 0; slot < 10; ++slot) {
        int drawn = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) drawn += sheet.at(24 * slot + x, y) != 0;
        EXPECT_GT(drawn, 24 * 24 / 8) << "slot " << slot << " holds a figure";
        EXPECT_LT(drawn, 24 * 24 / 2) << "slot " << slot << " shows the scene around its figure";
        for (const auto& [x, y] : {std::pair{0, 0}, {23, 0}, {0, 23}, {23, 23}})
            EXPECT_EQ(sheet.at(24 * slot + x, y), 0) << "slot " << slot << " corner " << x;
    }
    // Each walk plays two different poses, and the standing figure is neither.
    EXPECT_GT(differing(sheet, 0, 1, false), 0);
    EXPECT_GT(differing(sheet, 5, 6, false), 0);
    for (int walking : {0, 1, 5, 6}) EXPECT_GT(differing(sheet, 3, walking, false), 0) << walking;
    // The left walk faces the other way from the right walk: mirrored, its
    // poses are nearer the right walk's than as they stand.
    for (const auto& [left, right] : {std::pair{0, 5}, {1, 6}})
        EXPECT_LT(differing(sheet, left, right, true), differing(sheet, left, right, false))
            << "slots " << left << " and " << right;
}

// The colour step between neighbouring columns x of a and x2 of b, summed
// over the rows, through the sheet's palette.
long column_step(const Picture& a, int x, const Picture& b, int x2, const Bytes& palette) {
    long sum = 0;
    for (int y = 0; y < 200; ++y)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(palette[3 * a.at(x, y) + c] - palette[3 * b.at(x2, y) + c]);
    return sum;
}

TEST(Pictures, EachSceneGoesOnWhereTheOneBeforeEnds) {
    const Picture sheet = load("ship.res");
    const Bytes palette(sheet.pcx.palette.begin(), sheet.pcx.palette.end());
    const Picture scenes[] = {load("b0.res"), load("b1.res"), load("b2.res"), load("b3.res")};
    for (int n = 0; n < 3; ++n) {
        const Picture& left = scenes[n];
        const Picture& right = scenes[n + 1];
        // The seam is no harder a step than a typical one inside the scenes.
        std::vector<long> inside;
        for (int x = 0; x < 319; ++x) {
            inside.push_back(column_step(left, x, left, x + 1, palette));
            inside.push_back(column_step(right, x, right, x + 1, palette));
        }
        std::nth_element(inside.begin(), inside.begin() + inside.size() / 2, inside.end());
        const long median = inside[inside.size() / 2];
        EXPECT_LE(column_step(left, 319, right, 0, palette), 2 * median)
            << "b" << n << ".res and b" << n + 1 << ".res";
    }
}

}  // namespace
