// Mode 0x13 as a terminal is given it: where the picture lands, what a
// change redraws, and the bytes of each protocol read back by decoders of
// the test's own (sixel, kitty's chunks with base64 and zlib) or by libvterm
// (half blocks), compared with the scene scaled pixel by pixel.
#include "stroller2/pc/term/terminal_pictures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "protocol_name.h"
#include "stroller2/pc/machine.h"
#include "stroller2/pc/picture_maths.h"
#include "stroller2/pc/term/nearest_colour.h"
#include "stroller2/pcx.h"
#include "stroller2/sprite.h"
#include "stroller2/stroller2.h"
#include "vterm_screen.h"

// The program's types as the cases print them: a terminal by its cells and
// their pixels, a colour mode by its name.
namespace pc::term {
void PrintTo(const Area& a, std::ostream* os) {
    *os << a.cols << "x" << a.rows << " cells";
    if (a.cell_w != 0 || a.cell_h != 0) *os << " of " << a.cell_w << "x" << a.cell_h << " pixels";
    if (a.sixel_max_w != 0 || a.sixel_max_h != 0)
        *os << ", sixels up to " << a.sixel_max_w << "x" << a.sixel_max_h;
}
}  // namespace pc::term

namespace console {
void PrintTo(Colours c, std::ostream* os) {
    switch (c) {
        case Colours::automatic:
            *os << "automatic";
            return;
        case Colours::ansi16:
            *os << "ansi16";
            return;
        case Colours::palette256:
            *os << "palette256";
            return;
        case Colours::truecolor:
            *os << "truecolor";
            return;
    }
    *os << "Colours(" << static_cast<int>(c) << ")";
}
}  // namespace console

