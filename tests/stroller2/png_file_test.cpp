// The PNG writer: pictures of either layout read back pixel for pixel by
// SDL2_image's decoder, whether encoded in memory or written to a file, and
// a file that cannot be made told with a reason.
#include "stroller2/png/png_file.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Shape {
    const char* name;
    png::Layout layout;
    int width;
    int height;
    bool noise;  // pixels no compression shrinks
};

void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name;
}

std::size_t bytes_per_pixel(png::Layout layout) {
    return layout == png::Layout::Rgb ? 3 : 4;
}

// A gradient with every opacity from clear to opaque, or random bytes.
std::vector<uint8_t> pixels_for(const Shape& s) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(s.width) * s.height *
                                bytes_per_pixel(s.layout));
    std::mt19937 random(7);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = s.noise ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(i * 37 + i / 5);
    return pixels;
}

// The decoded picture as 4 bytes a pixel, red first; empty when it is not a
// picture of the size asked.
std::vector<uint8_t> decoded_rgba(SDL_Surface* loaded, int width, int height) {
    if (!loaded) {
        ADD_FAILURE() << IMG_GetError();
        return {};
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    std::vector<uint8_t> out;
    if (rgba && rgba->w == width && rgba->h == height) {
        for (int y = 0; y < height; ++y) {
            const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
            out.insert(out.end(), row, row + 4 * width);
        }
    }
    if (rgba) SDL_FreeSurface(rgba);
    return out;
}

// What the decoder should give back: the pixels, opaque where the layout
// has no opacity.
std::vector<uint8_t> as_rgba(const Shape& s, const std::vector<uint8_t>& pixels) {
    if (s.layout == png::Layout::Rgba) return pixels;
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i),
                   pixels.begin() + static_cast<std::ptrdiff_t>(i + 3));
        out.push_back(255);
    }
    return out;
}

class RoundTrip : public testing::TestWithParam<Shape> {
  protected:
    void SetUp() override {
        pixels = pixels_for(GetParam());
        picture = {.width = GetParam().width,
                   .height = GetParam().height,
                   .layout = GetParam().layout,
                   .pixels = pixels.data()};
    }
    std::vector<uint8_t> pixels;
    png::Picture picture;
};

TEST_P(RoundTrip, EncodedInMemory) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(png::encode(picture, file, error)) << error;
    EXPECT_EQ(error, "");
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(file.size(), sizeof signature);
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), file.begin()));
    SDL_Surface* loaded =
        IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    EXPECT_EQ(decoded_rgba(loaded, picture.width, picture.height), as_rgba(GetParam(), pixels));
}

TEST_P(RoundTrip, WrittenToAFile) {
    const support::TempDir dir("png-file");
    const std::string path = (dir.path() / "picture.png").string();
    std::string error;
    ASSERT_TRUE(png::write_file(path, picture, error)) << error;
    EXPECT_EQ(decoded_rgba(IMG_Load(path.c_str()), picture.width, picture.height),
              as_rgba(GetParam(), pixels));
    // The same bytes as encoded in memory: one encoder behind both.
    std::vector<uint8_t> file;
    ASSERT_TRUE(png::encode(picture, file, error)) << error;
    EXPECT_EQ(support::read_file(path), std::string(file.begin(), file.end()));
}

// Rows whose length is no multiple of 4 find a padded row length out; noise
// finds out a room too small for a picture that does not compress.
INSTANTIATE_TEST_SUITE_P(Shapes, RoundTrip,
                         testing::Values(Shape{"rgb_odd_rows", png::Layout::Rgb, 5, 3, false},
                                         Shape{"rgba_odd_size", png::Layout::Rgba, 7, 2, false},
                                         Shape{"rgb_noise", png::Layout::Rgb, 320, 200, true},
                                         Shape{"rgba_noise", png::Layout::Rgba, 256, 256, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriteFile, NoFolderGivesAReasonAndNoFile) {
    const support::TempDir dir("png-file");
    const fs::path path = dir.path() / "missing" / "picture.png";
    const uint8_t pixel[4] = {1, 2, 3, 4};
    const png::Picture picture{
        .width = 1, .height = 1, .layout = png::Layout::Rgba, .pixels = pixel};
    std::string error;
    EXPECT_FALSE(png::write_file(path.string(), picture, error));
    EXPECT_NE(error, "");
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
