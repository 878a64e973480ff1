#include "console/renderer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/cp437.h"
#include "console/escapes.h"

namespace console {

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey)
// against ANSI order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA's text colours as its DAC holds them (the 6-bit levels 00, 15, 2A
// and 3F scaled to 8 bits), brown with its halved green.
constexpr std::array<uint32_t, 16> VGA_RGB = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Printable look-alikes for the glyphs of the control range: the bytes
// themselves would move the cursor or start a sequence on a CP437 terminal.
constexpr std::array<uint8_t, 32> CONTROL_STAND_INS = {
    ' ',  'o', 'o',  '*', '*',  '*', '*',  0xF9,  // blank ☺ ☻ ♥ ♦ ♣ ♠ •
    0xDB, 'o', 0xDB, '*', '*',  '*', '*',  '*',   // ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    '>',  '<', '|',  '!', '*',  '*', 0xDC, '|',   // ► ◄ ↕ ‼ ¶ § ▬ ↨
    '^',  'v', '>',  '<', 0xC0, '-', '^',  'v',   // ↑ ↓ → ← ∟ ↔ ▲ ▼
};
constexpr uint8_t DEL_STAND_IN = '^';  // ⌂
constexpr uint8_t FULL_BLOCK = 0xDB;

// The sequences sent are named in console/escapes.h. A CP437 terminal is spoken to
// in the subset that ANSI.SYS, BBS clients and the art scene's renderers all
// share: CUP, the four relative moves, EL, SGR (0, 1, 30-37, 40-47) and
// showing and hiding the cursor. The rest (BSU/ESU, 90-97, 38;2/48;2) is for
// UTF-8 terminals only.

// An update of one or two runs of changed cells (a word recoloured by a
// fade, the menu's old and new entry) goes out bare. It fits in one write
// that the terminal reads in one go, and even drawn halfway it shows no more
// than one strip done and one to come, with the cursor passing by for a
// moment. The frame's 28 bytes would add half again or more to such an
// update (one word of a fade is some 30 bytes). From three runs on, the
// update touches enough of the screen that a half-drawn one shows two
// screens mixed (a new scene, a fade of several lines), and the frame is
// worth its bytes.
constexpr int MAX_BARE_RUNS = 2;

void append_number(std::string& out, int n) {
    out += std::to_string(n);
}

// ESC [ n <letter>, with the count left out when it is 1.
std::string relative(int n, char letter) {
    std::string s = esc::CSI;
    if (n != 1) append_number(s, n);
    s += letter;
    return s;
}

std::string absolute(int x, int y) {
    std::string s = esc::CSI;
    if (x == 1 && y == 1) return s + esc::CUP;
    append_number(s, y);
    if (x != 1) {
        s += ';';
        append_number(s, x);
    }
    return s + esc::CUP;
}

std::string rgb_params(int lead, uint32_t rgb) {
    return std::to_string(lead) + ";2;" + std::to_string((rgb >> 16) & 0xFF) + ';' +
           std::to_string((rgb >> 8) & 0xFF) + ';' + std::to_string(rgb & 0xFF);
}

// The six levels of the 256-colour palette's cube.
constexpr std::array<uint32_t, 6> CUBE_LEVELS = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

constexpr uint32_t entry_rgb(int entry) {
    if (entry >= 232) {
        const uint32_t v = 8 + 10 * static_cast<uint32_t>(entry - 232);
        return v << 16 | v << 8 | v;
    }
    const int i = entry - 16;
    return CUBE_LEVELS[static_cast<std::size_t>(i / 36)] << 16 |
           CUBE_LEVELS[static_cast<std::size_t>(i / 6 % 6)] << 8 |
           CUBE_LEVELS[static_cast<std::size_t>(i % 6)];
}