namespace {

using pc::term::Area;
using pc::term::Layout;
using pc::term::Protocol;
using pc::term::Rect;

// ---- scenes ---------------------------------------------------------------

std::string res_path(const char* file) {
    // With the variable unset the path is empty, which load_scene treats as a failure, so a test
    // that needs a resource fails with a clear message.
    const char* dir = std::getenv("STROLLER2_RES");
    return dir ? std::string(dir) + "/" + file : std::string();
}

// A resource picture as the PC shows it: its pixels in video memory, its
// palette in the DAC.
bool load_scene(const char* file, pc::Machine& m, stroller2::pcx_struct* keep = nullptr) {
    stroller2::Pcx loader;
    stroller2::pcx_struct pic;
    const std::string path = res_path(file);
    // A load result of 0 is success. Both failures return before the machine is written to, so it
    // keeps its former contents.
    if (path.empty() || loader.load(path.c_str(), &pic) != 0) return false;
    // A fixed VGA_BYTES is copied, so the picture must hold at least a full screen of one byte a
    // pixel. The palette is packed as three bytes a register and goes into the DAC unscaled.
    std::memcpy(m.vram.data(), pic.image.get(), pc::VGA_BYTES);
    for (std::size_t i = 0; i < 256; ++i)
        m.dac[i] = {pic.palette[3 * i], pic.palette[3 * i + 1], pic.palette[3 * i + 2]};
    // Moved only after the pixels and the palette have been copied, because pic gives up its image
    // here.
    if (keep) *keep = std::move(pic);
    return true;
}

// Every register in use, neighbours apart, and each with its own colour.
void generated_scene(pc::Machine& m) {
    // A step right changes the register by 7, plus up to 66 where x / 5 rises; a step down by 13,
    // plus up to 63. Neither sum reaches 256, so neighbours always differ and a picture shifted by
    // one pixel can't pass for the right one.
    for (int y = 0; y < pc::VGA_HEIGHT; ++y)
        for (int x = 0; x < pc::VGA_WIDTH; ++x)
            m.vram[static_cast<std::size_t>(y * pc::VGA_WIDTH + x)] =
                static_cast<uint8_t>((x * 7 + y * 13 + (x / 5) * (y / 3)) & 255);
    // The six bits of a DAC component can't tell 256 registers apart alone. The first component
    // holds the low six bits of i and the third the high six, so together they make each colour
    // unique.
    for (int i = 0; i < 256; ++i)
        m.dac[static_cast<std::size_t>(i)] = {static_cast<uint8_t>(i & 63),
                                              static_cast<uint8_t>((i * 5) & 63),
                                              static_cast<uint8_t>(63 - (i >> 2))};
}

bool scene(const std::string& name, pc::Machine& m) {
    // "generated" needs no resource directory; any other name is taken as the name of a resource
    // file.
    if (name == "generated") {
        generated_scene(m);
        return true;
    }
    return load_scene(name.c_str(), m);
}

// The register the scaled picture shows at pixel (x, y) of the terminal, by
// the window's nearest-neighbour rule; -1 outside the picture.
int scaled_pixel(const pc::PictureRect& pic, const pc::Machine& m, int x, int y) {
    // The right and bottom edges are exclusive. Callers use the -1 as "no register here", and must
    // not pass it on to rgb_of, which would use it as an index.
    if (x < pic.x || x >= pic.x + pic.w || y < pic.y || y >= pic.y + pic.h) return -1;
    // Works from the picture's rectangle and not from the layout's own maps, so an error in those
    // maps shows up as a difference. In a picture 80 wide, for example, output column 1 shows
    // source column 6.
    const int sx = pc::source_at(x - pic.x, pic.w, pc::VGA_WIDTH);
    const int sy = pc::source_at(y - pic.y, pic.h, pc::VGA_HEIGHT);
    return m.vram[static_cast<std::size_t>(sy * pc::VGA_WIDTH + sx)];
}

uint32_t rgb_of(const pc::Machine& m, int reg) {
    // Packs the colour as 0xRRGGBB, each component widened from six bits to eight. The register
    // has to be 0-255.
    const pc::DacEntry& d = m.dac[static_cast<std::size_t>(reg)];
    return uint32_t{pc::dac_to_8bit(d.r)} << 16 | uint32_t{pc::dac_to_8bit(d.g)} << 8 |
           pc::dac_to_8bit(d.b);
}

// ---- fit --------------------------------------------------------------------

struct FitCase {
    const char* name;
    Protocol protocol;
    Area area;
    int scale;
    pc::PictureRect picture;
    // The terminal as the layout takes it, where that is not as it says.
    std::optional<Area> held = std::nullopt;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class FitTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitTest, PlacesTheLargestWholeScaleCentred) {
    const FitCase& c = GetParam();
    const Layout l = pc::term::fit(c.protocol, c.area);
    EXPECT_EQ(l.protocol, c.protocol);
    EXPECT_EQ(l.area, c.held.value_or(c.area));
    EXPECT_EQ(l.scale, c.scale);
    EXPECT_EQ(l.too_small(), c.scale == 0);
    if (c.scale == 0) return;
    EXPECT_EQ(l.map.picture, c.picture);
    // The maps are the window's for the picture's size in pixels (half
    // cells for symbols, whose 4:3 is the cell's).
    pc::PictureMap window;
    window.fit_to(c.picture);
    EXPECT_EQ(l.map.column, window.column);
    EXPECT_EQ(l.map.row, window.row);
    EXPECT_EQ(l.map.first_row, window.first_row);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, FitTest,
    testing::Values(
        // xterm's 6 x 13 font at 120 x 45: 720 x 585 pixels hold 640 x 480.
        FitCase{"Kitty120x45", Protocol::kitty, {120, 45, 6, 13}, 2, {40, 52, 640, 480}},
        // Sixel leaves the last row: 572 pixels tall.
        FitCase{"Sixel120x45", Protocol::sixel, {120, 45, 6, 13}, 2, {40, 46, 640, 480}},
        // 1920 x 1079: the height allows 4 (960), the width 6.
        FitCase{"KittyTall4", Protocol::kitty, {320, 83, 6, 13}, 4, {320, 59, 1280, 960}},
        // 1020 x 767 of sixel: 3 either way.
        FitCase{"Sixel170x60", Protocol::sixel, {170, 60, 6, 13}, 3, {30, 23, 960, 720}},
        // xterm draws sixel images of up to 1000 x 1000: scale 3 where kitty has 4.
        FitCase{"Kitty220x80", Protocol::kitty, {220, 80, 6, 13}, 4, {20, 40, 1280, 960}},
        FitCase{"Sixel220x80", Protocol::sixel, {220, 80, 6, 13}, 3, {180, 153, 960, 720}},
        // A terminal that says it draws more gets more, up to 8192 whatever it
        // says; one that says less gets less, down to nothing.
        FitCase{"Sixel220x80UpTo2000",
                Protocol::sixel,
                {220, 80, 6, 13, 2000, 2000},
                4,
                {20, 33, 1280, 960}},
        FitCase{"Sixel220x80SaysTooMuch",
                Protocol::sixel,
                {220, 80, 6, 13, 1 << 30, 1 << 30},
                4,
                {20, 33, 1280, 960}},
        FitCase{"Sixel220x80UpTo700",
                Protocol::sixel,
                {220, 80, 6, 13, 700, 700},
                2,
                {340, 273, 640, 480}},
        FitCase{"Sixel220x80UpTo300", Protocol::sixel, {220, 80, 6, 13, 300, 300}, 0, {}},
        // The edges of scale 1: exactly 320 x 240, and one pixel less either way.
        FitCase{"Kitty320x240", Protocol::kitty, {40, 15, 8, 16}, 1, {0, 0, 320, 240}},
        FitCase{"Kitty319Wide", Protocol::kitty, {29, 15, 11, 16}, 0, {}},
        FitCase{"Kitty239Tall", Protocol::kitty, {40, 239, 8, 1}, 0, {}},
        FitCase{"Kitty240Tall", Protocol::kitty, {40, 240, 8, 1}, 1, {0, 0, 320, 240}},
        // Sixel needs one row more than kitty for the same picture.
        FitCase{"Sixel16Rows", Protocol::sixel, {40, 16, 8, 16}, 1, {0, 0, 320, 240}},
        FitCase{"Sixel15Rows", Protocol::sixel, {40, 15, 8, 16}, 0, {}},
        // No cell size in pixels, or one no font has: nothing can be placed.
        FitCase{"KittyNoCellSize", Protocol::kitty, {200, 60, 0, 0}, 0, {}},
        FitCase{"SixelNoCellHeight", Protocol::sixel, {200, 60, 8, 0}, 0, {}, Area{200, 60, 0, 0}},
        FitCase{"KittyCellBeyondAnyFont",
                Protocol::kitty,
                {200, 60, 4000, 4000},
                0,
                {},
                Area{200, 60, 0, 0}},
        FitCase{"KittyNoCells", Protocol::kitty, {-5, -5, 8, 16}, 0, {}, Area{0, 0, 8, 16}},
        // A terminal of 65520 x 65520 pixels gets the picture an 8K screen
        // gets, scale 18, not one of 65280 x 48960.
        FitCase{"KittyAtMostAn8KScreen",
                Protocol::kitty,
                {80, 80, 819, 819},
                18,
                {29880, 30600, 5760, 4320}},
        FitCase{"SixelAtMostAn8KScreen",
                Protocol::sixel,
                {2048, 1024, 8, 16, 8192, 8192},
                18,
                {5312, 6024, 5760, 4320}},
        // More columns and rows than any terminal has: the picture goes
        // within 2048 x 1024 of them.
        FitCase{"KittyCellsBeyondAnyTerminal",
                Protocol::kitty,
                {65535, 30000, 8, 16},
                18,
                {5312, 6032, 5760, 4320},
                Area{2048, 1024, 8, 16}},
        FitCase{"SymbolsRowsBeyondAnyTerminal",
                Protocol::symbols,
                {100, 65535, 0, 0},
                1,
                {0, 986, 100, 75},
                Area{100, 1024, 0, 0}},
        // Symbols without a cell size, half cells square: 80 x 50 half cells
        // hold 66 x 50, with 7 columns left of it.
        FitCase{"Symbols80x25", Protocol::symbols, {80, 25, 0, 0}, 1, {7, 0, 66, 50}},
        FitCase{"Symbols80x24", Protocol::symbols, {80, 24, 0, 0}, 1, {8, 0, 64, 48}},
        FitCase{"Symbols79x24", Protocol::symbols, {79, 24, 0, 0}, 0, {}},
        FitCase{"Symbols80x23", Protocol::symbols, {80, 23, 0, 0}, 0, {}},
        // xterm's 6 x 13 font: a half cell is 6 x 6.5, so 48 half rows are
        // 312 pixels and 4:3 of them 416, 69 columns.
        FitCase{"Symbols80x24Font6x13", Protocol::symbols, {80, 24, 6, 13}, 1, {5, 0, 69, 48}},
        // 9 x 18: square half cells; 100 x 120 holds 100 x 75.
        FitCase{"Symbols100x60", Protocol::symbols, {100, 60, 9, 18}, 1, {0, 22, 100, 75}},
        // 10 x 16: half cells wider than tall, fewer columns.
        FitCase{
            "Symbols100x30Font10x16", Protocol::symbols, {100, 30, 10, 16}, 1, {18, 0, 64, 60}}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// ---- changed, output_rect, whole_cells --------------------------------------

struct ChangeCase {
    const char* name;
    Protocol protocol;
    Area area;
    // The output and cell rectangles after it follow from this pixel, one conversion at a time, so
    // a failing case shows which of the conversions is wrong.
    int sx, sy;   // the source pixel that changes
    Rect output;  // the output pixels (half cells) showing it
    Rect cells;   // the cells holding those
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ChangeTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeTest, OnePixelRedrawsTheCellsShowingIt) {
    const ChangeCase& c = GetParam();
    std::vector<uint8_t> shown(pc::VGA_BYTES, 5), now = shown;
    // Equal buffers give no rectangle at all. The last argument is the last row itself, not one
    // past it, hence the height less one.
    EXPECT_FALSE(pc::term::changed(shown.data(), now.data(), 0, pc::VGA_HEIGHT - 1));
    now[static_cast<std::size_t>(c.sy * pc::VGA_WIDTH + c.sx)] = 6;
    const auto source = pc::term::changed(shown.data(), now.data(), 0, pc::VGA_HEIGHT - 1);
    ASSERT_TRUE(source);
    EXPECT_EQ(*source, (Rect{c.sx, c.sy, 1, 1}));
    const Layout l = pc::term::fit(c.protocol, c.area);
    const Rect out = pc::term::output_rect(l, *source);
    EXPECT_EQ(out, c.output);
    // The cells are compared separately from the pixels, since a change of two pixels may still
    // straddle two cells and both have to be redrawn.
    EXPECT_EQ(pc::term::whole_cells(l, out), c.cells);
}

// For the bottom right pixel at scale 2, x is 40 + 2 * 319 = 678 and y is 530; with 6 x 13 cells
// these lie in column 113 and row 40. In the lower half case, source column 10 is 4 * 2 + 2, so
// half cell 2 of the picture, which is column 12 of the terminal.
INSTANTIATE_TEST_SUITE_P(
    Pixels, ChangeTest,
    testing::Values(
        // Scale 2 at (40, 52): 2 columns a source pixel, 2 or 3 rows (2.4).
        ChangeCase{
            "KittyTopLeft", Protocol::kitty, {120, 45, 6, 13}, 0, 0, {40, 52, 2, 2}, {6, 4, 1, 1}},
        ChangeCase{"KittyBottomRight",
                   Protocol::kitty,
                   {120, 45, 6, 13},
                   319,
                   199,
                   {678, 530, 2, 2},
                   {113, 40, 1, 1}},
        // Source row 5 is output rows 12-13, pixels 64-65: across two cell rows.
        ChangeCase{"KittyAcrossCells",
                   Protocol::kitty,
                   {120, 45, 6, 13},
                   1,
                   5,
                   {42, 64, 2, 2},
                   {7, 4, 1, 2}},
        // Scale 3 at (30, 23): 3 columns a source pixel, 3 or 4 rows (3.6); source
        // row 2 is output rows 7-10.
        ChangeCase{
            "SixelScale3", Protocol::sixel, {170, 60, 6, 13}, 10, 2, {60, 30, 3, 4}, {10, 2, 1, 1}},
        // Symbols at 100 x 30: the picture is 80 x 60 half cells from column 10;
        // half cell x shows source column 4x + 2, row y source row (2y + 1) * 5 / 3.
        ChangeCase{"SymbolsUpperHalf",
                   Protocol::symbols,
                   {100, 30, 0, 0},
                   6,
                   1,
                   {11, 0, 1, 1},
                   {11, 0, 1, 1}},
        ChangeCase{"SymbolsLowerHalf",
                   Protocol::symbols,
                   {100, 30, 0, 0},
                   10,
                   5,
                   {12, 1, 1, 1},
                   {12, 0, 1, 1}},
        // A source pixel no half cell samples: nothing to redraw.
        ChangeCase{"SymbolsSkipped", Protocol::symbols, {100, 30, 0, 0}, 0, 0, {}, {}}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(Changed, SpansTheChangedPixelsOfTheRowsLookedAt) {
    std::vector<uint8_t> shown(pc::VGA_BYTES, 0), now = shown;
    // The two pixels lie at (200, 10) and (30, 12), so neither corner of the box is itself a
    // changed pixel. The box runs from 30 to 200, 171 columns, and from 10 to 12, 3 rows.
    now[10 * pc::VGA_WIDTH + 200] = 1;
    now[12 * pc::VGA_WIDTH + 30] = 1;
    now[150 * pc::VGA_WIDTH + 100] = 1;  // below the rows looked at
    EXPECT_EQ(pc::term::changed(shown.data(), now.data(), 5, 149), (Rect{30, 10, 171, 3}));
    // Looking at all rows adds the pixel in row 150. The columns stay the same, as 100 lies
    // between 30 and 200, and the height becomes 150 - 10 + 1 = 141.
    EXPECT_EQ(pc::term::changed(shown.data(), now.data(), 0, pc::VGA_HEIGHT - 1),
              (Rect{30, 10, 171, 141}));
    // Starts just below the second change and ends just above the third, so both limits are tested
    // for being kept exactly.
    EXPECT_FALSE(pc::term::changed(shown.data(), now.data(), 13, 149));
    // An empty range of rows, as the machine keeps it when nothing was drawn.
    EXPECT_FALSE(pc::term::changed(shown.data(), now.data(), pc::VGA_HEIGHT, -1));
}

TEST(WholeCells, StayInsideTheArea) {
    const Layout l = pc::term::fit(Protocol::sixel, {120, 45, 6, 13});
    // The whole terminal and more: sixel never reaches the last row.
    EXPECT_EQ(pc::term::whole_cells(l, {-5, -5, 5000, 5000}), (Rect{0, 0, 120, 44}));
    EXPECT_EQ(pc::term::whole_cells(l, {}), Rect{});
    // Edges beyond an int's reach.
    constexpr int MOST = std::numeric_limits<int>::max();
    EXPECT_EQ(pc::term::whole_cells(l, {1, 1, MOST, MOST}), (Rect{0, 0, 120, 44}));
    EXPECT_EQ(pc::term::whole_cells(l, {MOST - 5, 0, 100, 10}), Rect{});
    EXPECT_EQ(pc::term::output_rect(l, {MOST - 5, MOST - 5, 100, 100}), Rect{});
    EXPECT_EQ(pc::term::output_rect(l, {0, 0, MOST, MOST}),
              pc::term::output_rect(l, {0, 0, pc::VGA_WIDTH, pc::VGA_HEIGHT}));
}

// ---- sixel ------------------------------------------------------------------

// A sixel image as a terminal would take it: where the cursor put it, its
// declared size, the registers it sets and each pixel's register (-1 unset).
struct SixelImage {
    int col = 0, row = 0;  // 1-based, from the cursor placed before it
    // The second parameter of the sixel sequence. With 1, pixels that no sixel sets keep what the
    // screen already has there; -1 means the decoder did not get this far.
    int p2 = -1;
    int width = 0, height = 0;
    // Only the registers defined in this image, as red, green and blue in percent. A patch that
    // relies on earlier definitions leaves the map empty.
    std::map<int, std::array<int, 3>> registers;
    std::vector<int> pixels;
    // Kept apart from the declared height, because sixels come in bands of six rows and the last
    // band can reach below the image.
    int max_y = -1;  // the lowest row any sixel touched
    // Empty after a full decode. Otherwise it names the first thing that was wrong, and the other
    // fields hold what was read up to there.
    std::string error;

    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Moves i past the digits. With no digit at i it returns 0 and leaves i alone, so a parameter left
// out reads as 0.
int read_number(std::string_view s, std::size_t& i) {
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
    return v;
}

// The cursor placed at 1-based row;column (CSI row ; col H), from i on;
// nothing, or what is wrong.
const char* read_cursor(std::string_view s, std::size_t& i, int& row, int& col) {
    i += 2;
    row = read_number(s, i);
    if (s[i++] != ';') return "cursor: no ;";
    col = read_number(s, i);
    if (s[i++] != 'H') return "cursor: no H";
    return nullptr;
}

// DCS 0 ; P2 ; 0 q and the raster attributes "1;1;width;height, from i on.
const char* read_sixel_start(std::string_view s, std::size_t& i, SixelImage& img) {
    if (s.substr(i, 2) != "\x1bP") return "no DCS";
    i += 2;
    std::vector<int> params;
    while (s[i] != 'q') {
        params.push_back(read_number(s, i));
        if (s[i] == ';') ++i;
    }
    ++i;
    if (params.size() != 3 || params[0] != 0 || params[2] != 0)
        return "DCS parameters are not 0;P2;0";
    img.p2 = params[1];
    if (s[i++] != '"') return "no raster attributes";
    std::vector<int> raster;
    for (int k = 0; k < 4; ++k) {
        raster.push_back(read_number(s, i));
        if (k < 3 && s[i++] != ';') return "raster attributes";
    }
    if (raster[0] != 1 || raster[1] != 1) return "aspect is not 1:1";
    img.width = raster[2];
    img.height = raster[3];
    img.pixels.assign(static_cast<std::size_t>(img.width * img.height), -1);
    return nullptr;
}

// The sixel data after the raster attributes, one command at a time.
struct SixelReader {
    std::string_view s;
    std::size_t i;
    SixelImage& img;
    int x = 0, band = 0, colour = 0;

    // # n chooses register n, and with ;2;r;g;b after it sets it first.
    std::string colour_command() {
        ++i;
        const int n = read_number(s, i);
        if (i < s.size() && s[i] == ';') {
            ++i;
            const int kind = read_number(s, i);
            std::array<int, 3> v{};
            for (int& e : v) {
                if (s[i++] != ';') return "register definition";
                e = read_number(s, i);
            }
            if (kind != 2) return "register not in RGB percent";
            img.registers[n] = v;
        }
        colour = n;
        return {};
    }

    // A sixel character (after ! count, that many times), $ or -.
    std::string data_command() {
        int count = 1;
        if (s[i] == '!') {
            ++i;
            count = read_number(s, i);
            if (count < 4) return "a repeat shorter than 4";
        }
        const char d = s[i++];
        if (d == '$') {
            x = 0;
        } else if (d == '-') {
            x = 0;
            ++band;
        } else if (d >= '?' && d <= '~') {
            for (int k = 0; k < count; ++k, ++x)
                if (!set_column(d - '?')) return "a pixel outside the declared size";
        } else {
            return std::string("unexpected byte ") + d;
        }
        return {};
    }

    // The six bits of column x of the band set to the colour.
    bool set_column(int bits) {
        for (int b = 0; b < 6; ++b)
            if (bits >> b & 1) {
                const int y = band * 6 + b;
                img.max_y = std::max(img.max_y, y);
                if (x >= img.width || y >= img.height) return false;
                img.pixels[static_cast<std::size_t>(y * img.width + x)] = colour;
            }
        return true;
    }
};

SixelImage decode_sixel(std::string_view s) {
    SixelImage img;
    std::size_t i = 0;
    if (s.substr(0, 2) != "\x1b[") return img.error = "no cursor placement first", img;
    if (const char* e = read_cursor(s, i, img.row, img.col)) return img.error = e, img;
    if (const char* e = read_sixel_start(s, i, img)) return img.error = e, img;
    SixelReader r{s, i, img};
    while (r.i < s.size()) {
        const char c = s[r.i];
        if (c == '\x1b') {
            if (s.substr(r.i) != "\x1b\\") return img.error = "bytes after the end", img;
            return img;
        }
        img.error = c == '#' ? r.colour_command() : r.data_command();
        if (!img.error.empty()) return img;
    }
    img.error = "no string terminator";
    return img;
}

struct SixelCase {
    const char* scene;
    Area area;
};

void PrintTo(const SixelCase& c, std::ostream* os) {
    *os << c.scene << " on " << testing::PrintToString(c.area);
}

class SixelTest : public testing::TestWithParam<SixelCase> {
  protected:
    // A fatal failure here keeps the test body from running, so the bodies can count on a loaded
    // scene and a picture that fits.
    void SetUp() override {
        ASSERT_TRUE(scene(GetParam().scene, m)) << "cannot load " << GetParam().scene;
        l = pc::term::fit(Protocol::sixel, GetParam().area);
        ASSERT_FALSE(l.too_small());
    }
    // The image decoded shows the machine's picture at its cells: picture
    // pixels their register, the rest unset.
    void expect_shows(const SixelImage& img, const Rect& cells) {
        ASSERT_EQ(img.error, "");
        // With P2 at 1 a redraw leaves alone the pixels it does not set, so the black around the
        // picture survives in the cells that hold both.
        EXPECT_EQ(img.p2, 1);
        EXPECT_EQ(img.col, cells.x + 1);
        EXPECT_EQ(img.row, cells.y + 1);
        const int cw = l.area.cell_w, ch = l.area.cell_h;
        // Asserted and not just expected, since the loops below index the image by this size.
        ASSERT_EQ(img.width, cells.w * cw);
        ASSERT_EQ(img.height, cells.h * ch);
        long wrong = 0;
        std::string first;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                // Turns a pixel of the image into a pixel of the terminal by adding the corner of
                // its first cell. Outside the picture this gives -1, the same value the decoder
                // leaves in unset pixels.
                const int want = scaled_pixel(l.map.picture, m, cells.x * cw + x, cells.y * ch + y);
                // Counts all the differences but describes only the first, so a shifted picture
                // gives one readable line and not a hundred thousand.
                if (img.at(x, y) != want && wrong++ == 0)
                    first = "at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                            std::to_string(img.at(x, y)) + " for " + std::to_string(want);
            }
        EXPECT_EQ(wrong, 0) << first;
    }
    // A machine of the test's own, not the global one. The drawing functions get it as an
    // argument, so nothing has to be reset between tests.
    pc::Machine m;
    Layout l;
};

TEST_P(SixelTest, WholeFrameIsTheScaledPictureInItsRegisters) {
    const Rect cells =
        pc::term::whole_cells(l, pc::term::output_rect(l, {0, 0, pc::VGA_WIDTH, pc::VGA_HEIGHT}));
    const SixelImage img = decode_sixel(pc::term::sixel_cells(l, m, cells, true));
    expect_shows(img, cells);
    EXPECT_LE(img.width, 1000);
    EXPECT_LE(img.height, 1000);
    ASSERT_EQ(img.registers.size(), 256u);
    for (const auto& [n, v] : img.registers) {
        const pc::DacEntry& d = m.dac[static_cast<std::size_t>(n)];
        const std::array<int, 3> want{
            static_cast<int>(std::lround(pc::dac_to_8bit(d.r) * 100.0 / 255)),
            static_cast<int>(std::lround(pc::dac_to_8bit(d.g) * 100.0 / 255)),
            static_cast<int>(std::lround(pc::dac_to_8bit(d.b) * 100.0 / 255))};
        EXPECT_EQ(v, want) << "register " << n;
    }
    // The sixel rows past the image's last cell row stay untouched.
    EXPECT_LT(img.max_y, img.height);
}

TEST_P(SixelTest, PatchRedrawsTheCellsOfAChangeWithTheRegistersSetBefore) {
    // Copied before the block is changed; it stands for the picture the terminal already has.
    std::vector<uint8_t> shown(m.vram.begin(), m.vram.end());
    // A small block changes, as under the walking figure.
    for (int y = 97; y < 121; ++y)
        for (int x = 150; x < 174; ++x)
            m.vram[static_cast<std::size_t>(y * pc::VGA_WIDTH + x)] ^= 0x55;
    // From here the test takes the same steps as a real redraw: changed source rectangle, output
    // rectangle, whole cells, bytes.
    const auto source = pc::term::changed(shown.data(), m.vram.data(), 0, pc::VGA_HEIGHT - 1);
    ASSERT_TRUE(source);
    const Rect cells = pc::term::whole_cells(l, pc::term::output_rect(l, *source));
    const SixelImage img = decode_sixel(pc::term::sixel_cells(l, m, cells, false));
    expect_shows(img, cells);
    // A patch names registers by number without defining them. It is right only on a terminal that
    // still holds the definitions of an earlier full frame.
    EXPECT_TRUE(img.registers.empty());
}

// The rows taken run from the top through the one where the picture begins. With the picture at
// pixel 46 and cells 13 high, that is four rows, and the picture starts seven pixels into the last
// of them.
TEST_P(SixelTest, EdgeCellsLeaveTheBlackAroundThePictureUnset) {
    // The first row of cells: for a picture not starting on a cell's edge, the
    // pixels above it stay unset.
    const Rect cells{0, 0, l.area.cols, 1 + l.map.picture.y / l.area.cell_h};
    const SixelImage img = decode_sixel(pc::term::sixel_cells(l, m, cells, false));
    expect_shows(img, cells);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SixelTest,
                         testing::Values(SixelCase{"b0.res", {120, 45, 6, 13}},
                                         SixelCase{"b0.res", {170, 60, 6, 13}},
                                         SixelCase{"b0.res", {220, 80, 6, 13}},
                                         SixelCase{"generated", {120, 45, 6, 13}},
                                         // A cell size that places the picture mid-cell.
                                         SixelCase{"generated", {101, 40, 7, 15}}),
                         [](const testing::TestParamInfo<SixelCase>& info) {
                             std::string n = info.param.scene;
                             n = n.substr(0, n.find('.'));
                             return n + "_" + std::to_string(info.param.area.cols) + "x" +
                                    std::to_string(info.param.area.rows);
                         });

// Mode 1070 gives each sixel image colour registers of its own. It has to be off while patches
// rely on registers set by an earlier image, and it is switched on again at the end.
TEST(Sixel, BeginSharesTheRegistersAndEndGivesThemBack) {
    EXPECT_NE(pc::term::sixel_begin().find("\x1b[?1070l"), std::string::npos);
    EXPECT_NE(pc::term::sixel_end().find("\x1b[?1070h"), std::string::npos);
}

// ---- kitty ------------------------------------------------------------------

struct KittyTransfer {
    int cursor_col = 0, cursor_row = 0;       // 1-based, 0 when not placed
    std::map<std::string, std::string> keys;  // of the first chunk
    std::vector<uint8_t> pixels;              // inflated
    // The payload as sent, in base64 characters, since the protocol limits the length of a chunk
    // in that form.
    std::size_t largest_chunk = 0;
    std::string error;
    // For keys with a numeric value, with -1 for one that is absent. A letter such as the T of "a"
    // would make stol throw, so the tests read those through keys.at.
    long key(const std::string& k) const {
        const auto it = keys.find(k);
        return it == keys.end() ? -1 : std::stol(it->second);
    }
};

std::vector<uint8_t> base64_decode(std::string_view s, std::string& error) {
    std::vector<uint8_t> out;
    // Old bits are never cleared from the accumulator. They move up and out of the word, and the
    // cast to a byte drops those still above the eight wanted.
    uint32_t acc = 0;
    int bits = 0;
    for (char c : s) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=')
            break;
        else {
            error = "not base64";
            return {};
        }
        acc = acc << 6 | static_cast<uint32_t>(v);
        bits += 6;
        // A character brings six bits, so at most one byte is complete at a time; four characters
        // give three bytes. Bits left over at the padding are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    return out;
}

// A graphics command's control data, key=value,...: its keys.
std::map<std::string, std::string> read_keys(std::string_view control) {
    std::map<std::string, std::string> keys;
    for (std::size_t at = 0; at < control.size();) {
        std::size_t comma = control.find(',', at);
        if (comma == std::string_view::npos) comma = control.size();
        const std::string_view kv = control.substr(at, comma - at);
        const std::size_t eq = kv.find('=');
        keys[std::string(kv.substr(0, eq))] = std::string(kv.substr(eq + 1));
        at = comma + 1;
    }
    return keys;
}

// The graphics commands of a transfer, one chunk at a time: the first
// chunk's keys kept, every chunk's payload joined.
struct KittyReader {
    std::string_view s;
    std::size_t i;
    KittyTransfer& t;
    std::string data{};
    int chunks = 0;
    bool last = false;

    // APC G control ; payload ST at i; what is wrong, if anything.
    std::string chunk() {
        if (last) return "bytes after the chunk with m=0";
        if (s.substr(i, 3) != "\x1b_G") return "not a graphics command";
        i += 3;
        const std::size_t end = s.find("\x1b\\", i);
        if (end == std::string_view::npos) return "no string terminator";
        const std::string_view body = s.substr(i, end - i);
        i = end + 2;
        const std::size_t semi = body.find(';');
        std::map<std::string, std::string> keys = read_keys(body.substr(0, semi));
        if (chunks++ == 0) {
            t.keys = keys;
        } else {
            keys.erase("q");
            if (keys.size() != 1 || !keys.count("m")) return "a later chunk with more than m and q";
        }
        // A command in one piece has no m.
        last = !keys.count("m") || keys["m"] == "0";
        if (semi == std::string_view::npos) return {};
        const std::string_view payload = body.substr(semi + 1);
        t.largest_chunk = std::max(t.largest_chunk, payload.size());
        if (!last && payload.size() % 4 != 0) return "a chunk not of whole quads";
        data += payload;
        return {};
    }
};

// The transfer's base64 of zlib data as the s x v RGB pixels its keys say.
void inflate_pixels(const std::string& data, KittyTransfer& t) {
    const std::vector<uint8_t> z = base64_decode(data, t.error);
    if (!t.error.empty()) return;
    const long w = t.key("s"), h = t.key("v");
    if (w <= 0 || h <= 0) return void(t.error = "no size");
    uLongf size = static_cast<uLongf>(w * h * 3);
    t.pixels.resize(size + 1);
    uLongf got = static_cast<uLongf>(t.pixels.size());
    if (uncompress(t.pixels.data(), &got, z.data(), static_cast<uLong>(z.size())) != Z_OK)
        return void(t.error = "does not inflate");
    if (got != size) return void(t.error = "inflates to " + std::to_string(got) + " bytes");
    t.pixels.resize(size);
}

KittyTransfer decode_kitty(std::string_view s) {
    KittyTransfer t;
    std::size_t i = 0;
    if (s.substr(0, 2) == "\x1b[")
        if (const char* e = read_cursor(s, i, t.cursor_row, t.cursor_col)) return t.error = e, t;
    KittyReader r{s, i, t};
    while (r.i < s.size())
        if (t.error = r.chunk(); !t.error.empty()) return t;
    if (r.chunks > 0 && !r.last) return t.error = "the last chunk is not m=0", t;
    if (!r.data.empty()) inflate_pixels(r.data, t);
    return t;
}

struct KittyCase {
    const char* scene;
    Area area;
};

void PrintTo(const KittyCase& c, std::ostream* os) {
    *os << c.scene << " on " << testing::PrintToString(c.area);
}

class KittyTest : public testing::TestWithParam<KittyCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scene(GetParam().scene, m)) << "cannot load " << GetParam().scene;
        l = pc::term::fit(Protocol::kitty, GetParam().area);
        ASSERT_FALSE(l.too_small());
    }
    // The pixels are the picture's from (x, y) of the image on, w x h.
    void expect_pixels(const std::vector<uint8_t>& px, int x0, int y0, int w, int h) {
        // Has to stop the check on a mismatch, because the loop takes addresses in px from the
        // expected size.
        ASSERT_EQ(px.size(), static_cast<std::size_t>(w * h * 3));
        const pc::PictureRect& pic = l.map.picture;
        long wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // x0 and y0 count from the picture's corner, so the corner is added to get
                // terminal pixels. The rectangle must lie within the picture: beside it
                // scaled_pixel gives -1, which is no register.
                const uint32_t want =
                    rgb_of(m, scaled_pixel(pic, m, pic.x + x0 + x, pic.y + y0 + y));
                const uint8_t* p = &px[static_cast<std::size_t>((y * w + x) * 3)];
                const uint32_t got = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
                if (got != want) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
    pc::Machine m;
    Layout l;
};

TEST_P(KittyTest, WholePictureIsTheExactRgbAtItsPixel) {
    const KittyTransfer t = decode_kitty(pc::term::kitty_picture(l, m, 7));
    ASSERT_EQ(t.error, "");
    // 4096 is the protocol's limit for the payload of one chunk.
    EXPECT_LE(t.largest_chunk, 4096u);
    // T sends the image and shows it at once, 24 is RGB with three bytes a pixel, and z is zlib
    // compression. With q=2 the terminal answers neither success nor failure, so no reply turns up
    // among the keys, and C=1 leaves the cursor where it is.
    EXPECT_EQ(t.keys.at("a"), "T");
    EXPECT_EQ(t.key("f"), 24);
    EXPECT_EQ(t.keys.at("o"), "z");
    EXPECT_EQ(t.key("i"), 7);
    EXPECT_EQ(t.key("q"), 2);
    EXPECT_EQ(t.key("C"), 1);
    const pc::PictureRect& pic = l.map.picture;
    EXPECT_EQ(t.key("s"), pic.w);
    EXPECT_EQ(t.key("v"), pic.h);
    // The cell of the top-left pixel, and the offset within it.
    const int cw = l.area.cell_w, ch = l.area.cell_h;
    // The cursor picks the cell, X and Y the pixel within it. For a picture at (40, 52) and cells
    // of 6 x 13 that is column 7 with X = 4, since 6 * 6 + 4 = 40, and row 5 with Y = 0.
    EXPECT_LT(t.key("X"), cw);
    EXPECT_LT(t.key("Y"), ch);
    EXPECT_EQ((t.cursor_col - 1) * cw + t.key("X"), pic.x);
    EXPECT_EQ((t.cursor_row - 1) * ch + t.key("Y"), pic.y);
    expect_pixels(t.pixels, 0, 0, pic.w, pic.h);
}

TEST_P(KittyTest, PatchReplacesTheChangedPixelsOfTheRootFrame) {
    std::vector<uint8_t> shown(m.vram.begin(), m.vram.end());
    // Two pixels four rows and three columns apart, neither alone giving the rectangle: it spans
    // columns 33 to 36 and rows 100 to 104.
    m.vram[100 * pc::VGA_WIDTH + 33] ^= 0x0F;
    m.vram[104 * pc::VGA_WIDTH + 36] ^= 0xF0;
    const auto source = pc::term::changed(shown.data(), m.vram.data(), 0, pc::VGA_HEIGHT - 1);
    ASSERT_TRUE(source);
    const Rect out = pc::term::output_rect(l, *source);
    const KittyTransfer t = decode_kitty(pc::term::kitty_patch(l, m, 9, out));
    ASSERT_EQ(t.error, "");
    EXPECT_EQ(t.cursor_row, 0) << "a patch does not move the cursor";
    // Command f sends data for an animation frame, and r=1 names the first one, the image itself.
    // The picture on the screen is thus changed in place and not sent and placed again.
    EXPECT_EQ(t.keys.at("a"), "f");
    EXPECT_EQ(t.key("r"), 1);
    EXPECT_EQ(t.key("i"), 9);
    EXPECT_EQ(t.key("q"), 2);
    const pc::PictureRect& pic = l.map.picture;
    // In the image's own pixels: source columns 33-36 at scale k.
    EXPECT_EQ(t.key("x"), out.x - pic.x);
    // The offset is within the image, not the terminal: at scale 2 column 33 gives x = 66 and the
    // four columns are 8 pixels wide. The height has no such simple form, as rows are stretched by
    // 2.4, so it is compared with output_rect.
    EXPECT_EQ(t.key("x"), 33 * l.scale);
    EXPECT_EQ(t.key("s"), 4 * l.scale);
    EXPECT_EQ(t.key("y"), out.y - pic.y);
    EXPECT_EQ(t.key("v"), out.h);
    expect_pixels(t.pixels, out.x - pic.x, out.y - pic.y, out.w, out.h);
}

// A scene change leaves only a row or two as they were: an edit of the rest
// would need many chunks, and goes as the whole picture under the same id.
TEST_P(KittyTest, PatchTooLargeForOneChunkIsTheWholePictureAgain) {
    std::vector<uint8_t> shown(m.vram.begin(), m.vram.end());
    for (std::size_t i = 2 * pc::VGA_WIDTH; i < pc::VGA_BYTES; ++i)
        m.vram[i] = static_cast<uint8_t>(m.vram[i] * 7 + i % 13);
    const auto source = pc::term::changed(shown.data(), m.vram.data(), 0, pc::VGA_HEIGHT - 1);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->y, 2);
    const std::string patch = pc::term::kitty_patch(l, m, 9, pc::term::output_rect(l, *source));
    EXPECT_EQ(patch, pc::term::kitty_picture(l, m, 9));
    const KittyTransfer t = decode_kitty(patch);
    ASSERT_EQ(t.error, "");
    EXPECT_EQ(t.keys.at("a"), "T");
    expect_pixels(t.pixels, 0, 0, l.map.picture.w, l.map.picture.h);
}

INSTANTIATE_TEST_SUITE_P(Scenes, KittyTest,
                         testing::Values(KittyCase{"b0.res", {120, 45, 6, 13}},
                                         KittyCase{"b0.res", {170, 60, 6, 13}},
                                         KittyCase{"generated", {101, 40, 7, 15}}),
                         [](const testing::TestParamInfo<KittyCase>& info) {
                             std::string n = info.param.scene;
                             n = n.substr(0, n.find('.'));
                             return n + "_" + std::to_string(info.param.area.cols) + "x" +
                                    std::to_string(info.param.area.rows);
                         });

TEST(Kitty, DeleteFreesTheImageQuietly) {
    const KittyTransfer t = decode_kitty(pc::term::kitty_delete(12));
    ASSERT_EQ(t.error, "");
    EXPECT_EQ(t.keys.at("a"), "d");
    EXPECT_EQ(t.keys.at("d"), "I");
    EXPECT_EQ(t.key("i"), 12);
    EXPECT_EQ(t.key("q"), 2);
}

// ---- symbols ----------------------------------------------------------------

// A cell's colour as the terminal was told it: the RGB value itself, or the
// index of the nearest palette entry or standard colour.
struct Told {
    int index;  // e2e::RGB_COLOUR for a direct colour
    uint32_t rgb;
    friend bool operator==(const Told&, const Told&) = default;
};

Told told(console::Colours colours, uint32_t rgb) {
    switch (colours) {
        case console::Colours::palette256:
            return {pc::term::nearest_palette256(rgb), 0};
        case console::Colours::ansi16:
            return {pc::term::nearest_ansi16(rgb), 0};
        default:
            return {e2e::RGB_COLOUR, rgb};
    }
}

std::string colours_name(console::Colours c) {
    switch (c) {
        case console::Colours::ansi16:
            return "16";
        case console::Colours::palette256:
            return "256";
        default:
            return "truecolor";
    }
}

// How many SGR sequences set a foreground (30-37, 90-97, 38;...).
int foregrounds_set(std::string_view bytes) {
    int n = 0;
    for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
         at = bytes.find("\x1b[", at + 2)) {
        std::size_t end = at + 2;
        while (end < bytes.size() &&
               ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
            ++end;
        if (end >= bytes.size() || bytes[end] != 'm' || end == at + 2) continue;
        const char first = bytes[at + 2];
        const bool two_digits = end >= at + 4 && bytes[at + 3] != ';';
        if (two_digits && (first == '3' || first == '9')) ++n;
    }
    return n;
}

class SymbolsTest : public testing::TestWithParam<std::tuple<Area, console::Colours>> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(load_scene("b0.res", m));
        colours = std::get<1>(GetParam());
        l = pc::term::fit(Protocol::symbols, std::get<0>(GetParam()));
        ASSERT_FALSE(l.too_small());
    }
    // Every cell shows the upper half block in the colours of its two
    // samples; cells beside the picture black.
    void expect_screen(const e2e::VtermScreen& screen) {
        long wrong = 0;
        std::string first;
        for (int row = 0; row < l.area.rows; ++row)
            for (int col = 0; col < l.area.cols; ++col) {
                const e2e::CellView c = screen.cell(col + 1, row + 1);
                const int up = scaled_pixel(l.map.picture, m, col, 2 * row);
                const int down = scaled_pixel(l.map.picture, m, col, 2 * row + 1);
                const Told fg = told(colours, up < 0 ? 0 : rgb_of(m, up));
                const Told bg = told(colours, down < 0 ? 0 : rgb_of(m, down));
                const Told got_fg{c.fg, c.fg_rgb}, got_bg{c.bg, c.bg_rgb};
                if (c.ch != U'\u2580' || got_fg != fg || got_bg != bg) {
                    if (wrong++ == 0) {
                        char buf[200];
                        std::snprintf(buf, sizeof buf,
                                      "cell %d,%d: U+%04X fg %d/%06X bg %d/%06X, wanted %d/%06X "
                                      "%d/%06X",
                                      col, row, static_cast<unsigned>(c.ch), c.fg, c.fg_rgb, c.bg,
                                      c.bg_rgb, fg.index, fg.rgb, bg.index, bg.rgb);
                        first = buf;
                    }
                }
            }
        EXPECT_EQ(wrong, 0) << first;
    }
    pc::Machine m;
    Layout l;
    console::Colours colours = console::Colours::truecolor;
};

