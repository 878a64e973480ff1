// The PCX loader on small hand-made files, and on the generated pictures
// against SDL2_image's independent decoder.
#include "stroller2/pcx.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "support/pcx_writer.h"

namespace {

namespace pcx = support::pcx;
using pcx::Bytes;
using pcx::concat;
using stroller2::PCX_IMAGE_BYTES;
using stroller2::PCX_PALETTE_BYTES;

std::string write_file(const std::string& name, const Bytes& bytes) {
    const std::string path = ::testing::TempDir() + "pcx_test_" + name;
    pcx::write(path, bytes);
    return path;
}

// ---- the encoded bytes after the header -------------------------------------

struct DecodeCase {
    const char* name;
    Bytes data;      // what follows the header; the file ends after it
    Bytes expected;  // the first pixels; every later one is 255 (end of file)
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesThePixelsThenTwoFiftyFiveWhereTheFileEnds) {
    const DecodeCase& c = GetParam();
    stroller2::Pcx loader;
    stroller2::pcx_struct pic;
    ASSERT_EQ(loader.load(write_file(c.name, concat({pcx::header(), c.data})).c_str(), &pic), 0);
    ASSERT_NE(pic.image, nullptr);
    for (std::size_t i = 0; i < c.expected.size(); ++i)
        ASSERT_EQ(pic.image[i], c.expected[i]) << "pixel " << i;
    for (std::size_t i = c.expected.size(); i < PCX_IMAGE_BYTES; ++i)
        ASSERT_EQ(pic.image[i], 255) << "pixel " << i;
}

Bytes repeat(uint8_t v, std::size_t n) {
    return Bytes(n, v);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Decode,
    ::testing::Values(
        DecodeCase{"run_of_five", {0xC5, 0x07}, repeat(7, 5)},
        DecodeCase{"run_of_one", {0xC1, 0x07}, {7}},
        DecodeCase{"run_of_63", {0xFF, 0x07}, repeat(7, 63)},
        DecodeCase{"byte_below_c0_is_a_pixel", {0xBF}, {191}},
        DecodeCase{"literals_and_runs_mixed",
                   {0x01, 0xC3, 0xC0, 0x00, 0xC2, 0x05},
                   {1, 0xC0, 0xC0, 0xC0, 0, 5, 5}},
        // A zero-length run makes no pixel: the next byte fills the position.
        DecodeCase{"zero_length_run_is_skipped", {0xC0, 0x09, 0x05}, {5}},
        DecodeCase{"zero_length_runs_in_a_row", {0xC0, 0x09, 0xC0, 0x08, 0xC2, 0x04}, {4, 4}},
        // A run cut short by the end of the file: its value is the EOF byte.
        DecodeCase{"file_ends_after_a_run_byte", {0x01, 0xC5}, {1}},
        DecodeCase{"no_data_at_all", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The same bytes cut into pieces of every size from 1 to 9, so that a cut
// falls between a run byte and its value, decode as they do whole.
TEST(PcxDecoder, BytesInPiecesDecodeAsTheyDoWhole) {
    const Bytes data = {0x01, 0xC3, 0xC0, 0x00, 0xC2, 0x05, 0xC0, 0x09, 0xBF, 0xC4,
                        0xFE, 0x02, 0xC1, 0xC1, 0xFF, 0x33, 0xC1, 0x07, 0x08};
    Bytes whole(PCX_IMAGE_BYTES);
    stroller2::PcxDecoder one(whole.data());
    one.feed(data);
    one.finish();
    for (std::size_t piece = 1; piece <= 9; ++piece) {
        Bytes pieces(PCX_IMAGE_BYTES, 0x5A);
        stroller2::PcxDecoder decoder(pieces.data());
        for (std::size_t at = 0; at < data.size(); at += piece)
            decoder.feed(std::span(data).subspan(at, std::min(piece, data.size() - at)));
        decoder.finish();
        ASSERT_EQ(pieces, whole) << "pieces of " << piece;
    }
    EXPECT_EQ(whole[0], 1);
    EXPECT_EQ(whole[7], 0xBF);
    EXPECT_EQ(whole[8], 0xFE);
    EXPECT_EQ(whole[76], 0x33);
    EXPECT_EQ(whole[77], 7);
    EXPECT_EQ(whole[78], 8);
    EXPECT_EQ(whole[79], 0xFF);
}

// The loader reads a file in blocks: a run byte that ends one block takes
// its value from the first byte of the next. Zero-length runs (no pixels)
// fill the first block, so its last byte is a run byte.
TEST(Pcx, ARunByteAtTheEndOfABlockTakesItsValueFromTheNext) {
    constexpr std::size_t block = 64 * 1024;
    Bytes data;
    while (data.size() < block - 2) data.insert(data.end(), {0xC0, 0x09});
    data.insert(data.end(), {0x05, 0xC3, 0x07});
    ASSERT_EQ(data[block - 1], 0xC3);
    stroller2::Pcx loader;
    stroller2::pcx_struct pic;
    const auto path = write_file("block_edge", concat({pcx::header(), data}));
    ASSERT_EQ(loader.load(path.c_str(), &pic), 0);
    const Bytes expected = {5, 7, 7, 7, 255};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(pic.image[i], expected[i]) << i;
}

// Runs cross row ends; the 64000th pixel ends the decoding mid-run.
TEST(Pcx, ARunPastTheLastPixelIsCutAndTheSurplusIgnored) {
    Bytes data;
    for (int i = 0; i < 1015; ++i) data.insert(data.end(), {0xFF, 0x07});  // 63945 pixels
    data.insert(data.end(), {0xFF, 0x09, 0xC5, 0x33, 0x11});  // 55 fit, the rest is surplus
    Bytes palette(PCX_PALETTE_BYTES);
    for (std::size_t k = 0; k < palette.size(); ++k) palette[k] = static_cast<uint8_t>(k * 7);
    stroller2::Pcx loader;
    stroller2::pcx_struct pic;
    const auto path = write_file("cut", concat({pcx::header(), data, {0x0C}, palette}));
    ASSERT_EQ(loader.load(path.c_str(), &pic), 0);
    EXPECT_EQ(pic.image[63944], 7);
    for (std::size_t i = 63945; i < PCX_IMAGE_BYTES; ++i) ASSERT_EQ(pic.image[i], 9) << i;
    for (std::size_t k = 0; k < palette.size(); ++k)
        ASSERT_EQ(pic.palette[k], palette[k] >> 2) << "palette byte " << k;
}

TEST(Pcx, TheHeaderIsKeptAsReadAndDescribesNothingToTheDecoder) {
    Bytes data = {0xC5, 0x07, 0x03};
    data.resize(800, 0x01);
    Bytes odd = pcx::header();
    odd[3] = 4;           // 16 colours
    odd[8] = 639 & 0xFF;  // 640 x 480
    odd[9] = 639 >> 8;
    odd[10] = 479 & 0xFF;
    odd[11] = 479 >> 8;
    odd[65] = 4;   // four planes
    odd[66] = 80;  // 80 bytes per line
    odd[67] = 0;
    odd[0] = 0x42;  // not even ZSoft
    stroller2::Pcx loader;
    stroller2::pcx_struct plain, described;
    ASSERT_EQ(loader.load(write_file("plain", concat({pcx::header(), data})).c_str(), &plain), 0);
    ASSERT_EQ(loader.load(write_file("640", concat({odd, data})).c_str(), &described), 0);
    EXPECT_EQ(described.header.manufacturer, 0x42);
    EXPECT_EQ(described.header.bits_per_pixel, 4);
    EXPECT_EQ(described.header.xmax, 639);
    EXPECT_EQ(described.header.ymax, 479);
    EXPECT_EQ(described.header.color_planes, 4);
    EXPECT_EQ(described.header.bytes_per_line, 80);
    EXPECT_EQ(plain.header.xmax, 319);
    for (std::size_t i = 0; i < PCX_IMAGE_BYTES; ++i)
        ASSERT_EQ(described.image[i], plain.image[i]) << "pixel " << i;
    EXPECT_EQ(described.palette, plain.palette);
}

// ---- the palette ------------------------------------------------------------

struct PaletteCase {
    uint8_t stored;
    uint8_t dac;
};

void PrintTo(const PaletteCase& c, std::ostream* os) {
    *os << "stored " << int{c.stored};
}

class PaletteScale : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteScale, EveryStoredByteIsShiftedRightByTwo) {
    const PaletteCase& c = GetParam();
    Bytes palette(PCX_PALETTE_BYTES, 0x80);
    palette[0] = c.stored;    // first entry's red
    palette[767] = c.stored;  // last entry's blue
    stroller2::Pcx loader;
    stroller2::pcx_struct pic;
    const auto name = "palette_" + std::to_string(c.stored);
    const auto path = write_file(name, concat({pcx::header(), {0xC1, 0x00}, {0x0C}, palette}));
    ASSERT_EQ(loader.load(path.c_str(), &pic), 0);
    EXPECT_EQ(pic.palette[0], c.dac);
    EXPECT_EQ(pic.palette[767], c.dac);
    EXPECT_EQ(pic.palette[1], 0x20);
}

INSTANTIATE_TEST_SUITE_P(Values, PaletteScale,
                         ::testing::Values(PaletteCase{0, 0}, PaletteCase{3, 0}, PaletteCase{4, 1},
                                           PaletteCase{255, 63}, PaletteCase{0x80, 32}));

// A file shorter than a palette gives what it has from its first byte on.
TEST(Pcx, AFileShorterThanAPaletteNeverReadsBeforeItsStart) {
    Bytes file = concat({pcx::header(), {0xC4, 0x05}});  // 130 bytes
    stroller2::Pcx loader;
    stroller2::pcx_struct pic;
    ASSERT_EQ(loader.load(write_file("short_palette", file).c_str(), &pic), 0);
    for (std::size_t k = 0; k < file.size(); ++k) ASSERT_EQ(pic.palette[k], file[k] >> 2) << k;
    for (std::size_t k = file.size(); k < PCX_PALETTE_BYTES; ++k) ASSERT_EQ(pic.palette[k], 0) << k;
    EXPECT_EQ(pic.image[3], 5);
    EXPECT_EQ(pic.image[4], 255);
}

TEST(Pcx, AFileShorterThanAHeaderLeavesTheRestOfTheHeaderZero) {
    const Bytes file = {10, 5, 1, 8, 0x34, 0x12};
    stroller2::Pcx loader;
    stroller2::pcx_struct pic;
    std::memset(&pic.header, 0xAA, sizeof pic.header);
    ASSERT_EQ(loader.load(write_file("short_header", file).c_str(), &pic), 0);
    EXPECT_EQ(pic.header.manufacturer, 10);
    EXPECT_EQ(pic.header.bits_per_pixel, 8);
    EXPECT_EQ(pic.header.xmin, 0x1234);
    EXPECT_EQ(pic.header.ymin, 0);
    EXPECT_EQ(pic.header.bytes_per_line, 0);
    EXPECT_EQ(pic.header.filler[57], 0);
    for (std::size_t i = 0; i < PCX_IMAGE_BYTES; ++i) ASSERT_EQ(pic.image[i], 255) << i;
    EXPECT_EQ(pic.palette[4], 0x34 >> 2);
    EXPECT_EQ(pic.palette[6], 0);
}

TEST(Pcx, AMissingFileGivesMinusOneAndLeavesThePictureAlone) {
    stroller2::Pcx loader;
    stroller2::pcx_struct pic;
    pic.image = std::make_unique<uint8_t[]>(PCX_IMAGE_BYTES);
    pic.image[100] = 42;
    const uint8_t* before = pic.image.get();
    pic.palette.fill(9);
    pic.header.version = 77;
    const std::string missing = ::testing::TempDir() + "pcx_test_no_such_file.res";
    std::filesystem::remove(missing);
    EXPECT_EQ(loader.load(missing.c_str(), &pic), -1);
    EXPECT_EQ(pic.image.get(), before);
    EXPECT_EQ(pic.image[100], 42);
    EXPECT_EQ(pic.palette[767], 9);
    EXPECT_EQ(pic.header.version, 77);

    stroller2::pcx_struct empty;
    EXPECT_EQ(loader.load(missing.c_str(), &empty), -1);
    EXPECT_EQ(empty.image, nullptr) << "nothing allocated";
}

TEST(Pcx, OneLoaderReadsOneFileAfterAnother) {
    stroller2::Pcx loader;
    stroller2::pcx_struct a, b;
    ASSERT_EQ(loader.load(write_file("first", concat({pcx::header(), {0xC2, 0x01}})).c_str(), &a),
              0);
    ASSERT_EQ(loader.load("/nonexistent/pcx_test", &b), -1);
    ASSERT_EQ(loader.load(write_file("second", concat({pcx::header(), {0xC2, 0x02}})).c_str(), &b),
              0);
    EXPECT_EQ(a.image[1], 1);
    EXPECT_EQ(b.image[1], 2);
    EXPECT_FALSE(loader.infile.is_open());
}

// ---- files that open but cannot be read as pictures ------------------------

namespace fs = std::filesystem;

struct UnreadableCase {
    const char* name;
    std::function<void(const fs::path&)> make;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

class Unreadable : public ::testing::TestWithParam<UnreadableCase> {};

// Each is refused at once, as a file that cannot be opened is: no wait, no
// exception, the picture left as it was. The load runs on a thread of its
// own so that one that waits is seen: after a generous bound a FIFO gets a
// writer, which frees it.
TEST_P(Unreadable, GivesMinusOneAtOnceAndLeavesThePictureAlone) {
    const UnreadableCase& c = GetParam();
    const fs::path path = ::testing::TempDir() + "pcx_test_unreadable_" + c.name;
    fs::remove_all(path);
    c.make(path);
    stroller2::Pcx loader;
    stroller2::pcx_struct pic;
    pic.palette.fill(9);
    pic.header.version = 77;
    auto result = std::async(std::launch::async, [&] { return loader.load(path.c_str(), &pic); });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the load waited";
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    int16_t status = 0;
    try {
        status = result.get();
    } catch (const std::exception& e) {
        FAIL() << "the load threw: " << e.what();
    }
    EXPECT_EQ(status, -1);
    EXPECT_EQ(pic.image, nullptr) << "nothing kept";
    EXPECT_EQ(pic.palette[767], 9);
    EXPECT_EQ(pic.header.version, 77);
    EXPECT_FALSE(loader.infile.is_open());
    fs::remove_all(path);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Unreadable,
    ::testing::Values(
        UnreadableCase{"directory", [](const fs::path& p) { fs::create_directory(p); }},
        // Reading the process's own memory at offset 0 fails with EIO.
        UnreadableCase{"read_error",
                       [](const fs::path& p) { fs::create_symlink("/proc/self/mem", p); }},
        UnreadableCase{"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        UnreadableCase{"device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the generated pictures, against an independent decoder -----------------

class Pictures : public ::testing::TestWithParam<const char*> {};

TEST_P(Pictures, DecodeAsSdlImageDecodesThem) {
    const char* dir = std::getenv("STROLLER2_RES");
    ASSERT_NE(dir, nullptr) << "STROLLER2_RES names the directory of the pictures";
    const std::string path = std::string(dir) + "/" + GetParam();
    stroller2::Pcx loader;
    stroller2::pcx_struct pic;
    ASSERT_EQ(loader.load(path.c_str(), &pic), 0) << path;

    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    ASSERT_EQ(s->w, 320);
    ASSERT_EQ(s->h, 200);
    ASSERT_EQ(s->format->BitsPerPixel, 8);
    ASSERT_NE(s->format->palette, nullptr);
    ASSERT_EQ(SDL_LockSurface(s), 0);
    const auto* pixels = static_cast<const uint8_t*>(s->pixels);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(pic.image[static_cast<std::size_t>(y) * 320 + x], pixels[y * s->pitch + x])
                << "pixel " << x << "," << y;
    SDL_UnlockSurface(s);
    const SDL_Palette* p = s->format->palette;
    ASSERT_GE(p->ncolors, 256);
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(pic.palette[3 * k], p->colors[k].r >> 2) << "entry " << k;
        EXPECT_EQ(pic.palette[3 * k + 1], p->colors[k].g >> 2) << "entry " << k;
        EXPECT_EQ(pic.palette[3 * k + 2], p->colors[k].b >> 2) << "entry " << k;
    }
    SDL_FreeSurface(s);
}

INSTANTIATE_TEST_SUITE_P(Generated, Pictures,
                         ::testing::Values("ship.res", "b0.res", "b1.res", "b2.res", "b3.res"),
                         [](const auto& info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

}  // namespace
