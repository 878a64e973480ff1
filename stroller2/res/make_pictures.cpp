// Draws STROLLER2's pictures: the walker's sprite sheet and four scenes that
// join at their edges, all in one palette, written as 320 x 200 PCX files.
// Everything is computed from fixed formulas: the same build draws the
// same bytes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Signed on purpose: shapes are placed at coordinates that may be negative or past the edge, and
// these are compared with them.
constexpr int W = 320;
constexpr int H = 200;
using Picture = std::vector<uint8_t>;

// ---- the palette -----------------------------------------------------------

struct Rgb {
    int r, g, b;  // 0-63
};
// Shared by all five pictures. make_palette fills it and write_pcx appends it to each file;
// entries that no line sets, 0 among them, stay black.
std::array<Rgb, 256> palette{};

// `n` registers from `first`, blending from `a` to `b`.
void ramp(int first, int n, Rgb a, Rgb b) {
    // Both ends are included. ramp(CLOUD, 4, {46, 50, 58}, {63, 63, 63}) has t = 1/3 at i = 1,
    // which gives entry 41 the value {52, 54, 60}.
    for (int i = 0; i < n; ++i) {
        // A ramp of one entry takes the colour `a`; without this test it would divide by zero.
        const double t = n == 1 ? 0.0 : static_cast<double>(i) / (n - 1);
        palette[static_cast<std::size_t>(first + i)] = {
            static_cast<int>(std::lround(a.r + (b.r - a.r) * t)),
            static_cast<int>(std::lround(a.g + (b.g - a.g) * t)),
            static_cast<int>(std::lround(a.b + (b.b - a.b) * t))};
    }
}

// The walker's colours, then ramps for the scenes.
enum : uint8_t {
    CLEAR = 0,  // transparent in the sheet
    // draw_pose takes a value above this one for a part of the figure, so the walker's colours
    // must stay above 1 and CLEAR below it.
    OUTLINE = 1,
    SKIN = 2,
    SKIN_SHADE = 3,
    HAIR = 4,
    SHIRT = 5,
    SHIRT_SHADE = 6,
    TROUSERS = 7,
    TROUSERS_SHADE = 8,
    SHOES = 9,
    EYE = 10,
    WHITE = 11,
    // From here on a name is the first entry of a ramp, and the drawing code adds a shade to it.
    // The ramps must not overlap, and a shade past a ramp's length would show the colours of
    // whatever follows: CLOUD + 4 is already SUN.
    SKY = 16,        // 24 shades, top to horizon
    CLOUD = 40,      // 4 shades
    SUN = 44,        // 4 shades
    FAR_HILL = 48,   // 8
    NEAR_HILL = 56,  // 8
    GRASS = 64,      // 16, dark to light
    ROAD = 80,       // 8
    ROAD_LINE = 88,
    KERB = 89,
    WALL = 96,     // 8, plaster
    BRICK = 104,   // 8
    ROOF = 112,    // 8
    WOOD = 120,    // 8
    GLASS = 128,   // 4
    LEAVES = 136,  // 12
    TRUNK = 148,   // 4
    WATER = 152,   // 12
    SAND = 164,    // 8
    STONE = 172,   // 8
    FLOWER_RED = 180,
    FLOWER_YELLOW = 181,
    FLOWER_WHITE = 182,
    FLOWER_BLUE = 183,
    LAMP = 184,  // 4
    STRIPE_RED = 188,
    GREY = 192,  // 64 greys to the end
};

void make_palette() {
    // The counts given to ramp must agree with the spacing of the constants above; a longer ramp
    // would overwrite its neighbour.
    palette[OUTLINE] = {6, 4, 4};
    palette[SKIN] = {60, 44, 34};
    palette[SKIN_SHADE] = {48, 32, 24};
    palette[HAIR] = {24, 12, 4};
    palette[SHIRT] = {58, 14, 10};
    palette[SHIRT_SHADE] = {40, 6, 6};
    palette[TROUSERS] = {12, 18, 44};
    palette[TROUSERS_SHADE] = {6, 10, 30};
    palette[SHOES] = {18, 10, 4};
    palette[EYE] = {2, 2, 8};
    palette[WHITE] = {63, 63, 63};
    ramp(SKY, 24, {10, 22, 50}, {44, 54, 62});
    ramp(CLOUD, 4, {46, 50, 58}, {63, 63, 63});
    ramp(SUN, 4, {63, 48, 10}, {63, 63, 40});
    ramp(FAR_HILL, 8, {22, 32, 44}, {30, 40, 50});
    ramp(NEAR_HILL, 8, {10, 30, 18}, {18, 40, 22});
    ramp(GRASS, 16, {8, 24, 6}, {30, 50, 16});
    ramp(ROAD, 8, {22, 20, 18}, {38, 35, 30});
    palette[ROAD_LINE] = {60, 58, 48};
    palette[KERB] = {44, 42, 40};
    ramp(WALL, 8, {40, 36, 28}, {62, 58, 48});
    ramp(BRICK, 8, {28, 10, 6}, {50, 22, 14});
    ramp(ROOF, 8, {24, 6, 6}, {50, 16, 10});
    ramp(WOOD, 8, {16, 9, 4}, {40, 26, 12});
    ramp(GLASS, 4, {10, 20, 32}, {40, 52, 60});
    ramp(LEAVES, 12, {4, 16, 6}, {24, 46, 12});
    ramp(TRUNK, 4, {14, 8, 4}, {30, 18, 8});
    ramp(WATER, 12, {4, 14, 34}, {30, 46, 60});
    ramp(SAND, 8, {44, 38, 22}, {62, 56, 38});
    ramp(STONE, 8, {20, 20, 22}, {48, 48, 50});
    palette[FLOWER_RED] = {60, 10, 14};
    palette[FLOWER_YELLOW] = {63, 56, 8};
    palette[FLOWER_WHITE] = {63, 63, 60};
    palette[FLOWER_BLUE] = {24, 30, 63};
    ramp(LAMP, 4, {12, 12, 14}, {63, 60, 36});
    palette[STRIPE_RED] = {56, 8, 8};
    ramp(GREY, 64, {0, 0, 0}, {63, 63, 63});
}