TEST_P(SymbolsTest, EachCellShowsItsTwoSamples) {
    e2e::VtermScreen screen(l.area.cols, l.area.rows);
    screen.write(pc::term::black_screen(l.area));
    screen.write(pc::term::symbols_cells(l, m, {0, 0, l.area.cols, l.area.rows}, colours));
    expect_screen(screen);
}

TEST_P(SymbolsTest, PatchBringsTheScreenUpToDate) {
    e2e::VtermScreen screen(l.area.cols, l.area.rows);
    screen.write(pc::term::symbols_cells(l, m, {0, 0, l.area.cols, l.area.rows}, colours));
    std::vector<uint8_t> shown(m.vram.begin(), m.vram.end());
    for (int y = 60; y < 90; ++y)
        for (int x = 200; x < 230; ++x)
            m.vram[static_cast<std::size_t>(y * pc::VGA_WIDTH + x)] += 3;
    const auto source = pc::term::changed(shown.data(), m.vram.data(), 0, pc::VGA_HEIGHT - 1);
    ASSERT_TRUE(source);
    const Rect cells = pc::term::whole_cells(l, pc::term::output_rect(l, *source));
    ASSERT_FALSE(cells.empty());
    EXPECT_LT(cells.w * cells.h, l.area.cols * l.area.rows / 4);
    const std::string patch = pc::term::symbols_cells(l, m, cells, colours);
    // The foreground set once per run of a colour, not per cell.
    EXPECT_LT(foregrounds_set(patch), cells.w * cells.h);
    screen.write(patch);
    expect_screen(screen);
    EXPECT_EQ(patch.substr(patch.size() - 4), "\x1b[0m");
}

