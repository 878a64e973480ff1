// Bytes the terminal renderer sends for FLiNTAPP's real screens, against the
// least any renderer could send for the same update: the changed cells'
// characters in UTF-8, one cursor move per run of changed cells (and one to
// leave the cursor where the screen has it), and one colour change wherever
// the colour changes along the way, each move and colour change in its
// shortest form.
//
// The screens come from flintapp's own main on a scripted terminal: the
// title, the logo and menu, Down, Esc, the farewell screen; consecutive
// presented frames are fed to a Renderer as the real terminal would.
//
//   bench_renderer [--rows=FILE]
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/conio.h"
#include "console/cp437.h"
#include "console/renderer.h"
#include "console/scripted_terminal.h"
#include "flintapp/shell.h"
#include "table.h"

namespace {

using console::COLUMNS;
using console::ROWS;
using console::Screen;

// The frame around every update that changes cells: synchronized output
// on, the cursor hidden, ..., the cursor shown, synchronized output off.
constexpr std::string_view FRAME_OPEN = "\x1b[?2026h\x1b[?25l";
constexpr std::string_view FRAME_CLOSE = "\x1b[?25h\x1b[?2026l";
constexpr std::size_t FRAME_BYTES = FRAME_OPEN.size() + FRAME_CLOSE.size();

int digits(int n) {
    return n >= 10 ? 2 : 1;
}

// The shortest explicit cursor move from (fx, fy) to (x, y); from an unknown
// place only the absolute one will do.
std::size_t move_cost(std::optional<std::pair<int, int>> from, int x, int y) {
    std::size_t best = 3 + (y == 1 && x == 1 ? 0 : digits(y) + (x == 1 ? 0 : 1 + digits(x)));
    if (!from) return best;
    const auto [fx, fy] = *from;
    if (fx == x && fy == y) return 0;
    auto consider = [&best](std::size_t n) { best = std::min(best, n); };
    auto rel = [](int n) -> std::size_t { return 3 + (n == 1 ? 0 : digits(n)); };
    if (y == fy) consider(rel(std::abs(x - fx)));
    if (x == fx) consider(rel(std::abs(y - fy)));
    if (y == fy) consider(x == 1 ? 1 : 1 + rel(x - 1));      // CR
    if (y == fy + 1) consider(x == 1 ? 2 : 2 + rel(x - 1));  // CR LF
    return best;
}

// Foreground and background as SGR parameters: one of two digits each.
std::size_t colour_cost(std::optional<uint8_t> from, uint8_t to) {
    if (!from) return 8;  // ESC [ f f ; b b m
    const bool fg = console::attr_fg(*from) != console::attr_fg(to);
    const bool bg = console::attr_bg(*from) != console::attr_bg(to);
    if (fg && bg) return 8;
    return fg || bg ? 5 : 0;  // ESC [ n n m
}

// What the terminal holds between updates, as far as the bound goes: the
// screen it shows and the colour it writes in. A fresh terminal knows
// neither.
struct BoundState {
    const Screen* shown = nullptr;
    std::optional<uint8_t> colour;
};

// The bound for turning what `state` holds into `next`; updates the state.
// Changed cells are written in reading order, as any renderer that sends
// each of them once may as well do.
std::size_t lower_bound(BoundState& state, const Screen& next) {
    const Screen* shown = state.shown;
    std::size_t bytes = 0;
    std::optional<std::pair<int, int>> at;  // known once something placed it
    if (shown) at = std::pair{shown->cursor_x(), shown->cursor_y()};
    bool any = false;
    for (int y = 1; y <= ROWS; ++y) {
        for (int x = 1; x <= COLUMNS; ++x) {
            const console::Cell& c = next.at(x, y);
            if (shown && shown->at(x, y) == c) continue;
            any = true;
            if (at != std::pair{x, y}) bytes += move_cost(at, x, y);
            bytes += colour_cost(state.colour, c.attr);
            state.colour = c.attr;
            std::string utf8;
            console::append_utf8(utf8, console::cp437_to_unicode(c.ch));
            bytes += utf8.size();
            at = std::pair{x + 1, y};
        }
    }
    const bool cursor_moves =
        !shown || shown->cursor_x() != next.cursor_x() || shown->cursor_y() != next.cursor_y();
    if (any || cursor_moves) bytes += move_cost(at, next.cursor_x(), next.cursor_y());
    state.shown = &next;
    return bytes;
}

// The bytes of one update: ours, and the bound for it.
struct Update {
    std::size_t ours = 0;
    std::size_t bound = 0;
    std::size_t framed = 0;  // updates among them that carry the frame