// ---- PCX output ------------------------------------------------------------

void put16(std::vector<uint8_t>& out, std::size_t at, int v) {
    // Low byte first, as PCX stores its words: 319 is 0x013F and goes out as 3F 01.
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// A standard 256-colour PCX: version 5, RLE per row, the palette at the end.
bool write_pcx(const std::string& path, const Picture& pic) {
    // The fields not set below stay zero, among them the left and top edges at bytes 4 and 6.
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;  // ZSoft
    out[1] = 5;   // version 3.0, with a 256-colour palette
    out[2] = 1;   // run-length encoded
    out[3] = 8;   // bits per pixel
    // The right and bottom edges are the last column and row, not the size: 319 - 0 + 1 gives the
    // width of 320.
    put16(out, 8, W - 1);
    put16(out, 10, H - 1);
    put16(out, 12, 320);
    put16(out, 14, 200);
    out[65] = 1;  // one plane
    put16(out, 66, W);
    put16(out, 68, 1);  // colour palette
    for (int y = 0; y < H; ++y) {
        const uint8_t* row = &pic[static_cast<std::size_t>(y) * W];
        for (int x = 0; x < W;) {
            // A run stops at 63, the most that six bits hold, and at the row's end, so that no run
            // crosses into the next row. A row of 320 equal pixels becomes five runs of 63 and one
            // of 5, 12 bytes in all.
            int n = 1;
            while (x + n < W && n < 63 && row[x + n] == row[x]) ++n;
            // A single pixel below 0xC0 is stored bare. One of 0xC0 or more needs the run byte
            // 0xC1 in front, or a decoder would take the pixel itself for a run byte.
            if (n > 1 || row[x] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | n));
            out.push_back(row[x]);
            x += n;
        }
    }
    // The marker stands right before the palette, 769 bytes from the end of the file, where PCX
    // readers look for it.
    out.push_back(0x0C);
    // Widens 0-63 to 0-255 by repeating the top two bits below: 63 becomes 255 and 32 becomes 130.
    // Shifting right by two, as Pcx::load_palette does, gives back the exact value.
    for (const Rgb& c : palette)
        for (int v : {c.r, c.g, c.b}) out.push_back(static_cast<uint8_t>(v << 2 | v >> 4));
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

// ---- drawing helpers -------------------------------------------------------

// A fixed hash for texture: the same position always gives the same value.
uint32_t hash(int x, int y, uint32_t salt = 0) {
    // The arithmetic is unsigned, so overflow wraps and negative coordinates are allowed. Callers
    // pass different salts to get patterns that do not follow one another.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 salt * 2246822519u;
    // Folds the high bits into the low ones; callers take small remainders, which would otherwise
    // show the regular steps of the products above.
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Four scenes side by side: a world 1280 pixels wide, drawn scene by scene
// through a window on it, so whatever crosses an edge continues next door.
struct Canvas {
    Picture pic = Picture(static_cast<std::size_t>(W) * H, 0);
    // Has no default, so it must be given before the first call of set.
    int origin;  // world column of the scene's column 0

    // The drawing code reaches the picture through here, so shapes may run past any edge: what
    // lies outside is dropped. With origin 320, world column 330 lands in column 10 and column 319
    // is ignored.
    void set(int wx, int y, uint8_t c) {
        const int x = wx - origin;
        if (x >= 0 && x < W && y >= 0 && y < H) pic[static_cast<std::size_t>(y) * W + x] = c;
    }
    uint8_t get(int wx, int y) const {
        const int x = wx - origin;
        if (x < 0 || x >= W || y < 0 || y >= H) return 0;
        return pic[static_cast<std::size_t>(y) * W + x];
    }
    // The right and bottom ends are exclusive; a width or height of zero or less draws nothing.
    void rect(int wx, int y, int w, int h, uint8_t c) {
        for (int j = y; j < y + h; ++j)
            for (int i = wx; i < wx + w; ++i) set(i, j, c);
    }
    // Compares whole numbers, with both sides multiplied by rx² ry², so nothing is divided or
    // rounded. The shape is 2 rx + 1 wide and 2 ry + 1 high: with radii 4 and 2 its rows are 1, 7,
    // 9, 7 and 1 pixels wide.
    void ellipse(int cx, int cy, int rx, int ry, uint8_t c) {
        for (int j = -ry; j <= ry; ++j)
            for (int i = -rx; i <= rx; ++i)
                if (i * i * ry * ry + j * j * rx * rx <= rx * rx * ry * ry) set(cx + i, cy + j, c);
    }
};

// ---- the land that runs through all four scenes ----------------------------

constexpr int HORIZON = 22;   // the hills meet the ground here
constexpr int ROAD_TOP = 26;  // the road the walker starts on (feet at row 33)
// The first row below the road, which thus covers rows 26 to 39.
constexpr int ROAD_BOTTOM = 40;

// The waves add at most 6.5 to either side of 9, so the top stays within rows 2 to 15. It depends
// on the world column, which makes the skyline join where two scenes meet.
int far_hill_top(int wx) {
    return static_cast<int>(9 + 4 * std::sin(wx * 0.011) + 2.5 * std::sin(wx * 0.037 + 1.3));
}
// Stays within rows 10 to 19, above HORIZON. Where it rises higher than the far hills, draw_land
// shows no far hill in that column.
int near_hill_top(int wx) {
    return static_cast<int>(15 + 3 * std::sin(wx * 0.017 + 2.0) + 1.5 * std::sin(wx * 0.061));
}

// Gives every pixel of the canvas a colour, working down each column from sky to grass. It must
// run before the scenes, since it would paint over whatever was there.
void draw_land(Canvas& c) {
    for (int x = 0; x < W; ++x) {
        const int wx = c.origin + x;
        for (int y = 0; y < H; ++y) {
            uint8_t v;
            if (y < far_hill_top(wx)) {
                // Spreads the 24 shades over the rows down to HORIZON, so row 11 gets shade 12;
                // the hills hide the lightest ones.
                v = static_cast<uint8_t>(SKY + std::min(23, y * 24 / HORIZON));
            } else if (y < near_hill_top(wx)) {
                v = static_cast<uint8_t>(FAR_HILL + std::min(7, (y - far_hill_top(wx)) / 2));
            } else if (y < HORIZON) {
                // One shade lighter for each three rows down, plus a speckle of 0 to 2: row 20
                // takes entries 58 to 60.
                v = static_cast<uint8_t>(NEAR_HILL + (hash(wx, y) % 3) + (y - 14) / 3);
            } else if (y < ROAD_TOP) {
                v = static_cast<uint8_t>(GRASS + 4 + hash(wx, y) % 3);
            } else if (y < ROAD_BOTTOM) {
                v = static_cast<uint8_t>(ROAD + 2 + hash(wx, y, 1) % 3);
                // These two lines overwrite the surface just chosen, so they come after it. The
                // dashes are 10 columns on and 10 off; 20 divides 320, and wx counts through the
                // whole world, so they run on evenly from scene to scene.
                if (y == ROAD_TOP || y == ROAD_BOTTOM - 1) v = KERB;
                if (y == 33 && wx % 20 < 10) v = ROAD_LINE;
            } else {
                // Grass, lighter towards the front, with tufts.
                const int shade = std::min(15, 5 + (y - ROAD_BOTTOM) / 18);
                // The base shade goes from 5 at row 40 to 13 at row 199, and the hash moves it by
                // -1, 0 or 1.
                v = static_cast<uint8_t>(
                    GRASS + std::clamp<int>(shade + static_cast<int>(hash(wx, y) % 3) - 1, 0, 15));
                // About one pixel in 97, chosen with a salt of its own so that the tufts do not
                // follow the speckle.
                if (hash(wx, y, 2) % 97 == 0) v = GRASS + 1;
            }
            c.set(wx, y, v);
        }
    }
}

// The wide grey base comes first and the two lighter humps overlap it. The base sets the width:
// size 14 covers 18 columns on each side of wx.
void cloud(Canvas& c, int wx, int y, int size) {
    c.ellipse(wx, y + 1, size + 4, 3, CLOUD + 1);
    c.ellipse(wx - size / 2, y, size / 2 + 2, 3, CLOUD + 2);
    c.ellipse(wx + size / 3, y - 1, size / 2 + 1, 3, CLOUD + 3);
}

// `base` is the first row below the trunk. The crown is drawn over the trunk's upper part: with
// size 12 the trunk starts at base - 12 and the crown ends at base - 10, so nine rows of trunk are
// seen.
void tree(Canvas& c, int wx, int base, int size) {
    c.rect(wx - 1, base - size, 3, size, TRUNK + 1);
    c.set(wx - 1, base - 1, TRUNK);
    for (int j = -size; j <= size / 2; ++j)
        for (int i = -size; i <= size; ++i)
            if (i * i + j * j * 2 <= size * size) {
                // Lighter towards the upper left, where i + j is negative. The sum can leave the
                // 12 shades of LEAVES, hence the clamp. The hash takes the world column, so a tree
                // cut by a scene's edge has the same leaves on both sides.
                const int light = 6 - (i + j) / 3 + static_cast<int>(hash(wx + i, j, 3) % 3);
                c.set(wx + i, base - size - size / 3 + j,
                      static_cast<uint8_t>(LEAVES + std::clamp(light, 0, 11)));
            }
    c.rect(wx - size / 2, base, size + 1, 1, GRASS + 1);  // shadow
}

// Paints from back to front: wall, roof, door, windows, then the step. `base` is the first row
// below the wall, and `wall` and `roof` are the first entries of 8-shade ramps.
void house(Canvas& c, int wx, int base, int w, int h, uint8_t wall, uint8_t roof, bool brick) {
    for (int y = base - h; y < base; ++y)
        for (int x = wx; x < wx + w; ++x) {
            // The leftmost column is two shades darker, as a corner in shadow.
            uint8_t v = static_cast<uint8_t>(wall + 4 + (x == wx ? -2 : 0));
            // The joints: one row in four, and one column in seven that moves by three from course
            // to course, so the upright joints do not line up.
            if (brick && ((y % 4 == 0) || ((x + (y / 4) * 3) % 7 == 0))) v = wall + 1;
            c.set(x, y, v);
        }
    // The roof: a gable over the wall, eaves one pixel out.
    const int rh = w / 2;
    for (int j = 0; j < rh; ++j) {
        // Each row is one pixel narrower on both sides than the row below. With w = 58 there are
        // 29 rows, from wx - 1 to wx + 59 at the eaves and five pixels wide at the top.
        const int half = w / 2 + 1 - j;
        if (half < 0) break;
        for (int i = -half; i <= half; ++i)
            c.set(wx + w / 2 + i, base - h - 1 - j,
                  static_cast<uint8_t>(roof + 3 + (i < 0 ? 2 : 0) + (j % 3 == 0 ? -2 : 0)));
    }
    // Door and windows.
    c.rect(wx + w / 2 - 3, base - 12, 6, 12, WOOD + 2);
    c.rect(wx + w / 2 - 2, base - 11, 4, 11, WOOD + 4);
    c.set(wx + w / 2 + 1, base - 6, SUN + 1);
    // One column of windows at each side, three pixels in from the wall's edge, with a new row
    // every 14 pixels while it fits. A wall of h = 40 gets three rows, starting 36, 22 and 8 above
    // the base.
    for (int side : {0, 1}) {
        const int x = side == 0 ? wx + 3 : wx + w - 11;
        for (int row = 0; row * 14 + 8 < h - 2; ++row) {
            const int y = base - h + 4 + row * 14;
            // Leaves out a window that would touch the door. This takes a narrow wall: with w = 24
            // the left window covers columns 3 to 10 and the door starts at 9.
            if (y + 8 > base - 13 && x + 8 > wx + w / 2 - 4 && x < wx + w / 2 + 4) continue;
            c.rect(x, y, 8, 8, WOOD + 6);
            // The order matters: glass inside the frame, a lighter patch at its upper left, then
            // the two bars across both.
            c.rect(x + 1, y + 1, 6, 6, GLASS + 1);
            c.rect(x + 1, y + 1, 3, 3, GLASS + 2);
            c.rect(x + 4, y + 1, 1, 6, WOOD + 6);
            c.rect(x + 1, y + 4, 6, 1, WOOD + 6);
        }
    }
    c.rect(wx - 1, base, w + 2, 1, STONE + 2);
}

// `to` is included. Posts are counted from `from`, so moving the start moves them all, and the
// rails are painted over them.
void fence(Canvas& c, int from, int to, int base) {
    for (int x = from; x <= to; ++x) {
        if ((x - from) % 6 == 0) c.rect(x, base - 8, 2, 8, WOOD + 5);
        c.set(x, base - 6, WOOD + 3);
        c.set(x, base - 3, WOOD + 3);
    }
}

// About one position in 23 gets a flower. The colour comes from a second hash with salt + 1, so it
// does not depend on the remainder that chose the position. Rows are drawn downwards, so a flower
// directly below another replaces its stem; the lowest stems reach row `bottom`.
void flowers(Canvas& c, int from, int to, int top, int bottom, uint32_t salt) {
    static constexpr uint8_t kinds[] = {FLOWER_RED, FLOWER_YELLOW, FLOWER_WHITE, FLOWER_BLUE};
    for (int y = top; y < bottom; ++y)
        for (int x = from; x < to; ++x)
            if (hash(x, y, salt) % 23 == 0) {
                c.set(x, y + 1, LEAVES + 8);
                c.set(x, y, kinds[hash(x, y, salt + 1) % 4]);
            }
}

// The head sits on the post, so the lamp takes the 34 rows above `base`.
void lamp(Canvas& c, int wx, int base) {
    c.rect(wx, base - 30, 2, 30, STONE + 1);
    c.rect(wx - 2, base - 34, 6, 4, LAMP);
    c.rect(wx - 1, base - 33, 4, 2, LAMP + 3);
}

// ---- the four scenes -------------------------------------------------------

// Scene 0, the village: a sunny morning, houses along the road.
void village(Canvas& c, int o) {
    // Here and in the other scenes `o` is the world column of the scene's own left edge, which may
    // differ from c.origin. When the park's canvas is drawn, the village is still called with 0,
    // and set keeps just what lies from column 320 on.
    c.ellipse(o + 40, 7, 5, 5, SUN + 2);
    c.ellipse(o + 40, 7, 3, 3, SUN + 3);
    cloud(c, o + 130, 6, 14);
    cloud(c, o + 250, 10, 9);
    // The paths below repeat each house's door column and base row: 20 + 58 / 2 = 49, 110 + 46 / 2
    // = 133 and 190 + 64 / 2 = 222. Move a house and its path must be changed too.
    house(c, o + 20, 104, 58, 40, WALL, ROOF, false);
    house(c, o + 110, 96, 46, 34, BRICK, ROOF, true);
    house(c, o + 190, 108, 64, 44, WALL, ROOF, false);
    fence(c, o, o + 16, 112);
    // Runs past the scene's edge at 320, so its last posts stand in the park.
    fence(c, o + 258, o + 330, 114);
    lamp(c, o + 96, 56);
    lamp(c, o + 176, 56);
    tree(c, o + 285, 96, 12);
    // A path from each door down to the front garden.
    for (const auto& [door, base] : {std::pair{49, 104}, {133, 96}, {222, 108}})
        for (int y = base + 1; y < base + 24; ++y)
            c.rect(o + door - 3 - (y - base) / 6, y, 6 + (y - base) / 3, 1,
                   static_cast<uint8_t>(STONE + 4 + hash(door, y) % 2));
    flowers(c, o, o + 320, 150, 196, 7);
}

// Scene 1, the park: trees, a pond and a bench.
void park(Canvas& c, int o) {
    cloud(c, o - 20, 8, 12);  // crosses from the village
    cloud(c, o + 180, 5, 16);
    // Each triple is a column counted from `o`, a base row and a size.
    for (const auto& [x, base, size] : std::array<std::array<int, 3>, 6>{{{30, 92, 14},
                                                                          {90, 78, 10},
                                                                          {250, 88, 16},
                                                                          {300, 150, 12},
                                                                          {40, 180, 13},
                                                                          {160, 70, 9}}})
        tree(c, o + x, base, size);
    // The stone goes first and the water over it. The water's radii are 67 and 20, whose square is
    // the 400 in the test below, which leaves a rim three columns wide at the sides and two rows
    // at the top and bottom.
    c.ellipse(o + 160, 140, 70, 22, STONE + 3);
    for (int j = -20; j <= 20; ++j)
        for (int i = -67; i <= 67; ++i)
            if (i * i * 400 + j * j * 67 * 67 <= 67 * 67 * 400) {
                // The pond lightens towards the viewer: shades 1 to 3 at its top row, 7 to 9 at
                // its bottom row.
                const int light = 4 + j / 6 + static_cast<int>(hash(o + i, j, 5) % 3);
                c.set(o + 160 + i, 140 + j, static_cast<uint8_t>(WATER + std::clamp(light, 0, 11)));
            }
    // Sparkles and a duck.
    for (int k = 0; k < 12; ++k) c.set(o + 110 + k * 9, 132 + (k * 5) % 15, WATER + 11);
    c.ellipse(o + 190, 138, 4, 2, WHITE);
    c.ellipse(o + 194, 135, 2, 2, WHITE);
    c.set(o + 196, 135, FLOWER_YELLOW);
    // The bench.
    c.rect(o + 70, 104, 30, 3, WOOD + 5);
    c.rect(o + 70, 98, 30, 2, WOOD + 4);
    c.rect(o + 72, 107, 2, 5, STONE + 1);
    c.rect(o + 96, 107, 2, 5, STONE + 1);
    flowers(c, o, o + 320, 46, 70, 11);
    flowers(c, o + 200, o + 320, 170, 198, 12);
}

// Scene 2, the river: a stone bridge carries the road over the water.
void river(Canvas& c, int o) {
    cloud(c, o + 60, 9, 10);
    cloud(c, o + 240, 6, 13);
    for (int y = HORIZON; y < H; ++y) {
        if (y >= ROAD_TOP && y < ROAD_BOTTOM) continue;  // the bridge carries the road
        // The river bends with the sine and drifts right by one column every four rows. It also
        // widens downwards, from 10 columns on each side of the centre at row 22 to 45 at row 199,
        // so it seems to come nearer.
        const int centre = 160 + static_cast<int>(18 * std::sin(y * 0.03)) + (y - HORIZON) / 4;
        const int half = 10 + (y - HORIZON) / 5;
        for (int x = centre - half - 3; x <= centre + half + 3; ++x) {
            // The loop goes three columns past the water on either side; those become the sandy
            // banks.
            const bool bank = x < centre - half || x > centre + half;
            // The hash gives shades 3 to 6, and each eleventh diagonal is four lighter, which
            // reads as ripples.
            const int light =
                3 + static_cast<int>(hash(o + x, y, 9) % 4) + ((x + y) % 11 == 0 ? 4 : 0);
            c.set(o + x, y,
                  bank ? static_cast<uint8_t>(SAND + 1 + hash(o + x, y) % 2)
                       : static_cast<uint8_t>(WATER + std::min(light, 11)));
        }
    }
    // The bridge over the road's band.
    const int bx = o + 160 + static_cast<int>(18 * std::sin(33 * 0.03)) + 2;
    // bx is the river's centre at row 33, worked out again by hand: 160 + 15 + 2 = 177. A change
    // to the river's course must be made there too. Water and banks reach 15 columns from the
    // centre at that row, so 24 on each side span them.
    for (int x = bx - 24; x <= bx + 24; ++x) {
        c.set(x, ROAD_TOP - 1, STONE + 5);
        c.set(x, ROAD_TOP - 2, STONE + 6);
        c.set(x, ROAD_BOTTOM, STONE + 5);
        c.set(x, ROAD_BOTTOM + 1, STONE + 3);
        c.set(x, ROAD_BOTTOM + 2, STONE + 2);
        if ((x - bx) % 8 == 0) c.rect(x, ROAD_TOP - 5, 2, 4, STONE + 6);
    }
    c.rect(bx - 24, ROAD_TOP - 5, 49, 1, STONE + 7);
    // The arch under the bridge: i² / 40 is 0 in the middle and 4 at the ends, so the curve falls
    // from row 43 to row 47.
    for (int i = -14; i <= 14; ++i) c.set(bx + i, ROAD_BOTTOM + 3 + (i * i) / 40, STONE + 1);
    // Fields of crops on both sides.
    for (int y = 60; y < 130; ++y)
        for (int x = 10; x < 110; ++x)
            if ((y / 3) % 2 == 0) c.set(o + x, y, static_cast<uint8_t>(SAND + 3 + (x + y) % 3));
    // Upright rows, four columns on and four off, where the field above has level stripes of three
    // rows.
    for (int y = 140; y < 196; ++y)
        for (int x = 220; x < 310; ++x)
            if ((x / 4) % 2 == 0)
                c.set(o + x, y, static_cast<uint8_t>(LEAVES + 6 + hash(o + x, y) % 3));
    // A windmill beside the field: a tapering tower, a cap, four sails.
    const int mx = o + 128;
    for (int y = 40; y < 64; ++y) {
        // The tower widens from 3 to 7 columns on each side of its middle going down.
        const int half = 3 + (y - 40) / 5;
        for (int i = -half; i <= half; ++i)
            c.set(mx + i, y, static_cast<uint8_t>(STONE + (i < 0 ? 5 : 7)));
    }
    c.ellipse(mx, 40, 4, 3, ROOF + 3);
    c.rect(mx - 2, 56, 4, 8, WOOD + 2);
    // The four sails lie on the diagonals around the cap's centre and are drawn last, over the
    // tower and cap.
    for (int k = 2; k <= 15; ++k)
        for (const auto& [dx, dy] : {std::pair{1, 1}, {-1, -1}, {1, -1}, {-1, 1}}) {
            c.set(mx + dx * k, 40 + dy * k, WOOD + 1);
            if (k > 5) {
                // (dy, -dx) is the arm's direction turned by a right angle, so the cloth hangs on
                // the same side of each arm as the sails go round. At k = 6 the arm (1, 1) has its
                // spar at mx + 6, row 46, and its cloth at mx + 7, row 45, and mx + 8, row 44.
                c.set(mx + dx * k + dy, 40 + dy * k - dx, WHITE);
                c.set(mx + dx * k + 2 * dy, 40 + dy * k - 2 * dx, CLOUD + 1);
            }
        }
    tree(c, o + 280, 80, 11);
    tree(c, o + 20, 176, 14);
}

// Scene 3, the harbour: the road ends at the sea, a lighthouse on the point.
void harbour(Canvas& c, int o) {
    cloud(c, o + 100, 7, 15);
    cloud(c, o + 230, 12, 8);
    // The coast runs in from the lower left; the sea shows behind the
    // hills towards the right as well.
    for (int x = 0; x < W; ++x) {
        // The shoreline's row for this column. It climbs to the right, from about row 197 at
        // column 60 to about row 85 at the right edge; at column 0 it lies below the picture, so
        // there is no sea there.
        const double coast = 200 - (x - 60) * 0.45 + 3 * std::sin(x * 0.08);
        for (int y = HORIZON; y < H; ++y) {
            // Leaves the road and one row on either side of it as draw_land made them.
            if (y >= ROAD_TOP - 1 && y < ROAD_BOTTOM + 1) continue;
            if (x > 190 && y >= near_hill_top(o + x) && y < HORIZON) {
                c.set(o + x, y, static_cast<uint8_t>(WATER + 2 + (y - 10) / 3));
            }
            if (y > coast) {
                const int light = 2 + (y - 100) / 20 + static_cast<int>(hash(o + x, y, 4) % 3);
                c.set(o + x, y, static_cast<uint8_t>(WATER + std::clamp(light, 0, 11)));
            } else if (y > coast - 12) {
                // The twelve rows above the shoreline are beach.
                c.set(o + x, y, static_cast<uint8_t>(SAND + 3 + hash(o + x, y) % 3));
            }
        }
    }
    // A pier and a sailing boat.
    c.rect(o + 200, 150, 100, 4, WOOD + 5);
    for (int x = 204; x < 300; x += 12) c.rect(o + x, 154, 2, 10, WOOD + 2);
    c.rect(o + 262, 176, 30, 5, WOOD + 3);
    c.rect(o + 265, 181, 24, 2, WOOD + 1);
    c.rect(o + 276, 150, 2, 26, WOOD + 1);
    // The sail is a triangle beside the mast, one pixel wide at the top and 11 at the bottom.
    for (int j = 0; j < 22; ++j) c.rect(o + 279, 152 + j, j / 2 + 1, 1, WHITE);
    // The lighthouse, red and white, at the end of the road.
    const int lx = o + 290;
    for (int y = 4; y < 60; ++y) {
        // Widens from 5 to 8 columns on each side going down, in bands of eight rows that begin
        // and end with red.
        const int half = 5 + (y - 4) / 14;
        for (int i = -half; i <= half; ++i)
            c.set(lx + i, y, ((y - 4) / 8) % 2 == 0 ? STRIPE_RED : WHITE);
    }
    // The lamp room covers the tower's top row, and the gallery is then drawn across row 4, so
    // these two must follow the tower in this order.
    c.rect(lx - 4, 0, 9, 5, LAMP + 3);
    c.rect(lx - 6, 4, 13, 1, STONE + 1);
    c.rect(lx - 9, 60, 19, 4, STONE + 3);
    house(c, o + 40, 96, 50, 36, BRICK, ROOF, true);
    tree(c, o + 140, 86, 10);
    c.rect(o + 270, ROAD_TOP, 4, ROAD_BOTTOM - ROAD_TOP, STONE + 2);  // the road's end
    flowers(c, o, o + 120, 110, 160, 21);
}

// ---- the walker ------------------------------------------------------------

// A pose drawn facing right (or from the front), 12 columns wide, placed at
// columns 6-17 of its 24 x 24 slot. Letters: h hair, s skin, S skin shade,
// e eye, r shirt, R shirt shade, b trousers, B trousers shade, k shoes.
using Pose = std::array<const char*, 24>;

// Every pose needs all 24 strings: a missing one would be a null pointer, from which draw_pose
// would build a std::string. The empty rows at the top leave room for the outline above the head.
constexpr Pose SIDE_STRIDE = {{"............", "............", ".....hhhh...", "....hhhhhh..",
                               "....hhhhsss.", "....hhhsess.", "....hhsssss.", ".....hssss..",
                               "......sSs...", "......ss....", ".....rrrr...", "....rrrrrr..",
                               "...rrRrrrrr.", "..rr.RrrR.rr", "..s..RrrR..s", ".....bbbbb..",
                               ".....bbbbbb.", "....bbB.bbb.", "...bbB...bb.", "...bB....bb.",
                               "..bB......bb", "..bB......bb", ".kk.......kk", ".k........kk"}};

// The legs are together here, between the two strides; the sheet holds it facing both ways.
constexpr Pose SIDE_PASSING = {{"............", "............", ".....hhhh...", "....hhhhhh..",
                                "....hhhhsss.", "....hhhsess.", "....hhsssss.", ".....hssss..",
                                "......sSs...", "......ss....", ".....rrrr...", "....rrrrrr..",
                                "....rRrrrr..", "....rRrrrr..", "....rRRrrr..", ".....sbbb...",
                                ".....bbbbb..", ".....bBbb...", ".....bBbb...", ".....bBbb...",
                                ".....bBbb...", ".....bBbb...", ".....kkkkk..", ".....kkkkk.."}};

// The other half of the walk, with the arms close to the body where SIDE_STRIDE spreads them.
constexpr Pose SIDE_STRIDE_2 = {{"............", "............", ".....hhhh...", "....hhhhhh..",
                                 "....hhhhsss.", "....hhhsess.", "....hhsssss.", ".....hssss..",
                                 "......sSs...", "......ss....", ".....rrrr...", "....rrrrrr..",
                                 "....rRrrrr..", "...rRRrrrr..", "...sRrrrr...", ".....bbbbs..",
                                 ".....bbbbb..", ".....bbBbb..", "....bbB.bb..", "....bB..bbb.",
                                 "...bB....bb.", "...bB....bb.", "..kkk...kkk.", "..kk.....kkk"}};

constexpr Pose FRONT = {{"............", "............", "....hhhh....", "...hhhhhh...",
                         "...hhhhhh...", "...hssssh...", "...sesses...", "...ssssss...",
                         "....sSSs....", ".....ss.....", "...rrrrrr...", "..rrrrrrrr..",
                         "..rrrrrrrr..", ".rrRrrrrRrr.", ".rrRrrrrRrr.", ".s.Rrrrrr.s.",
                         "...bbbbbb...", "...bbbbbb...", "...bbB.bb...", "...bbB.bb...",
                         "...bbB.bb...", "...bbB.bb...", "..kkk..kkk..", "..kkk..kkk.."}};

// The raised hand starts in row 1, not in row 2 as the hair does, so row 0 is all that is left for
// its outline.
constexpr Pose FRONT_WAVE = {{"............", "..........s.", "....hhhh..s.", "...hhhhhh.rr",
                              "...hhhhhh.r.", "...hssssh.r.", "...sesses.r.", "...ssssss.r.",
                              "....sSSs..r.", ".....ss..r..", "...rrrrrrr..", "..rrrrrrrr..",
                              "..rrrrrrr...", ".rrRrrrrR...", ".rrRrrrrR...", ".s.Rrrrrr...",
                              "...bbbbbb...", "...bbbbbb...", "...bbB.bb...", "...bbB.bb...",
                              "...bbB.bb...", "...bbB.bb...", "..kkk..kkk..", "..kkk..kkk.."}};

// Differs from FRONT in rows 21 and 23 alone: the right-hand shoe sits one row higher.
constexpr Pose FRONT_STEP = {{"............", "............", "....hhhh....", "...hhhhhh...",
                              "...hhhhhh...", "...hssssh...", "...sesses...", "...ssssss...",
                              "....sSSs....", ".....ss.....", "...rrrrrr...", "..rrrrrrrr..",
                              "..rrrrrrrr..", ".rrRrrrrRrr.", ".rrRrrrrRrr.", ".s.Rrrrrr.s.",
                              "...bbbbbb...", "...bbbbbb...", "...bbB.bb...", "...bbB.bb...",
                              "...bbB.bb...", "...bbB.kkk..", "..kkk..kkk..", "..kkk......."}};

constexpr Pose BACK = {{"............", "............", "....hhhh....", "...hhhhhh...",
                        "...hhhhhh...", "...hhhhhh...", "...hhhhhh...", "...shhhhs...",
                        "....hhhh....", ".....ss.....", "...rrrrrr...", "..rrrrrrrr..",
                        "..rrRrrRrr..", ".rrrRrrRrrr.", ".rrrRrrRrrr.", ".s.rrrrrr.s.",
                        "...BBBBBB...", "...bbbbbb...", "...bbb.bb...", "...bbb.bb...",
                        "...bbb.bb...", "...bbb.bb...", "..kkk..kkk..", "..kkk..kkk.."}};

uint8_t colour_of(char ch) {
    switch (ch) {
        case 'h':
            return HAIR;
        case 's':
            return SKIN;
        case 'S':
            return SKIN_SHADE;
        case 'e':
            return EYE;
        case 'r':
            return SHIRT;
        case 'R':
            return SHIRT_SHADE;
        case 'b':
            return TROUSERS;
        case 'B':
            return TROUSERS_SHADE;
        case 'k':
            return SHOES;
        // The dots end here, and so does any letter not listed: a mistyped one leaves a hole in
        // the figure.
        default:
            return CLEAR;
    }
}

// Draws a pose into slot `slot` of the sheet, mirrored for walking left, and
// rings it with a dark outline so it reads on any scene.
void draw_pose(Picture& sheet, int slot, const Pose& pose, bool mirrored) {
    const int x0 = slot * 24;
    // The pose is laid out in a cell of its own, all CLEAR at first, so the outline is worked out
    // without seeing the neighbouring slots.
    std::array<std::array<uint8_t, 24>, 24> cell{};
    for (int y = 0; y < 24; ++y) {
        const std::string row = pose[static_cast<std::size_t>(y)];
        // A shorter row leaves the rest clear, and anything past 12 letters is ignored.
        for (int i = 0; i < static_cast<int>(row.size()) && i < 12; ++i) {
            // Both directions fill columns 6 to 17: letter 0 goes to column 6, or to 17 when
            // mirrored.
            const int x = mirrored ? 17 - i : 6 + i;
            cell[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                colour_of(row[static_cast<std::size_t>(i)]);
        }
    }
    auto at = [&](int x, int y) -> uint8_t {
        // Neighbours outside the cell count as clear, so pixels at its border can be tested like
        // the others.
        if (x < 0 || x >= 24 || y < 0 || y >= 24) return CLEAR;
        return cell[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    };
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            uint8_t v = at(x, y);
            // A clear pixel turns dark when one of its four direct neighbours belongs to the
            // figure; diagonal ones do not count. The test reads the cell and the result goes to
            // the sheet, so the outline cannot grow from itself.
            if (v == CLEAR && (at(x - 1, y) > OUTLINE || at(x + 1, y) > OUTLINE ||
                               at(x, y - 1) > OUTLINE || at(x, y + 1) > OUTLINE))
                v = OUTLINE;
            sheet[static_cast<std::size_t>(y) * W + x0 + x] = v;
        }
}

Picture sheet() {
    // A full picture, because write_pcx reads W x H pixels, although the ten slots fill just the
    // top 24 rows and the first 240 columns.
    Picture s(static_cast<std::size_t>(W) * H, CLEAR);
    // Slots 0 and 1 walk left, 3 stands, 5 and 6 walk right; 2 and 7 pass
    // mid-stride, 4 waves, 8 walks away, 9 steps towards the viewer.
    draw_pose(s, 0, SIDE_STRIDE, true);
    draw_pose(s, 1, SIDE_STRIDE_2, true);
    draw_pose(s, 2, SIDE_PASSING, true);
    draw_pose(s, 3, FRONT, false);
    draw_pose(s, 4, FRONT_WAVE, false);
    // make_icons.cpp cuts its figure out of this slot, so it must go on holding a pose that walks
    // right.
    draw_pose(s, 5, SIDE_STRIDE, false);
    draw_pose(s, 6, SIDE_STRIDE_2, false);
    draw_pose(s, 7, SIDE_PASSING, false);
    draw_pose(s, 8, BACK, false);
    draw_pose(s, 9, FRONT_STEP, false);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <directory>\n");
        return 2;
    }
    const std::string dir = argv[1];
    // Must come before the first write_pcx, which copies the palette into the file. Drawing itself
    // needs just the colour numbers.
    make_palette();
    bool ok = write_pcx(dir + "/ship.res", sheet());
    // The position in this list is both the number in the file's name and the scene's place in the
    // world, so reordering it moves scenes to other neighbours.
    void (*const scenes[])(Canvas&, int) = {village, park, river, harbour};
    for (int n = 0; n < 4; ++n) {
        Canvas c;
        c.origin = n * W;
        // The land comes first, then the scenes in rising order. For n = 1 these are 0, 1 and 2,
        // and shapes that overlap at an edge are stacked alike on both canvases. Scenes two places
        // away are not drawn, so a shape may reach into the next scene but no further.
        draw_land(c);
        // Each scene sees its neighbours' drawings near the edges, so shapes
        // crossing an edge continue on the other side.
        for (int k = std::max(0, n - 1); k <= std::min(3, n + 1); ++k) scenes[k](c, k * W);
        // The write stands before `&& ok`, so the remaining pictures are still attempted after one
        // has failed.
        ok = write_pcx(dir + "/b" + std::to_string(n) + ".res", c.pic) && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "make_pictures: cannot write the pictures into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