INSTANTIATE_TEST_SUITE_P(
    Areas, SymbolsTest,
    testing::Combine(testing::Values(Area{80, 25, 0, 0}, Area{80, 24, 6, 13}, Area{160, 50, 8, 16},
                                     Area{100, 80, 0, 0}),
                     testing::Values(console::Colours::truecolor, console::Colours::palette256,
                                     console::Colours::ansi16)),
    [](const auto& info) {
        const Area& a = std::get<0>(info.param);
        return std::to_string(a.cols) + "x" + std::to_string(a.rows) + "_" +
               colours_name(std::get<1>(info.param));
    });

// The 256-colour palette's entries and the 16 colours go as 38;5 / 48;5
// and 30-37, 90-97 / 40-47, 100-107; none as 24-bit colour.
TEST(Symbols, WithoutDirectColourNoRgbIsSent) {
    pc::Machine m;
    ASSERT_TRUE(load_scene("b0.res", m));
    const Layout l = pc::term::fit(Protocol::symbols, {100, 40, 0, 0});
    const std::string in256 =
        pc::term::symbols_cells(l, m, {0, 0, 100, 40}, console::Colours::palette256);
    EXPECT_EQ(in256.find(";2;"), std::string::npos);
    EXPECT_NE(in256.find("\x1b[38;5;"), std::string::npos);
    EXPECT_NE(in256.find("\x1b[48;5;"), std::string::npos);
    const std::string in16 =
        pc::term::symbols_cells(l, m, {0, 0, 100, 40}, console::Colours::ansi16);
    EXPECT_EQ(in16.find(";2;"), std::string::npos);
    EXPECT_EQ(in16.find(";5;"), std::string::npos);
}