constexpr long distance(uint32_t a, uint32_t b) {
    long sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const long d =
            static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

// Each VGA colour's nearest fixed entry, worked out once at compile time.
constexpr std::array<int, 16> PALETTE256 = [] {
    std::array<int, 16> nearest{};
    for (std::size_t pc = 0; pc < 16; ++pc) {
        int best = 16;
        for (int e = 17; e < 256; ++e)
            if (distance(entry_rgb(e), VGA_RGB[pc]) < distance(entry_rgb(best), VGA_RGB[pc]))
                best = e;
        nearest[pc] = best;
    }
    return nearest;
}();

// Direct colour and the 256-colour palette are for UTF-8 terminals: BBS
// terminals know the 16 only.
Colours colours_sent(const Style& style) {
    if (style.cp437 || style.colours == Colours::automatic) return Colours::ansi16;
    return style.colours;
}

// The SGR parameters that select a foreground and a background.
std::string fg_params(int pc, const Style& style) {
    const Colours c = colours_sent(style);
    if (c == Colours::truecolor) return rgb_params(38, vga_rgb(pc));
    if (c == Colours::palette256) return "38;5;" + std::to_string(palette256_colour(pc));
    const int a = ansi_colour(pc & 15);
    if (style.cp437) return std::to_string(30 + (a & 7));  // brightness is bold's
    return std::to_string(a < 8 ? 30 + a : 90 + (a - 8));
}

std::string bg_params(int pc, const Style& style) {
    const Colours c = colours_sent(style);
    if (c == Colours::truecolor) return rgb_params(48, vga_rgb(pc & 7));
    if (c == Colours::palette256) return "48;5;" + std::to_string(palette256_colour(pc & 7));
    return std::to_string(40 + ansi_colour(pc & 7));
}

// Bright foregrounds are spelled with bold.
bool bold_bright(const Style& style) {
    return style.cp437;
}

int idx(int x, int y) {
    return (y - 1) * COLUMNS + (x - 1);
}

}  // namespace

int ansi_colour(int pc_colour) {
    const int base = PC_TO_ANSI[pc_colour & 7];
    return (pc_colour & 8) ? base + 8 : base;
}

uint32_t vga_rgb(int pc_colour) {
    return VGA_RGB[static_cast<std::size_t>(pc_colour & 15)];
}

int palette256_colour(int pc_colour) {
    return PALETTE256[static_cast<std::size_t>(pc_colour & 15)];
}

uint32_t palette256_rgb(int entry) {
    return entry >= 16 && entry <= 255 ? entry_rgb(entry) : 0;
}

Cell bottom_right_stand_in(const Cell& cell) {
    if (cp437_wire_byte(cell.ch) == ' ') return Cell{' ', cell.attr};
    // A full block is all foreground: a blank of that colour, where the
    // background can take it, is the same picture.
    const int fg = attr_fg(cell.attr);
    if (cell.ch == FULL_BLOCK && fg < 8) return Cell{' ', make_attr(fg, fg)};
    return Cell{' ', cell.attr};
}

uint8_t cp437_wire_byte(uint8_t ch) {
    if (ch < CONTROL_STAND_INS.size()) return CONTROL_STAND_INS[ch];
    return ch == 0x7F ? DEL_STAND_IN : ch;
}

void Renderer::put_char(uint8_t ch, std::string& out) const {
    if (style_.cp437) {
        out += static_cast<char>(cp437_wire_byte(ch));
    } else {
        append_utf8(out, cp437_to_unicode(ch));
    }
}

void Renderer::set_terminal_size(int cols, int rows) {
    corner_is_last_ = cols <= COLUMNS && rows <= ROWS;
    rows_ = rows >= 1 && rows < ROWS ? rows : ROWS;
}

void Renderer::reset() {
    shown_known_ = false;
    pos_known_ = false;
    sgr_ = -1;
}

void Renderer::set_attr(uint8_t attr, std::string& out) {
    if (sgr_ == attr) return;
    const bool bold = bold_bright(style_);
    const bool bright = (attr_fg(attr) & 8) != 0;
    const uint8_t old = static_cast<uint8_t>(sgr_ < 0 ? 0 : sgr_);
    // Whatever the terminal had (bold, underline, ...) goes first. Leaving
    // bold takes a reset too: ANSI.SYS-style terminals know no other way.
    const bool reset = sgr_ < 0 || (bold && (attr_fg(old) & 8) && !bright);
    std::string params;
    auto add = [&params](const std::string& p) {
        if (!params.empty()) params += ';';
        params += p;
    };
    if (reset) add("0");
    if (bold && bright && (reset || !(attr_fg(old) & 8))) add("1");
    const std::string fg = fg_params(attr_fg(attr), style_);
    const std::string bg = bg_params(attr_bg(attr), style_);
    if (reset || fg != fg_params(attr_fg(old), style_)) add(fg);
    if (reset || bg != bg_params(attr_bg(old), style_)) add(bg);
    out += esc::CSI;
    out += params;
    out += esc::SGR;
    sgr_ = attr;
}

