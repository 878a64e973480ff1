/*
 * Turns a screen into the terminal bytes that bring the display up to date, sending only cells
 * that differ from the copy in shown_. For each such cell render calls move_to, then put_cell,
 * which sets the colours through set_attr. The tracked position and attribute let each step leave
 * out what the terminal already has; reset forgets them all and forces a full redraw.
 */
#include <string_view>

#include "console/cp437.h"
#include "console/renderer.h"

namespace console {

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey)
// against ANSI order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The terminal holds the picture back between these two, and the cursor is hidden so that it is
// not seen jumping about.
constexpr std::string_view kBeginUpdate = "\x1b[?2026h\x1b[?25l";
constexpr std::string_view kEndUpdate = "\x1b[?25h\x1b[?2026l";

void append_number(std::string& out, int n) {
    out += std::to_string(n);
}

// ESC [ n <letter>, with the count left out when it is 1.
std::string relative(int n, char letter) {
    std::string s = "\x1b[";
    if (n != 1) append_number(s, n);
    s += letter;
    return s;
}

// The row goes first, and a parameter left out counts as 1: column 1 of row 5 is ESC[5H, column 7
// of row 1 is ESC[1;7H.
std::string absolute(int x, int y) {
    std::string s = "\x1b[";
    if (x == 1 && y == 1) return s + 'H';
    append_number(s, y);
    if (x != 1) {
        s += ';';
        append_number(s, x);
    }
    return s + 'H';
}

// PC colour 12 is ANSI 1 + 8 = 9, which gives code 91; PC colour 4 gives 31.
int fg_code(int pc) {
    int a = ansi_colour(pc & 15);
    return a < 8 ? 30 + a : 90 + (a - 8);
}

int bg_code(int pc) {
    return 40 + ansi_colour(pc & 7);
}

int idx(int x, int y) {
    return (y - 1) * COLUMNS + (x - 1);
}

}  // namespace

int ansi_colour(int pc_colour) {
    const int base = kPcToAnsi[pc_colour & 7];
    return (pc_colour & 8) ? base + 8 : base;
}

void Renderer::reset() {
    shown_known_ = false;
    pos_known_ = false;
    sgr_ = -1;
}

void Renderer::set_attr(uint8_t attr, std::string& out) {
    if (sgr_ == attr) return;
    const int fg = fg_code(attr_fg(attr));
    const int bg = bg_code(attr_bg(attr));
    out += "\x1b[";
    if (sgr_ < 0) {
        // whatever the terminal had (bold, underline, ...) goes first
        out += "0;";
        append_number(out, fg);
        out += ';';
        append_number(out, bg);
    } else {
        const bool fg_changes = attr_fg(static_cast<uint8_t>(sgr_)) != attr_fg(attr);
        const bool bg_changes = attr_bg(static_cast<uint8_t>(sgr_)) != attr_bg(attr);
        if (fg_changes) append_number(out, fg);
        if (fg_changes && bg_changes) out += ';';
        if (bg_changes) append_number(out, bg);
    }
    out += 'm';
    sgr_ = attr;
}

void Renderer::move_to(int x, int y, const Screen& screen, std::string& out) {
    if (pos_known_ && x == x_ && y == y_) return;
    // The absolute move works from anywhere, so it is the one to beat; the others need a known
    // position. From column 10 to 12 on row 5, ESC[5;12H takes 7 bytes, ESC[2C takes 4, and two
    // unchanged ASCII cells take 2.
    std::string best = absolute(x, y);
    auto consider = [&best](std::string s) {
        if (s.size() < best.size()) best = std::move(s);
    };
    if (pos_known_) {
        if (y == y_ && x > x_) consider(relative(x - x_, 'C'));
        if (y == y_ && x < x_) consider(relative(x_ - x, 'D'));
        if (x == x_ && y > y_) consider(relative(y - y_, 'B'));
        if (x == x_ && y < y_) consider(relative(y_ - y, 'A'));
        // carriage return and line feed: safe whether or not the tty turns
        // "\n" into "\r\n"; never used on the bottom row, so never scrolls
        const std::string cr = "\r";
        if (y == y_) consider(x == 1 ? cr : cr + relative(x - 1, 'C'));
        if (y == y_ + 1) consider(x == 1 ? cr + "\n" : cr + "\n" + relative(x - 1, 'C'));

        // Writing the unchanged cells in between may be shorter still.
        if (y == y_ && x > x_ && shown_known_) {
            std::string gap;
            int gx = x_;
            // Ends early once the text is no shorter than the best move. Cells skipped on the way
            // to x already match the display, so writing them again alters nothing, provided they
            // have the colours now set.
            for (; gx < x && gap.size() < best.size(); ++gx) {
                const Cell& c = screen.at(gx, y);
                if (c.attr != sgr_) break;
                append_utf8(gap, cp437_to_unicode(c.ch));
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
    append_utf8(out, cp437_to_unicode(cell.ch));
    shown_[idx(x, y)] = cell;
    // Terminals differ in where the cursor stands after the last column, so the position is
    // dropped and the next move is absolute.
    if (x == COLUMNS) {
        pos_known_ = false;  // the wrap is the terminal's business, never ours
    } else {
        x_ = x + 1;
    }
}

void Renderer::render(const Screen& screen, std::string& out) {
    bool changed = !shown_known_;
    for (int y = 1; y <= ROWS && !changed; ++y)
        for (int x = 1; x <= COLUMNS && !changed; ++x)
            changed = shown_[idx(x, y)] != screen.at(x, y);

    // With the cells unchanged only the cursor may need to move, and nothing is sent if it is
    // already in place.
    if (!changed) {
        move_to(screen.cursor_x(), screen.cursor_y(), screen, out);
        return;
    }

    out += kBeginUpdate;
    for (int y = 1; y <= ROWS; ++y) {
        for (int x = 1; x <= COLUMNS; ++x) {
            const Cell& c = screen.at(x, y);
            if (shown_known_ && shown_[idx(x, y)] == c) continue;
            move_to(x, y, screen, out);
            put_cell(x, y, c, out);
        }
    }
    // Set only after the loop: until then shown_ may hold stale cells, and a chance match would
    // leave a cell undrawn.
    shown_known_ = true;
    move_to(screen.cursor_x(), screen.cursor_y(), screen, out);
    out += kEndUpdate;
}

std::string Renderer::render(const Screen& screen) {
    std::string out;
    render(screen, out);
    return out;
}

}  // namespace console