TEST(BlackScreen, EveryCellBlankOnBlack) {
    e2e::VtermScreen screen(40, 12);
    // Leaves words, a blue stretch and a green background still in force. Clearing uses the
    // current background, so black_screen must set its own first or the blanks would come out
    // green.
    screen.write("\x1b[44mwords on blue\r\n\x1b[31;42mmore");
    screen.write(pc::term::black_screen({40, 12, 0, 0}));
    for (int y = 1; y <= 12; ++y)
        for (int x = 1; x <= 40; ++x) {
            const e2e::CellView c = screen.cell(x, y);
            ASSERT_EQ(c.ch, U' ') << x << "," << y;
            ASSERT_EQ(c.bg, e2e::RGB_COLOUR) << x << "," << y;
            ASSERT_EQ(c.bg_rgb, 0u) << x << "," << y;
        }
    // The cursor ends at the top left, wherever the text before had left it.
    EXPECT_EQ(screen.cursor(), (e2e::Position{1, 1}));
}

// ---- bytes ------------------------------------------------------------------

// The walking figure one step to the right over the first scene: the bytes a
// patch costs against the whole frame, at scales 2 and 3.
class FigureStepTest : public testing::TestWithParam<std::tuple<Protocol, Area>> {};

// The figure's top row in the step.
constexpr int STEP_Y = 120;