void Renderer::move_to(int x, int y, const Screen& screen, std::string& out) {
    if (pos_known_ && x == x_ && y == y_) return;
    std::string best = absolute(x, y);
    auto consider = [&best](std::string s) {
        if (s.size() < best.size()) best = std::move(s);
    };
    if (pos_known_ && x_ > COLUMNS) {
        // Just past column 80 with the wrap pending: a carriage return
        // clears it and lands in column 1 of the same row on every terminal
        // that defers the wrap, and on a wider one too. Relative moves from
        // there are left alone: terminals disagree on where they start.
        if (y == y_) consider(x == 1 ? "\r" : "\r" + relative(x - 1, esc::CUF));
        if (y == y_ + 1) consider(x == 1 ? "\r\n" : "\r\n" + relative(x - 1, esc::CUF));
    } else if (pos_known_) {
        if (y == y_ && x > x_) consider(relative(x - x_, esc::CUF));
        if (y == y_ && x < x_) consider(relative(x_ - x, esc::CUB));
        if (x == x_ && y > y_) consider(relative(y - y_, esc::CUD));
        if (x == x_ && y < y_) consider(relative(y_ - y, esc::CUU));
        // carriage return and line feed: safe whether or not the tty turns
        // "\n" into "\r\n"; never used on the bottom row, so never scrolls
        const std::string cr = "\r";
        if (y == y_) consider(x == 1 ? cr : cr + relative(x - 1, esc::CUF));
        if (y == y_ + 1) consider(x == 1 ? cr + "\n" : cr + "\n" + relative(x - 1, esc::CUF));

        // Writing the unchanged cells in between may be shorter still.
        if (y == y_ && x > x_ && shown_known_) {
            std::string gap;
            int gx = x_;
            for (; gx < x && gap.size() < best.size(); ++gx) {
                const Cell& c = screen.at(gx, y);
                if (c.attr != sgr_) break;
                put_char(c.ch, gap);
            }
            if (gx == x) consider(std::move(gap));
        }
    }
    out += best;
    x_ = x;
    y_ = y;
    pos_known_ = true;
}

void Renderer::put_cell(int x, int y, const Cell& cell, std::string& out) {
    set_attr(cell.attr, out);
    put_char(cell.ch, out);
    shown_[idx(x, y)] = cell;
    if (x == COLUMNS && style_.cp437) {
        // A BBS terminal may wrap at once or, if wider than 80 columns,
        // not at all: where the cursor went is anybody's guess.
        pos_known_ = false;
    } else {
        x_ = x + 1;  // after column 80, 81: the wrap pending, never carried out
    }
}

// The last cell without ever printing in it: a terminal that wraps at once
// scrolls when a character lands there. It is erased instead, in the
// background of the cell it stands for; the cursor stays in column 80.
void Renderer::put_bottom_right(const Screen& screen, std::string& out) {
    move_to(COLUMNS, ROWS, screen, out);
    set_attr(bottom_right_stand_in(screen.at(COLUMNS, ROWS)).attr, out);
    out += esc::EL;
    shown_[idx(COLUMNS, ROWS)] = screen.at(COLUMNS, ROWS);
}

void Renderer::render(const Screen& screen, std::string& out) {
    int runs = 0;
    if (shown_known_) {
        for (int y = 1; y <= rows_; ++y) {
            bool in_run = false;
            for (int x = 1; x <= COLUMNS; ++x) {
                const bool changed = shown_[idx(x, y)] != screen.at(x, y);
                if (changed && !in_run) ++runs;
                in_run = changed;
            }
        }
        if (runs == 0) {
            move_to(screen.cursor_x(), std::min(screen.cursor_y(), rows_), screen, out);
            return;
        }
    }

    // A redraw from scratch is always framed: that also shows the cursor
    // again, whatever was drawn over the terminal before.
    const bool framed = !shown_known_ || runs > MAX_BARE_RUNS;
    if (framed) {
        if (!style_.cp437) out += esc::BSU;
        out += esc::CIVIS;
    }
    for (int y = 1; y <= rows_; ++y) {
        for (int x = 1; x <= COLUMNS; ++x) {
            const Cell& c = screen.at(x, y);
            if (shown_known_ && shown_[idx(x, y)] == c) continue;
            if (style_.cp437 && corner_is_last_ && x == COLUMNS && y == ROWS) {
                put_bottom_right(screen, out);
                continue;
            }
            move_to(x, y, screen, out);
            put_cell(x, y, c, out);
        }
    }
    shown_known_ = true;
    move_to(screen.cursor_x(), std::min(screen.cursor_y(), rows_), screen, out);
    if (framed) {
        out += esc::CNORM;
        if (!style_.cp437) out += esc::ESU;
    }
}

std::string Renderer::render(const Screen& screen) {
    std::string out;
    render(screen, out);
    return out;
}

}  // namespace console