    static Update of(const std::string& sent, std::size_t bound) {
        const bool frame = sent.starts_with(FRAME_OPEN) && sent.ends_with(FRAME_CLOSE);
        return {sent.size(), bound, frame ? 1u : 0u};
    }
};

using Frames = std::vector<console::ScriptedTerminal::Frame>;

// The first frame from `start` on that satisfies `what`.
std::optional<std::size_t> find(const Frames& f, std::size_t start,
                                const std::function<bool(std::size_t)>& what) {
    for (std::size_t i = start; i < f.size(); ++i)
        if (what(i)) return i;
    return std::nullopt;
}

int fg(const Screen& s, int x, int y) {
    return console::attr_fg(s.at(x, y).attr);
}

// Every frame flintapp's own main presents on a scripted terminal: the title,
// the logo and menu, Down, Esc, the farewell screen.
Frames record_a_run() {
    console::ScriptedTerminal term{console::extended(console::scan::DOWN),
                                   console::plain(console::key::ESC)};
    const auto bound = console::bind(term);
    try {
        flintapp::main();
    } catch (const console::Terminated&) {
        // the farewell screen ran out of keys, if it waits for one
    }
    return term.frames();
}

// The frames of the run each figure is taken at.
struct Moments {
    std::optional<std::size_t> menu;   // the whole menu, entry 1 highlighted
    std::optional<std::size_t> moved;  // entry 2 highlighted after Down
    std::optional<std::size_t> fade;   // one step of the menu's fade-in
};

// Entry 1, "Apply as a FLiNT Artist", starts at column 29 of row 15; entry
// 2, "Apply as a FLiNT SiTE", at column 30 of row 16; yellow (14) marks the
// highlight, and a fade-in goes dark grey (8), light grey (7), white (15).
Moments find_moments(const Frames& frames) {
    Moments m;
    m.menu = find(frames, 0, [&](std::size_t i) {
        return frames[i].screen.at(29, 15).ch == 'A' && fg(frames[i].screen, 29, 15) == 14;
    });
    if (m.menu) {
        m.moved = find(frames, *m.menu,
                       [&](std::size_t i) { return fg(frames[i].screen, 30, 16) == 14; });
    }
    m.fade = find(frames, 1, [&](std::size_t i) {
        return frames[i - 1].screen.at(29, 15).ch == 'A' && fg(frames[i - 1].screen, 29, 15) == 8 &&
               fg(frames[i].screen, 29, 15) == 7;
    });
    return m;
}

// Every present of the run in turn through one renderer, as the real
// terminal sees them; the bound follows the same screens.
std::vector<Update> replay(const Frames& frames) {
    std::vector<Update> updates;
    console::Renderer r;
    BoundState state;
    for (const auto& f : frames) {
        const std::string sent = r.render(f.screen);
        updates.push_back(Update::of(sent, lower_bound(state, f.screen)));
    }
    return updates;
}

// `screen` sent to a fresh terminal, then, when `again`, sent once more.
Update on_a_fresh_terminal(const Screen& screen, bool again) {
    console::Renderer r;
    BoundState state;
    if (again) {
        r.render(screen);
        lower_bound(state, screen);
    }
    return Update::of(r.render(screen), lower_bound(state, screen));
}

Update whole_run(const std::vector<Update>& updates) {
    Update run;
    for (const Update& u : updates) {
        run.ours += u.ours;
        run.bound += u.bound;
        run.framed += u.framed;
    }
    return run;
}

bench::Row row(const std::string& what, std::optional<Update> u) {
    if (!u) return {what, "not found", "-", "-", "-", "<= 1.25x bound", "NO"};
    if (u->bound == 0) {
        return {what,  std::to_string(u->ours) + " B", "-", "0 B", "-",
                "0 B", bench::yes_no(u->ours == 0)};
    }
    const double ratio = static_cast<double>(u->ours) / static_cast<double>(u->bound);
    // The update's fixed frame (synchronized output on and off, the cursor
    // hidden and shown) is shown apart from the cells' share.
    const double cells = static_cast<double>(u->ours - u->framed * FRAME_BYTES);
    return {what,
            std::to_string(u->ours) + " B",
            "-",
            std::to_string(u->bound) + " B",
            bench::times(ratio) + " (cells " + bench::times(cells / u->bound) + ", " +
                std::to_string(u->framed) + " x " + std::to_string(FRAME_BYTES) + " B frame)",
            "<= 1.25x bound",
            bench::yes_no(ratio <= 1.25)};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string rows_file = bench::take_rows_argument(argc, argv);

    const Frames frames = record_a_run();
    const Moments at = find_moments(frames);
    const std::vector<Update> updates = replay(frames);
    const auto update = [&updates](std::optional<std::size_t> i) {
        return i ? std::optional(updates[*i]) : std::nullopt;
    };
    const auto menu_screen = [&](bool again) {
        return at.menu ? std::optional(on_a_fresh_terminal(frames[*at.menu].screen, again))
                       : std::nullopt;
    };

    const std::vector<bench::Row> rows = {
        row("terminal: full logo and menu screen, fresh terminal", menu_screen(false)),
        row("terminal: one fade-in step (light grey over dark grey)", update(at.fade)),
        row("terminal: one menu move (Down)", update(at.moved)),
        row("terminal: unchanged screen", menu_screen(true)),
        row("terminal: whole run, " + std::to_string(frames.size()) + " presents",
            whole_run(updates)),
    };
    bench::publish(rows, rows_file);
    return 0;
}