// The first scene with the figure at (140, STEP_Y) as `shown`, then in `m`
// one step to the right.
void step_figure(pc::Machine& m, std::vector<uint8_t>& shown) {
    ASSERT_TRUE(load_scene("b0.res", m));
    stroller2::Pcx loader;
    stroller2::pcx_struct sheet;
    ASSERT_EQ(loader.load(res_path("ship.res").c_str(), &sheet), 0);
    stroller2::Sprite figure(2, stroller2::SPRITE_WIDTH, stroller2::SPRITE_HEIGHT);
    figure.grab(sheet.image.get(), 0, 0, 0);
    figure.grab(sheet.image.get(), 1, stroller2::SPRITE_WIDTH, 0);
    const int x = 140;
    figure.put(0, x, STEP_Y, m.vram.data());
    shown.assign(m.vram.begin(), m.vram.end());
    figure.erase(m.vram.data());
    figure.put(1, x + 1, STEP_Y, m.vram.data());
}

// The least zlib makes of a kitty patch's pixels, in base64: the patch is
// within half again of it, with its keys.
void expect_near_zlib_best(const std::string& patch, int scale) {
    const KittyTransfer t = decode_kitty(patch);
    ASSERT_EQ(t.error, "");
    uLongf z = compressBound(static_cast<uLong>(t.pixels.size()));
    std::vector<uint8_t> best(z);
    ASSERT_EQ(compress2(best.data(), &z, t.pixels.data(), static_cast<uLong>(t.pixels.size()),
                        Z_BEST_COMPRESSION),
              Z_OK);
    const std::size_t lower = (z + 2) / 3 * 4;
    std::printf("kitty scale %d: the same pixels at zlib's best: %zu bytes of base64\n", scale,
                lower);
    EXPECT_LT(patch.size(), lower * 3 / 2 + 150);
}

