// The logo screen: the group's name in block letters under a light-grey roof,
// between side bars that fade out downwards and back in towards the floor.
#include "flintapp/logo.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/colours.h"
#include "console/conio.h"
#include "flintapp/effects.h"

namespace flintapp {

namespace {

using namespace console::colour;

constexpr uint8_t BLANK = 0x20;
constexpr uint8_t SHADE_LIGHT = 0xB0;
constexpr uint8_t SHADE_MEDIUM = 0xB1;
constexpr uint8_t SHADE_DARK = 0xB2;
constexpr uint8_t FULL = 0xDB;
constexpr uint8_t LOWER_HALF = 0xDC;
constexpr uint8_t LEFT_HALF = 0xDD;
constexpr uint8_t RIGHT_HALF = 0xDE;
constexpr uint8_t UPPER_HALF = 0xDF;

struct Repeat {
    uint8_t ch;
    int count;
};

// Row 1, white on light grey: solid in the middle, scattered half blocks
// towards the ends.
constexpr Repeat ROOF[] = {
    {BLANK, 15},     {LOWER_HALF, 1}, {BLANK, 2},      {UPPER_HALF, 1}, {BLANK, 1},
    {LOWER_HALF, 1}, {BLANK, 1},      {UPPER_HALF, 1}, {LOWER_HALF, 1}, {UPPER_HALF, 1},
    {FULL, 1},       {LOWER_HALF, 1}, {UPPER_HALF, 1}, {FULL, 1},       {LOWER_HALF, 1},
    {FULL, 2},       {UPPER_HALF, 1}, {FULL, 13},      {UPPER_HALF, 1}, {FULL, 2},
    {LOWER_HALF, 1}, {FULL, 1},       {UPPER_HALF, 1}, {LOWER_HALF, 1}, {FULL, 1},
    {UPPER_HALF, 1}, {LOWER_HALF, 1}, {UPPER_HALF, 1}, {BLANK, 1},      {LOWER_HALF, 1},
    {BLANK, 1},      {UPPER_HALF, 1}, {BLANK, 2},      {LOWER_HALF, 1}, {BLANK, 16},
};

// Row 23, dark grey on light grey: the roof's reverse, solid at the ends.
constexpr Repeat FLOOR[] = {
    {FULL, 15},      {UPPER_HALF, 1}, {FULL, 2},       {LOWER_HALF, 1}, {FULL, 1},
    {UPPER_HALF, 1}, {FULL, 1},       {LOWER_HALF, 1}, {UPPER_HALF, 1}, {LOWER_HALF, 1},
    {BLANK, 1},      {UPPER_HALF, 1}, {LOWER_HALF, 1}, {BLANK, 1},      {UPPER_HALF, 1},
    {BLANK, 2},      {LOWER_HALF, 1}, {BLANK, 13},     {LOWER_HALF, 1}, {BLANK, 2},
    {UPPER_HALF, 1}, {BLANK, 1},      {LOWER_HALF, 1}, {UPPER_HALF, 1}, {BLANK, 1},
    {LOWER_HALF, 1}, {UPPER_HALF, 1}, {LOWER_HALF, 1}, {FULL, 1},       {UPPER_HALF, 1},
    {FULL, 1},       {LOWER_HALF, 1}, {FULL, 2},       {UPPER_HALF, 1}, {FULL, 16},
};

constexpr int cells(std::span<const Repeat> row) {
    int n = 0;
    for (const Repeat& r : row) n += r.count;
    return n;
}
static_assert(cells(ROOF) == 80 && cells(FLOOR) == 80, "roof and floor fill their rows");

// The letters FLiNT, rows 2 to 10 and columns 3 to 78. Characters:
// '#' full block, '_' lower half, '^' upper half, '[' left half, ']' right
// half, ' ' blank. Colours: on black '.' blank, 'w' white, 'l' light grey,
// 'd' dark grey; on light grey 'L' the face, 'W' white, 'D' dark grey. The
// faces light grey, lit white from the top and left, shaded dark grey at
// the right and below; the N's diagonal starts half a cell in on each row,
// so it runs smoothly.
constexpr std::size_t ART_WIDTH = 76;
constexpr std::string_view ART[] = {
    " ____________    ____            ____    _____       ____    ______________ ",
    " [          ]    [  ]            [  ]    [   ]_      [  ]    [            ] ",
    " [          ]    [  ]            ^^^^    [    ]___   [  ]    [            ] ",
    " [  ]^^^^^^^^    [  ]            ____    [  ]^^] ]_  [  ]    ^^^^^[  ]^^^^^ ",
    " [        ]      [  ]            [  ]    [  ]  ^] ]_ [  ]         [  ]      ",
    " [  ]^^^^^^      [  ]________    [  ]    [  ]   ^] ]_[  ]         [  ]      ",
    " [  ]            [          ]    [  ]    [  ]    ^]     ]         [  ]      ",
    " [  ]            [          ]    [  ]    [  ]     ^^[   ]         [  ]      ",
    " ^^^^            ^^^^^^^^^^^^    ^^^^    ^^^^       ^^^^^         ^^^^      ",
};
constexpr std::string_view ART_COLOURS[] = {
    ".wwwwwwwwwwww....wwww............wwww....wwwww.......wwww....wwwwwwwwwwwwww.",
    ".WLLLLLLLLLLD....WLLD............WLLD....WLLLDw......WLLD....WLLLLLLLLLLLLD.",
    ".WLLLLLLLLLLD....WLLD............lddd....WLLLLlwww...WLLD....WLLLLLLLLLLLLD.",
    ".WLLDDDDDDDdd....WLLD............wwww....WLLDddlLDw..WLLD....lddddWLLDddddd.",
    ".WLLLLLLLLD......WLLD............WLLD....WLLD..llLDw.WLLD.........WLLD......",
    ".WLLDdddddd......WLLDwwwwwwww....WLLD....WLLD...llLDwWLLD.........WLLD......",
    ".WLLD............WLLLLLLLLLLD....WLLD....WLLD....llLLLLLD.........WLLD......",
    ".WLLD............WLLLLLLLLLLD....WLLD....WLLD.....ldWLLLD.........WLLD......",
    ".lddd............lddddddddddd....lddd....lddd.......ldddd.........lddd......",
};

constexpr bool art_is_whole() {
    if (std::size(ART) != 9 || std::size(ART_COLOURS) != 9) return false;
    for (std::size_t row = 0; row < 9; ++row)
        if (ART[row].size() != ART_WIDTH || ART_COLOURS[row].size() != ART_WIDTH) return false;
    return true;
}
static_assert(art_is_whole(), "the letter art is nine rows of 76 cells, colours alike");

uint8_t art_char(char key) {
    switch (key) {
        case '#':
            return FULL;
        case '_':
            return LOWER_HALF;
        case '^':
            return UPPER_HALF;
        case '[':
            return LEFT_HALF;
        case ']':
            return RIGHT_HALF;
        default:
            return BLANK;
    }
}

struct Colours {
    int foreground;
    int background;
};

Colours art_colours(char key) {
    switch (key) {
        case 'w':
            return {WHITE, BLACK};
        case 'd':
            return {DARK_GREY, BLACK};
        case 'W':
            return {WHITE, LIGHT_GREY};
        case 'D':
            return {DARK_GREY, LIGHT_GREY};
        case 'L':
            return {LIGHT_GREY, LIGHT_GREY};
        default:
            return {LIGHT_GREY, BLACK};
    }
}

// The side bars of rows 2 to 10: two cells at each edge.
struct SideBar {
    uint8_t left[2];
    uint8_t right[2];
    int background;
};
const SideBar UPPER_BARS[] = {
    {{BLANK, BLANK}, {BLANK, BLANK}, LIGHT_GREY},
    {{SHADE_DARK, SHADE_DARK}, {SHADE_DARK, SHADE_DARK}, BLACK},
    {{SHADE_DARK, SHADE_DARK}, {SHADE_DARK, SHADE_DARK}, BLACK},
    {{SHADE_MEDIUM, SHADE_MEDIUM}, {SHADE_MEDIUM, SHADE_MEDIUM}, BLACK},
    {{SHADE_MEDIUM, SHADE_MEDIUM}, {SHADE_MEDIUM, SHADE_MEDIUM}, BLACK},
    {{SHADE_LIGHT, SHADE_LIGHT}, {SHADE_LIGHT, SHADE_LIGHT}, BLACK},
    {{SHADE_LIGHT, SHADE_LIGHT}, {SHADE_LIGHT, SHADE_LIGHT}, BLACK},
    {{SHADE_LIGHT, BLANK}, {BLANK, SHADE_LIGHT}, BLACK},
    {{SHADE_LIGHT, BLANK}, {BLANK, SHADE_LIGHT}, BLACK},
};

// Rows 14 to 22, dark grey on black, placed one by one.
struct LowerBar {
    int row;
    uint8_t ch;
    int cells;  // 1 or 2 at each edge
};
const LowerBar LOWER_BARS[] = {
    {14, SHADE_LIGHT, 1}, {15, SHADE_LIGHT, 1},  {16, SHADE_LIGHT, 2},
    {17, SHADE_LIGHT, 2}, {18, SHADE_MEDIUM, 2}, {19, SHADE_MEDIUM, 2},
    {20, SHADE_DARK, 2},  {21, SHADE_DARK, 2},   {22, FULL, 2},
};

// Collects cells into runs, starting a new run wherever a colour changes.
class RunBuilder {
  public:
    void add(uint8_t ch, int foreground, int background) {
        if (runs_.empty() || foreground != foreground_ || background != background_) {
            ColourRun run{"", std::nullopt, std::nullopt};
            if (runs_.empty() || background != background_) run.background = background;
            if (runs_.empty() || foreground != foreground_) run.foreground = foreground;
            runs_.push_back(run);
            foreground_ = foreground;
            background_ = background;
        }
        runs_.back().text.push_back(static_cast<char>(ch));
    }
    void add(std::span<const Repeat> row, int foreground, int background) {
        for (const Repeat& r : row)
            for (int i = 0; i < r.count; ++i) add(r.ch, foreground, background);
    }
    const std::vector<ColourRun>& runs() const { return runs_; }

