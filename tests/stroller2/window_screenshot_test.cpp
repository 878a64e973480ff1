// The window's screenshot: the picture through the DAC as a PNG that an
// independent decoder reads back, under the first free name, never over an
// existing file.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "stroller2/pc/machine.h"
#include "stroller2/pc/sdl/screenshot.h"
#include "support/print_name.h"
#include "support/temp_dir.h"

namespace {

// The cases below print as their names.
using support::PrintTo;

namespace fs = std::filesystem;
using support::read_file;

// Each test in a directory of its own, made the current one.
class InScratchDir : public testing::Test {
  protected:
    void SetUp() override { dir_.emplace("stroller2-shots", support::TempDir::Enter); }
    void TearDown() override { dir_.reset(); }
    static void write_file(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    const fs::path& dir() const { return dir_->path(); }
    std::optional<support::TempDir> dir_;
};

// Every colour register different, with the 6-bit extremes among them, and
// every register on screen.
pc::Machine pattern() {
    pc::Machine m;
    for (int i = 0; i < 256; ++i)
        m.dac[static_cast<std::size_t>(i)] = {static_cast<uint8_t>(i & 63),
                                              static_cast<uint8_t>((i * 5 + 7) & 63),
                                              static_cast<uint8_t>(63 - (i >> 2))};
    for (int y = 0; y < pc::VGA_HEIGHT; ++y)
        for (int x = 0; x < pc::VGA_WIDTH; ++x)
            m.vram[static_cast<std::size_t>(y * pc::VGA_WIDTH + x)] =
                static_cast<uint8_t>((x + 3 * y) ^ (y >> 3));
    return m;
}

// The VGA shows a 6-bit value v as the 8-bit v * 4 + v / 16: 0 stays 0 and
// 63 is full intensity.
uint8_t shown(uint8_t v) {
    return static_cast<uint8_t>(v * 4 + v / 16);
}

TEST(ShownIntensity, SpansTheWholeRange) {
    const std::pair<uint8_t, uint8_t> pairs[] = {{0, 0},    {1, 4},    {15, 60},  {16, 65},
                                                 {32, 130}, {47, 190}, {48, 195}, {63, 255}};
    for (auto [six, eight] : pairs) EXPECT_EQ(shown(six), eight) << int(six);
}

// The number of pixels of the PNG that differ from the machine's picture.
long differences(const char* png, const pc::Machine& m) {
    SDL_Surface* loaded = IMG_Load(png);
    if (!loaded) {
        ADD_FAILURE() << IMG_GetError();
        return -1;
    }
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!rgb || rgb->w != pc::VGA_WIDTH || rgb->h != pc::VGA_HEIGHT) {
        ADD_FAILURE() << "not a 320x200 picture";
        if (rgb) SDL_FreeSurface(rgb);
        return -1;
    }
    long wrong = 0;
    for (int y = 0; y < pc::VGA_HEIGHT; ++y)
        for (int x = 0; x < pc::VGA_WIDTH; ++x) {
            const uint8_t* p = static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch + 3 * x;
            const pc::DacEntry& d = m.dac[m.vram[static_cast<std::size_t>(y * pc::VGA_WIDTH + x)]];
            if (p[0] != shown(d.r) || p[1] != shown(d.g) || p[2] != shown(d.b)) ++wrong;
        }
    SDL_FreeSurface(rgb);
    return wrong;
}

TEST_F(InScratchDir, SavesThePictureThroughTheDac) {
    const pc::Machine m = pattern();
    std::string error;
    EXPECT_EQ(pc::save_screenshot(m, error), "stroller2-000.png");
    EXPECT_EQ(error, "");
    EXPECT_EQ(differences("stroller2-000.png", m), 0);
}

TEST_F(InScratchDir, NextShotTakesTheNextNumber) {
    pc::Machine m = pattern();
    std::string error;
    ASSERT_EQ(pc::save_screenshot(m, error), "stroller2-000.png");
    m.dac[m.vram[0]] = {63, 0, 0};
    ASSERT_EQ(pc::save_screenshot(m, error), "stroller2-001.png");
    EXPECT_EQ(differences("stroller2-001.png", m), 0);
    EXPECT_GT(differences("stroller2-000.png", m), 0) << "the first shot was overwritten";
}

// Names already taken, by files or links of any kind, and the name the shot
// then gets.
struct Taken {
    const char* name;
    std::set<int> files;
    std::set<int> dangling_links;
    const char* expected;
};

class FreeNameTest : public InScratchDir, public testing::WithParamInterface<Taken> {};

TEST_P(FreeNameTest, LeavesEveryTakenNameAlone) {
    const Taken& t = GetParam();
    for (int n : t.files) write_file(pc::screenshot_name(n), "keep " + std::to_string(n));
    for (int n : t.dangling_links) fs::create_symlink(dir() / "elsewhere", pc::screenshot_name(n));
    std::string error;
    EXPECT_EQ(pc::save_screenshot(pattern(), error), t.expected) << error;
    for (int n : t.files) EXPECT_EQ(read_file(pc::screenshot_name(n)), "keep " + std::to_string(n));
    for (int n : t.dangling_links) EXPECT_TRUE(fs::is_symlink(pc::screenshot_name(n)));
    EXPECT_FALSE(fs::exists(dir() / "elsewhere")) << "a link was followed";
}

INSTANTIATE_TEST_SUITE_P(Names, FreeNameTest,
                         testing::Values(Taken{"NoneTaken", {}, {}, "stroller2-000.png"},
                                         Taken{"FirstTaken", {0}, {}, "stroller2-001.png"},
                                         Taken{"GapFilled", {0, 2}, {}, "stroller2-001.png"},
                                         Taken{"LinkToNowhere", {}, {0}, "stroller2-001.png"},
                                         Taken{"FileAndLink", {0}, {1}, "stroller2-002.png"}),
                         [](const testing::TestParamInfo<Taken>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(InScratchDir, AllNamesTakenSaysSo) {
    for (int n = 0; n < pc::SCREENSHOT_NAMES; ++n) write_file(pc::screenshot_name(n), "");
    std::string error;
    EXPECT_EQ(pc::save_screenshot(pattern(), error), "");
    EXPECT_EQ(error, "stroller2-000.png to stroller2-999.png are all taken");
    EXPECT_EQ(read_file("stroller2-999.png"), "");
}

TEST_F(InScratchDir, UnwritableDirectoryNamesFileAndReason) {
    // The current directory is gone: no file can be created in it, whoever
    // runs the test.
    fs::remove(dir());
    std::string error;
    EXPECT_EQ(pc::save_screenshot(pattern(), error), "");
    EXPECT_EQ(error, "stroller2-000.png: No such file or directory");
}

// A file that takes only its first bytes (a file size limit fails the write
// as a full disk does): the system's reason, not the encoder's, and nothing
// left behind.
TEST_F(InScratchDir, FileCutShortNamesTheSystemsReason) {
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto old_action = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing
    struct rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const std::string name = pc::save_screenshot(pattern(), error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_action);
    EXPECT_EQ(name, "");
    EXPECT_EQ(error, "stroller2-000.png: File too large");
    EXPECT_FALSE(fs::exists("stroller2-000.png"));
}

// Where a shot goes: the current directory while it can be written, then
// the pictures folder, then the home folder.
struct FolderCase {
    const char* name;
    std::vector<std::string> writable;  // "." the current directory
    const char* xdg;                    // null: unset
    const char* home;
    const char* want;
};

std::vector<std::string> g_writable;

class Folder : public testing::TestWithParam<FolderCase> {};

TEST_P(Folder, IsTheFirstThatCanBeWritten) {
    g_writable = GetParam().writable;
    const auto fake = [](const char* d) {
        return std::find(g_writable.begin(), g_writable.end(), d) != g_writable.end();
    };
    EXPECT_EQ(pc::screenshot_folder(GetParam().xdg, GetParam().home, fake), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Screenshots, Folder,
    testing::Values(FolderCase{"here", {".", "/p", "/h"}, "/p", "/h", "."},
                    FolderCase{"pictures", {"/p", "/h"}, "/p", "/h", "/p"},
                    FolderCase{"home_without_pictures", {"/h"}, nullptr, "/h", "/h"},
                    FolderCase{"home_when_pictures_is_read_only", {"/h"}, "/p", "/h", "/h"},
                    FolderCase{"empty_pictures_skipped", {"", "/h"}, "", "/h", "/h"},
                    // Nothing writable: the current directory, whose reason is told.
                    FolderCase{"none", {}, "/p", nullptr, "."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InScratchDir, SavesIntoTheFolderGivenAndNamesThePath) {
    fs::create_directory("pictures");
    std::string error;
    const std::string folder = (dir() / "pictures").string();
    EXPECT_EQ(pc::save_screenshot(pattern(), folder, error), folder + "/stroller2-000.png");
    EXPECT_EQ(error, "");
    EXPECT_EQ(differences((folder + "/stroller2-000.png").c_str(), pattern()), 0);
    EXPECT_FALSE(fs::exists("stroller2-000.png"));
}

TEST(ScreenshotName, HasThreeDigits) {
    EXPECT_EQ(pc::screenshot_name(0), "stroller2-000.png");
    EXPECT_EQ(pc::screenshot_name(42), "stroller2-042.png");
    EXPECT_EQ(pc::screenshot_name(pc::SCREENSHOT_NAMES - 1), "stroller2-999.png");
}

}  // namespace