TEST_P(FigureStepTest, PatchCostsWhatItsCellsCost) {
    const auto [protocol, area] = GetParam();
    pc::Machine m;
    std::vector<uint8_t> shown;
    ASSERT_NO_FATAL_FAILURE(step_figure(m, shown));
    const int y = STEP_Y;

    const Layout l = pc::term::fit(protocol, area);
    ASSERT_FALSE(l.too_small());
    const auto source = pc::term::changed(shown.data(), m.vram.data(), y, y + 23);
    ASSERT_TRUE(source);
    const Rect out = pc::term::output_rect(l, *source);
    const Rect cells = pc::term::whole_cells(l, out);
    const Rect all =
        pc::term::whole_cells(l, pc::term::output_rect(l, {0, 0, pc::VGA_WIDTH, pc::VGA_HEIGHT}));

    std::string whole, patch;
    const auto start = std::chrono::steady_clock::now();
    constexpr int PASSES = 20;
    for (int i = 0; i < PASSES; ++i) {
        if (protocol == Protocol::kitty) {
            patch = pc::term::kitty_patch(l, m, 1, out);
        } else {
            patch = pc::term::sixel_cells(l, m, cells, false);
        }
    }
    const double patch_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        PASSES;
    whole = protocol == Protocol::kitty ? pc::term::kitty_picture(l, m, 1)
                                        : pc::term::sixel_cells(l, m, all, false);
    const double patch_pixels = protocol == Protocol::kitty
                                    ? double(out.w) * out.h
                                    : double(cells.w) * area.cell_w * cells.h * area.cell_h;
    const double picture_pixels = double(l.map.picture.w) * l.map.picture.h;
    std::printf(
        "%s scale %d: whole frame %zu bytes; figure step: source %dx%d, patch %dx%d px, %zu "
        "bytes (%.2f bytes/px against %.2f for the frame), %.3f ms to encode\n",
        name_of(protocol).c_str(), l.scale, whole.size(), source->w, source->h,
        protocol == Protocol::kitty ? out.w : cells.w * area.cell_w,
        protocol == Protocol::kitty ? out.h : cells.h * area.cell_h, patch.size(),
        patch.size() / patch_pixels, whole.size() / picture_pixels, patch_ms);
    if (protocol == Protocol::kitty) {
        ASSERT_NO_FATAL_FAILURE(expect_near_zlib_best(patch, l.scale));
    }
    RecordProperty("whole_bytes", static_cast<int>(whole.size()));
    RecordProperty("patch_bytes", static_cast<int>(patch.size()));
    // The step changes a few columns of the figure's 24 x 24: the patch is
    // that much of the picture, and costs about its share of the frame.
    EXPECT_LE(source->w * source->h, 26 * 24);
    EXPECT_LT(patch.size() * 20, whole.size());
    EXPECT_LT(patch.size(), 3 * whole.size() * patch_pixels / picture_pixels + 200);
}

// Two protocols by two areas make four tests. The number of columns is enough to tell the areas
// apart, giving names such as kitty_120 and sixel_170.
INSTANTIATE_TEST_SUITE_P(Protocols, FigureStepTest,
                         testing::Combine(testing::Values(Protocol::kitty, Protocol::sixel),
                                          testing::Values(Area{120, 45, 6, 13},
                                                          Area{170, 60, 6, 13})),
                         [](const auto& info) {
                             return name_of(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param).cols);
                         });

}  // namespace