  private:
    std::vector<ColourRun> runs_;
    int foreground_ = -1;
    int background_ = -1;
};

}  // namespace

void draw_logo() {
    // Rows 1 to 10 as one stream of 800 cells: each row is exactly 80 wide,
    // so the console's wrap at column 80 carries it on to the next row.
    RunBuilder stream;
    stream.add(ROOF, WHITE, LIGHT_GREY);
    for (std::size_t row = 0; row < std::size(UPPER_BARS); ++row) {
        const SideBar& bar = UPPER_BARS[row];
        for (uint8_t ch : bar.left) stream.add(ch, LIGHT_GREY, bar.background);
        for (std::size_t col = 0; col < ART_WIDTH; ++col) {
            const Colours c = art_colours(ART_COLOURS[row][col]);
            stream.add(art_char(ART[row][col]), c.foreground, c.background);
        }
        for (uint8_t ch : bar.right) stream.add(ch, LIGHT_GREY, bar.background);
    }
    put_runs(stream.runs());

    console::textcolor(DARK_GREY);
    console::textbackground(BLACK);
    for (const LowerBar& bar : LOWER_BARS) {
        const std::string cells(static_cast<std::size_t>(bar.cells), static_cast<char>(bar.ch));
        console::gotoxy(1, bar.row);
        console::cputs(cells);
        console::gotoxy(81 - bar.cells, bar.row);
        console::cputs(cells);
    }

    // The last bar ended in column 80, so the cursor has wrapped to row 23.
    RunBuilder floor;
    floor.add(FLOOR, DARK_GREY, LIGHT_GREY);
    put_runs(floor.runs());
    console::textbackground(BLACK);
}

}  // namespace flintapp
