// Both programs in the terminals people run them in, each a real Debian
// package alone on a private Xvfb (and a pseudo-terminal with TERM=linux,
// as on the Linux console), at the terminal's own default size: FLiNTAPP
// from its start to the menu and Esc, STROLLER2 from its dialogue to a step
// of the walk and Enter. What a person sees is read back from screenshots
// of the window (the menu's colours, the walk's pixels or its half blocks'
// colours), from tmux's capture-pane and from GNU screen's hardcopy; the
// text from the bytes the program wrote. Afterwards the shell's terminal is
// as before: the same modes, the cursor shown, no mouse reports, no
// picture, the size given back where the program had it grown, tmux's pane
// title unchanged. The keypad walks and stops the figure with NUM LOCK on in
// xterm (plain digits) and in kitty (its keyboard protocol).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_session.h"
#include "real_terminal.h"
#include "stroller2/pc/term/terminal_pictures.h"
#include "vterm_screen.h"
#include "walk_pictures.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e::walk;
using e2e::Emulator;
using e2e::Image;
using e2e::Multiplexer;
using e2e::RealTerminal;
using e2e::Rgb;
using pc::term::Protocol;

constexpr auto UP = 60s;    // a terminal started on a busy machine, its window shown
constexpr auto STEP = 30s;  // a screen after a key, the title and fades included
constexpr auto SHOWN = 60s;
constexpr auto WALK = 60s;
constexpr auto ENDED = 30s;

constexpr char NOTE[] = "needs an ";

struct MatrixCase {
    const char* name;
    Emulator emulator;
    std::string xterm_id;  // xterm's -ti, empty: Debian's default
    std::vector<std::string> terminal_args;
    Multiplexer multiplexer;
    bool grows;        // the terminal takes the program's request to grow
    Protocol picture;  // what the walk must be drawn in
    Colours colours;   // the colours half blocks come in
    int tolerance;     // per channel: sixel's registers are in percent
};

void PrintTo(const MatrixCase& c, std::ostream* os) {
    *os << c.name;
}

// The matrix. Each terminal at its default size: 80x24 for all but kitty
// (its 640 x 400 window holds 71x22 cells of its default font). tmux keeps
// its status line, so its pane in the 80x24 xterm has 23 rows; GNU screen
// shows none, its window is the xterm's 80x24. The colours are those the
// terminal owns to: mlterm, rxvt-unicode, st and tmux say nothing of direct
// colour beyond the 256 colours their TERM names (mlterm, rxvt-unicode-256color,
// st-256color, tmux-256color); xterm answers that it takes it, kitty and
// xfce4-terminal say so in COLORTERM;
// GNU screen has no 24-bit colour and passes the 256 colours on only where
// the outer TERM lists them, so its xterm says xterm-256color, as a
// 256-colour user sets it.
const MatrixCase CASES[] = {
    {"xterm",
     Emulator::xterm,
     "",
     {},
     Multiplexer::none,
     false,
     Protocol::symbols,
     Colours::direct,
     0},
    {"xterm_vt340",
     Emulator::xterm,
     "vt340",
     {},
     Multiplexer::none,
     false,
     Protocol::sixel,
     Colours::direct,
     2},
    {"kitty",
     Emulator::kitty,
     "",
     {},
     Multiplexer::none,
     false,
     Protocol::kitty,
     Colours::direct,
     0},
    {"mlterm",
     Emulator::mlterm,
     "",
     {},
     Multiplexer::none,
     true,
     Protocol::sixel,
     Colours::palette256,
     2},
    {"urxvt",
     Emulator::urxvt,
     "",
     {},
     Multiplexer::none,
     true,
     Protocol::symbols,
     Colours::palette256,
     0},
    {"st",
     Emulator::st,
     "",
     {},
     Multiplexer::none,
     false,
     Protocol::symbols,
     Colours::palette256,
     0},
    {"xfce4_terminal",
     Emulator::xfce4_terminal,
     "",
     {},
     Multiplexer::none,
     true,
     Protocol::symbols,
     Colours::direct,
     0},
    {"tmux_in_xterm",
     Emulator::xterm,
     "",
     {},
     Multiplexer::tmux,
     false,
     Protocol::symbols,
     Colours::palette256,
     0},
    {"screen_in_xterm",
     Emulator::xterm,
     "",
     {"-tn", "xterm-256color"},
     Multiplexer::screen,
     false,
     Protocol::symbols,
     Colours::palette256,
     0},
};

bool have_tools(const MatrixCase& c, std::string& missing) {
    std::vector<const char*> tools = {"Xvfb", "xdotool", "xwd", "script", e2e::name_of(c.emulator)};
    if (c.multiplexer != Multiplexer::none) tools.push_back(e2e::name_of(c.multiplexer));
    for (const char* tool : tools)
        if (!e2e::on_path(tool)) {
            missing = tool;
            return false;
        }
    return true;
}

// The text screen the bytes leave on a terminal of the size given.
std::string dump_of(const std::string& bytes, int cols, int rows) {
    e2e::VtermScreen s(cols, rows);
    s.write(bytes);
    return s.dump();
}

// The private modes the bytes leave set among those given: "" when none.
std::string left_set(const std::string& out, const std::vector<int>& modes) {
    std::map<int, bool> on;
    static const std::regex DECSET("\x1b\\[\\?([0-9;]+)([hl])");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), DECSET);
         it != std::sregex_iterator(); ++it) {
        std::istringstream params((*it)[1].str());
        for (std::string p; std::getline(params, p, ';');)
            if (!p.empty()) on[std::stoi(p)] = (*it)[2].str() == "h";
    }
    std::string set;
    for (int m : modes)
        if (on[m]) set += " ?" + std::to_string(m);
    return set;
}

// Mouse reports of every kind xterm has.
const std::vector<int> MOUSE_MODES = {9, 1000, 1001, 1002, 1003, 1005, 1006, 1015, 1016};

// The kitty keyboard protocol's pushes (CSI > flags u) less its pops (CSI < u,
// CSI < n u).
int kitty_keyboard_left_pushed(const std::string& out) {
    static const std::regex PUSH("\x1b\\[>[0-9]*u"), POP("\x1b\\[<([0-9]*)u");
    int pushed = static_cast<int>(
        std::distance(std::sregex_iterator(out.begin(), out.end(), PUSH), std::sregex_iterator()));
    for (auto it = std::sregex_iterator(out.begin(), out.end(), POP); it != std::sregex_iterator();
         ++it)
        pushed -= (*it)[1].str().empty() ? 1 : std::stoi((*it)[1].str());
    return pushed;
}

// What the bytes say about the colours they use: direct, the palette's
// entries, or only the sixteen.
std::string colour_mismatch(const std::string& bytes, Colours c) {
    // The question whether the terminal takes direct colour (a colour set
    // and read back with DECRQSS) draws nothing.
    static const std::regex QUESTION("\x1b\\[38;2;[0-9;]*m(\x1bP\\$qm)");
    const std::string out = std::regex_replace(bytes, QUESTION, "$1");
    const bool direct = out.find("8;2;") != std::string::npos;
    const bool palette = out.find("8;5;") != std::string::npos;
    if (c == Colours::direct && !direct) return "no direct colour was sent";
    if (c != Colours::direct && direct) return "direct colour was sent";
    if (c == Colours::palette256 && !palette) return "no 256-colour entry was sent";
    if (c == Colours::sixteen && palette) return "256-colour entries were sent";
    return "";
}

// The four menu entries and where they stand.
struct Entry {
    const char* text;
    int x, y;
};
const Entry MENU[] = {{"Apply as a FLiNT Artist", 29, 15},
                      {"Apply as a FLiNT SiTE", 30, 16},
                      {"Apply as a FLiNT Courier", 28, 17},
                      {"Exit to DOS", 35, 18}};

bool yellowish(Rgb p) {
    return p.r >= 0xB0 && p.g >= 0xB0 && p.b < 0x90;
}
bool whitish(Rgb p) {
    return p.r >= 0xB0 && p.g >= 0xB0 && p.b >= 0xB0;
}

// "" when the screenshot of the cell area shows the menu with its first
// entry highlighted: the entry's letters yellow, the others' white. Only
// the middle of each cell is looked at: the tall letters and descenders of
// a font larger than its cell reach into the cells around, and so does the
// cursor, which stands after the highlighted entry.
std::string menu_difference(const Image& shot, int cw, int ch) {
    for (int n = 0; n < 4; ++n) {
        const Entry& e = MENU[n];
        int yellow = 0, white = 0;
        const int len = static_cast<int>(std::string(e.text).size());
        for (int col = e.x - 1; col < e.x - 1 + len; ++col)
            for (int y = (e.y - 1) * ch + ch / 4; y < (e.y - 1) * ch + (3 * ch) / 4; ++y)
                for (int x = col * cw + cw / 4; x < col * cw + (3 * cw) / 4; ++x) {
                    if (x >= shot.width || y >= shot.height) continue;
                    yellow += yellowish(shot.at(x, y));
                    white += whitish(shot.at(x, y));
                }
        const bool lit = n == 0;
        if (lit ? yellow < len || white > 0 : white < len || yellow > 0)
            return std::string("\"") + e.text + "\" has " + std::to_string(yellow) +
                   " yellow and " + std::to_string(white) + " white pixels; it should be " +
                   (lit ? "yellow" : "white");
    }
    return "";
}

// Where the case's picture lands in a terminal of that size, and how close
// its colours must come.
Expectation expectation_for(const MatrixCase& c, const e2e::TerminalArea& area) {
    Expectation expect;
    expect.layout =
        pc::term::fit(c.picture, pc::term::Area{area.cols, area.rows, area.cell_w, area.cell_h});
    expect.tolerance = c.tolerance;
    return expect;
}

// A terminal of the matrix with the program in it, and the reading back.
class Session {
  public:
    // At the terminal's default size, or at the one given (cells; kitty:
    // pixels).
    Session(const MatrixCase& c, std::vector<std::string> command, std::string directory,
            int width = 0, int height = 0)
        : case_(c) {
        e2e::RealTerminalOptions o;
        o.emulator = c.emulator;
        o.width = width;
        o.height = height;
        o.xterm_id = c.xterm_id;
        o.terminal_args = c.terminal_args;
        o.multiplexer = c.multiplexer;
        o.find_cells = true;
        o.winsize_probe = WINSIZE_PROBE_BIN;
        o.command = std::move(command);
        o.directory = std::move(directory);
        terminal_.emplace(o);
    }

    // After a failure the bytes the program wrote are kept beside its
    // screenshots.
    ~Session() {
        if (!::testing::Test::HasFailure() || !terminal_) return;
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& ch : test)
            if (ch == '/') ch = '_';
        fs::create_directories(E2E_WORK_DIR);
        std::ofstream(fs::path(E2E_WORK_DIR) / (test + ".typescript"), std::ios::binary)
            << terminal_->output();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    RealTerminal& t() { return *terminal_; }

    ::testing::AssertionResult start() {
        if (!t().started()) return ::testing::AssertionFailure() << t().why();
        if (!t().find_window(UP))
            return ::testing::AssertionFailure() << "no window of the terminal\n" << t().log();
        if (!t().find_cells(UP))
            return ::testing::AssertionFailure() << t().why() << "\n" << t().log();
        if (!t().wait_for_file("size", UP))
            return ::testing::AssertionFailure() << "the command never started\n" << t().log();
        if (case_.multiplexer == Multiplexer::tmux) {
            title_before_ = pane_title();
            if (!title_before_) return ::testing::AssertionFailure() << "no pane title from tmux";
        }
        return ::testing::AssertionSuccess();
    }

    std::optional<std::string> pane_title() {
        return t().tmux("display-message -p '#{pane_title}'");
    }
    const std::optional<std::string>& title_before() const { return title_before_; }

    // The size as it stands (the command's own terminal: the pane in a
    // multiplexer), or the start's when it cannot be read.
    // The size as it stands; once the command's terminal has gone, the size
    // it had when the command ended, else the last one seen: the bytes it
    // wrote last were drawn for that size, not the size at its start.
    e2e::TerminalArea now() const {
        if (auto a = terminal_->area_now()) {
            last_size_ = *a;
            return *a;
        }
        if (auto a = terminal_->area("size.after")) return *a;
        if (last_size_) return *last_size_;
        return terminal_->area().value_or(e2e::TerminalArea{80, 24, 0, 0});
    }

    // STROLLER2's dialogue answered up to the walk: the keyboard, super
    // speed, any key.
    ::testing::AssertionResult through_the_dialogue() {
        for (const auto& [wait, key] :
             {std::pair<const char*, const char*>{"Type number for input device:", "1"},
              {"Type in the speed you wish to use:", "1"},
              {"Here are the movement keys :", "space"}}) {
            if (!wait_for_text(wait, STEP))
                return ::testing::AssertionFailure() << "no \"" << wait << "\"\n" << screen_dump();
            if (!t().key(key)) return ::testing::AssertionFailure() << "cannot type " << key;
        }
        return ::testing::AssertionSuccess();
    }

    // The text the bytes leave at the size as it stands.
    bool wait_for_text(const std::string& text, std::chrono::milliseconds bound) {
        return RealTerminal::wait_until(
            [&] {
                const auto a = now();
                e2e::VtermScreen s(a.cols, a.rows);
                s.write(t().output());
                return s.shows(text);
            },
            bound);
    }
    // The screen the bytes leave, the size it was read at, and the last of
    // the bytes themselves, ESC shown as ^[.
    std::string screen_dump() const {
        const auto a = now();
        const std::string& out = terminal_->output();
        std::string tail = out.substr(out.size() > 600 ? out.size() - 600 : 0);
        for (std::size_t at = tail.find('\x1b'); at != std::string::npos;
             at = tail.find('\x1b', at))
            tail.replace(at, 1, "^[");
        return "at " + std::to_string(a.cols) + "x" + std::to_string(a.rows) + ", " +
               std::to_string(out.size()) + " bytes written:\n" + dump_of(out, a.cols, a.rows) +
               "the last of them: " + tail + "\n";
    }

    // The text the multiplexer itself shows of the pane: capture-pane for
    // tmux (through libvterm, colours too), hardcopy for screen.
    std::optional<std::string> pane_capture() const {
        return terminal_->tmux("capture-pane -e -p");
    }
    std::optional<std::string> pane_text() const {
        if (case_.multiplexer == Multiplexer::tmux) return terminal_->tmux("capture-pane -p");
        if (case_.multiplexer == Multiplexer::screen) return terminal_->hardcopy();
        return std::nullopt;
    }

    // The note of a terminal too small, once it shows, and the enlargement
    // it asks for, as its user reads and does it. The note's words are
    // checked after the window is made larger, so that a fault in them does
    // not hide what follows.
    ::testing::AssertionResult follow_the_note(const char* program, int need_cols, int need_rows,
                                               std::string& wrong) {
        const auto a = now();
        // The program's name in any case: the rest word for word.
        const std::string sizes = std::string(NOTE) + std::to_string(need_cols) + "x" +
                                  std::to_string(need_rows) + " terminal; this one is " +
                                  std::to_string(a.cols) + "x" + std::to_string(a.rows) + ".";
        if (!wait_for_text(sizes, STEP))
            return ::testing::AssertionFailure()
                   << "no note \"" << program << " " << sizes << "\"\n"
                   << screen_dump();
        const int more_rows = std::max(0, need_rows - a.rows);
        const int more_cols = std::max(0, need_cols - a.cols);
        static const char* WORDS[] = {"", "one", "two", "three", "four", "five"};
        auto amount = [&](int n, const char* unit) {
            return (n < 6 ? std::string(WORDS[n]) : std::to_string(n)) + " " + unit +
                   (n == 1 ? "" : "s");
        };
        // In a multiplexer the pane is what is too small, and the
        // terminal around it what a user enlarges.
        std::string advice =
            case_.multiplexer == Multiplexer::none ? "Make the window " : "Make the pane ";
        if (more_rows) advice += amount(more_rows, "line") + " taller";
        if (more_rows && more_cols) advice += " and ";
        if (more_cols) advice += amount(more_cols, "column") + " wider";
        const std::string shown = screen_dump();
        // Compared without the line breaks the note may be broken at.
        std::string flat;
        for (const char ch : shown) flat += ch == '\n' ? ' ' : ch;
        flat = std::regex_replace(flat, std::regex(" +"), " ");
        std::string lower = flat;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower.find(std::string(program) + " " + sizes) == std::string::npos)
            wrong += "the note does not begin with \"" + std::string(program) + "\"\n" + shown;
        if (flat.find(advice) == std::string::npos)
            wrong += "no advice \"" + advice + "\" in the note\n" + shown;
        if (!t().enlarge(more_cols, more_rows))
            return ::testing::AssertionFailure() << "cannot resize the window";
        return ::testing::AssertionSuccess();
    }

    // Shoots the cell area until `matches` says "" of a shot, or the bound
    // passes; the last shot is then saved and the reason given.
    ::testing::AssertionResult wait_for_shot(
        const char* awaited, const std::function<std::string(const Image&)>& matches,
        std::chrono::milliseconds bound) {
        ::testing::AssertionResult r = e2e::wait_for_shot(
            t(), [&] { return now(); }, awaited, matches, bound);
        if (!r) r << "\n" << screen_dump();
        return r;
    }

    // After the end: the status, the modes, the cursor and the mouse, the
    // size, tmux's pane title.
    void expect_clean_end(const e2e::TerminalArea& size_at_end) {
        ASSERT_TRUE(t().wait_for_file("status", ENDED)) << "the program did not end\n"
                                                        << screen_dump();
        EXPECT_EQ(t().status(), 0);
        EXPECT_EQ(t().modes_after(), t().modes_before());
        EXPECT_EQ(t().modes_after().find("-icanon"), std::string::npos) << t().modes_after();
        EXPECT_EQ(t().modes_after().find("-echo "), std::string::npos) << t().modes_after();
        const std::string out = t().output();
        e2e::VtermScreen s(size_at_end.cols, size_at_end.rows);
        s.write(out);
        EXPECT_TRUE(s.cursor_visible()) << "the cursor is left hidden";
        EXPECT_EQ(left_set(out, MOUSE_MODES), "") << "mouse reports left on";
        EXPECT_EQ(kitty_keyboard_left_pushed(out), 0) << "kitty keyboard flags left pushed";
        // The size: in a multiplexer the pane's once the program had ended;
        // else the terminal's own, once it has taken any request to give
        // its size back.
        std::optional<e2e::TerminalArea> after = t().area("size.after");
        if (case_.multiplexer == Multiplexer::none)
            RealTerminal::wait_until(
                [&] {
                    after = t().terminal_area();
                    return after && after->cols == size_at_end.cols &&
                           after->rows == size_at_end.rows;
                },
                ENDED);
        ASSERT_TRUE(after) << "no size after the program";
        EXPECT_EQ(after->cols, size_at_end.cols);
        EXPECT_EQ(after->rows, size_at_end.rows);
        if (title_before_) {
            EXPECT_EQ(pane_title(), title_before_) << "tmux's pane title changed";
        }
    }

    const MatrixCase& which() const { return case_; }

  private:
    MatrixCase case_;
    std::optional<RealTerminal> terminal_;
    std::optional<std::string> title_before_;
    mutable std::optional<e2e::TerminalArea> last_size_;  // the last size read as it stood
};

class Matrix : public testing::TestWithParam<MatrixCase> {};

// FLiNTAPP at the terminal's default size: a terminal that grows shows the
// menu at once and gets its size back at the end; one that does not shows
// the note, and the menu follows once the window is made as much larger
// as the note says. Esc leaves the farewell on screen and the shell its
// terminal.
TEST_P(Matrix, FlintappFromStartToMenuToFarewell) {
    const MatrixCase& c = GetParam();
    std::string missing;
    if (!have_tools(c, missing)) GTEST_SKIP() << missing << " is not installed";
    fs::path dir = fs::path(E2E_WORK_DIR) / "flintapp" / c.name;
    fs::create_directories(dir);
    Session r(c, {FLINTAPP_BIN}, dir.string());
    ASSERT_TRUE(r.start());
    const auto start = *r.t().area();
    e2e::TerminalArea end = start;
    if (start.cols < 80 || start.rows < 25) {
        if (c.grows) {
            ASSERT_TRUE(RealTerminal::wait_until(
                [&] {
                    const auto a = r.now();
                    return a.cols == 80 && a.rows == 25;
                },
                STEP))
                << "the terminal did not grow to 80x25: " << r.now().cols << "x" << r.now().rows;
        } else {
            std::string wrong;
            ASSERT_TRUE(r.follow_the_note("flintapp", 80, 25, wrong));
            EXPECT_EQ(wrong, "");
            end.cols = std::max(start.cols, 80);
            end.rows = std::max(start.rows, 25);
        }
    }

    // The menu: its text in the bytes, the highlight on the window.
    ASSERT_TRUE(r.wait_for_text("Apply as a FLiNT Artist", STEP)) << r.screen_dump();
    ASSERT_TRUE(r.wait_for_shot(
        "the menu, its first entry yellow",
        [&](const Image& shot) {
            return menu_difference(shot, r.t().cell_width(), r.t().cell_height());
        },
        STEP));
    if (c.grows) {
        EXPECT_EQ(r.t().output().find(NOTE), std::string::npos) << "a note was shown";
    }
    if (c.multiplexer != Multiplexer::none) {
        const auto pane = r.pane_text();
        ASSERT_TRUE(pane) << "the multiplexer shows nothing of its pane";
        EXPECT_NE(pane->find("Apply as a FLiNT Artist"), std::string::npos) << *pane;
    }
    EXPECT_EQ(colour_mismatch(r.t().output(), c.colours), "");

    ASSERT_TRUE(r.t().key("Escape"));
    ASSERT_TRUE(r.wait_for_text("Greets N' Stuff: (Had to do it!)", STEP)) << r.screen_dump();
    r.expect_clean_end(end);
    // Where it was drawn: at 80x25 in a terminal that grew (and shrank
    // again after), at the size the window was made otherwise.
    e2e::VtermScreen s(c.grows ? 80 : end.cols, c.grows ? 25 : end.rows);
    s.write(r.t().output());
    EXPECT_EQ(s.find("Greets N' Stuff: (Had to do it!)"), (e2e::Position{25, 8})) << s.dump();
    if (c.multiplexer != Multiplexer::none) {
        const auto pane = r.pane_text();
        ASSERT_TRUE(pane);
        EXPECT_NE(pane->find("Greets N' Stuff: (Had to do it!)"), std::string::npos) << *pane;
    }
}

// The half cells of a text screen read through libvterm.
CellReader cells_of(std::shared_ptr<e2e::VtermScreen> screen) {
    return [screen](int col, int row) -> std::optional<HalfCell> {
        const e2e::CellView cell = screen->cell(col + 1, row + 1);
        auto rgb = [](int index, uint32_t direct) {
            if (index == e2e::RGB_COLOUR)
                return Rgb{static_cast<uint8_t>(direct >> 16), static_cast<uint8_t>(direct >> 8),
                           static_cast<uint8_t>(direct)};
            if (index >= 0 && index < 16) return ansi_colour(index);
            if (index >= 16) return palette_entry(index);
            return Rgb{0, 0, 0};
        };
        const Rgb fg = rgb(cell.fg, cell.fg_rgb), bg = rgb(cell.bg, cell.bg_rgb);
        if (cell.ch == U'\u2580') return HalfCell{fg, bg};
        if (cell.ch == U'\u2584') return HalfCell{bg, fg};
        if (cell.ch == U'\u2588') return HalfCell{fg, fg};
        if (cell.ch == U' ') return HalfCell{bg, bg};
        return std::nullopt;
    };
}

// The half cells of the walk as the case can read them: tmux's own
// capture of its pane (the colours it was given, where the outer xterm
// shows tmux's nearest of its own), else the screenshot.
CellReader cells_of(Session& r, const std::optional<Image>& shot,
                    std::shared_ptr<e2e::VtermScreen>& captured) {
    if (r.which().multiplexer == Multiplexer::tmux) {
        const auto a = r.now();
        captured = std::make_shared<e2e::VtermScreen>(a.cols, a.rows);
        std::string text = r.pane_capture().value_or("");
        // A line break after the last row would scroll the screen.
        while (!text.empty() && text.back() == '\n') text.pop_back();
        std::string crlf;
        for (const char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        captured->write(crlf);
        return cells_of(captured);
    }
    const int cw = r.t().cell_width(), ch = r.t().cell_height();
    return [shot, cw, ch](int col, int row) -> std::optional<HalfCell> {
        if (!shot) return std::nullopt;
        return half_cell_of(*shot, cw, ch, col, row);
    };
}

// What the walk's shots are compared with: the case, its pictures and where
// they should be, and in tmux the pane's capture taken with the last shot.
struct WalkView {
    Session& r;
    const MatrixCase& c;
    Pictures& pictures;
    const Expectation& expect;
    std::shared_ptr<e2e::VtermScreen> captured;

    // A shot and the half cells read with it, one capture of the pane a shot.
    struct Look {
        const Image& shot;
        CellReader cells;
    };
    Look look(const Image& shot) { return Look{shot, cells_of(r, shot, captured)}; }
    // "" when the shot (or, in tmux, the pane's capture taken with it)
    // shows `frame` in rows first..last of the picture.
    std::string shows(const Look& l, const std::vector<uint8_t>& frame, int first, int last) const {
        if (c.picture != Protocol::symbols)
            return difference(l.shot, expect, frame, pictures.colour, first, last);
        return half_cell_difference(l.cells, expect.layout, frame, pictures.colour, c.colours,
                                    c.tolerance, first, last);
    }
};

// The first scene was sent the way the case takes pictures, and nothing a
// multiplexer would not pass on.
void expect_sent_as_the_case_takes_it(Session& r, const MatrixCase& c) {
    const std::string drawn = r.t().output();
    EXPECT_EQ(sent_kitty_images(drawn), c.picture == Protocol::kitty);
    EXPECT_EQ(sent_sixel(drawn), c.picture == Protocol::sixel);
    if (c.picture == Protocol::symbols) {
        EXPECT_EQ(colour_mismatch(drawn, c.colours), "");
        if (c.multiplexer == Multiplexer::screen) {
            const auto copy = r.pane_text();
            ASSERT_TRUE(copy) << "no hardcopy";
            // screen's hardcopy keeps one byte of each cell's character:
            // the half block's low byte, 0x80, rather than its UTF-8.
            const bool blocks = copy->find("\u2580\u2580\u2580\u2580") != std::string::npos ||
                                copy->find("\x80\x80\x80\x80") != std::string::npos;
            EXPECT_TRUE(blocks) << *copy;
        }
    }
    if (c.multiplexer == Multiplexer::tmux) {
        EXPECT_EQ(drawn.find("\x1b_"), std::string::npos) << "an APC string went to tmux";
    }
}

// "" when the shot shows the first scene with the figure walking right of
// its start, in any of its walking frames.
std::string walking_right_of_the_start(WalkView& v, const Image& shot) {
    const WalkView::Look l = v.look(shot);
    const auto& scene = v.pictures.scene[0];
    std::string d = v.shows(l, scene, 0, BAND_FIRST - 1);
    if (d.empty()) d = v.shows(l, scene, BAND_LAST + 1, pc::VGA_HEIGHT - 1);
    if (!d.empty()) return "not the first scene: " + d;
    for (int x = START_X + 1; x <= 100; ++x)
        for (int f : WALKING_RIGHT)
            if (v.shows(l, v.pictures.with_figure(0, f, x, START_Y), BAND_FIRST, BAND_LAST).empty())
                return "";
    return "no figure walking right of its start";
}

// "" when every tenth row of the scene that is drawn and not all black is
// gone from the shot.
std::string scene_gone(WalkView& v, const std::vector<uint8_t>& standing, const Image& shot) {
    const WalkView::Look l = v.look(shot);
    std::string still;
    for (int y = 0; y < pc::VGA_HEIGHT; y += 10) {
        bool black = true;
        for (int x = 0; x < pc::VGA_WIDTH; ++x)
            black &= v.pictures.colour[standing[static_cast<std::size_t>(y * pc::VGA_WIDTH + x)]] ==
                     Rgb{0, 0, 0};
        const auto& rows = v.expect.layout.map.first_row;
        const bool drawn_row =
            rows[static_cast<std::size_t>(y + 1)] > rows[static_cast<std::size_t>(y)];
        if (drawn_row && !black && v.shows(l, standing, y, y).empty())
            still += " " + std::to_string(y);
    }
    return still.empty() ? "" : "rows of the scene still shown:" + still;
}

// STROLLER2 at the terminal's default size (no window system in its
// reach): the dialogue from the keyboard at super speed, the first scene in
// what the terminal takes, one press of Right that walks the figure, Enter.
TEST_P(Matrix, Stroller2FromDialogueToAStepToEnter) {
    const MatrixCase& c = GetParam();
    std::string missing;
    if (!have_tools(c, missing)) GTEST_SKIP() << missing << " is not installed";
    Pictures pictures(STROLLER2_RES);
    ASSERT_TRUE(pictures.loaded) << "cannot load the pictures";
    Session r(c, {STROLLER2_BIN}, STROLLER2_RES);
    ASSERT_TRUE(r.start());
    const auto start = *r.t().area();
    // Its text needs 80 columns and 24 rows; a smaller terminal that does
    // not grow shows the note until it is enlarged.
    if ((start.cols < 80 || start.rows < 24) && !c.grows) {
        std::string wrong;
        ASSERT_TRUE(r.follow_the_note("stroller2", 80, 24, wrong));
        EXPECT_EQ(wrong, "");
    }

    ASSERT_TRUE(r.through_the_dialogue());
    const e2e::TerminalArea area = r.now();
    const Expectation expect = expectation_for(c, area);
    ASSERT_FALSE(expect.layout.too_small())
        << "no room for a picture in " << area.cols << "x" << area.rows;
    WalkView v{r, c, pictures, expect, nullptr};
    const auto standing = pictures.with_figure(0, STANDING, START_X, START_Y);
    ASSERT_TRUE(r.wait_for_shot(
        "the first scene with the figure at (0, 10)",
        [&](const Image& shot) { return v.shows(v.look(shot), standing, 0, pc::VGA_HEIGHT - 1); },
        SHOWN));
    ASSERT_NO_FATAL_FAILURE(expect_sent_as_the_case_takes_it(r, c));

    // One press of Right: the figure walks away from its start.
    ASSERT_TRUE(r.t().key("Right"));
    ASSERT_TRUE(r.wait_for_shot(
        "the figure walking right of its start",
        [&](const Image& shot) { return walking_right_of_the_start(v, shot); }, WALK));

    ASSERT_TRUE(r.t().key("Return"));
    ASSERT_TRUE(r.wait_for_text("THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!", ENDED))
        << r.screen_dump();
    // The size the demo found is given back where it had grown it.
    r.expect_clean_end(c.grows ? start : area);
    // No picture left on the window.
    ASSERT_TRUE(r.wait_for_shot(
        "the window without the picture",
        [&](const Image& shot) { return scene_gone(v, standing, shot); }, ENDED));
    if (c.picture == Protocol::kitty) {
        EXPECT_NE(r.t().output().find("\x1b_Ga=d"), std::string::npos)
            << "the image was not deleted";
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, Matrix, testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The keypad with NUM LOCK on, pressed through the X server: xterm sends
// plain digits, which the walk takes as the keypad's; kitty reports the
// keypad's own keys through its keyboard protocol, which the demo pushes
// for the walk and pops after. Keypad 2 takes the figure down from the top
// edge, keypad 8 walks it up, keypad 5 stops it where it is.
struct KeypadCase {
    MatrixCase terminal;
    int width, height;  // large enough for the picture at once
};

void PrintTo(const KeypadCase& c, std::ostream* os) {
    *os << c.terminal.name;
}

class Keypad : public testing::TestWithParam<KeypadCase> {};

// Stopped: on one row above the top edge in every shot for longer than a
// walk up from there would take (a pixel a pass, a pass 10 ms at super
// speed, 70 rows at most). `row_of` gives the row the standing figure is
// seen on in a shot.
void expect_stopped_short_of_the_top(
    Session& r, const std::function<std::optional<int>(const Image&)>& row_of) {
    int still = -1;
    auto since = std::chrono::steady_clock::now();
    ASSERT_TRUE(r.wait_for_shot(
        "the figure standing still above the top edge",
        [&](const Image& shot) -> std::string {
            const auto y = row_of(shot);
            if (!y) return "no figure at the start's column";
            const auto now = std::chrono::steady_clock::now();
            if (*y != still) {
                still = *y;
                since = now;
            }
            if (still == 0) return "the figure walked up to the top edge";
            return now - since >= 2s ? "" : "the figure on row " + std::to_string(still);
        },
        WALK));
    EXPECT_GT(still, 0);
}

TEST_P(Keypad, NumLockOnEightWalksUpAndFiveStops) {
    const MatrixCase& c = GetParam().terminal;
    std::string missing;
    if (!have_tools(c, missing)) GTEST_SKIP() << missing << " is not installed";
    Pictures pictures(STROLLER2_RES);
    ASSERT_TRUE(pictures.loaded) << "cannot load the pictures";
    Session r(c, {STROLLER2_BIN}, STROLLER2_RES, GetParam().width, GetParam().height);
    ASSERT_TRUE(r.start());
    ASSERT_TRUE(r.through_the_dialogue());
    const e2e::TerminalArea area = r.now();
    const Expectation expect = expectation_for(c, area);
    ASSERT_FALSE(expect.layout.too_small());
    // The row the standing figure is seen on at the start's column.
    auto row_of = [&](const Image& shot) -> std::optional<int> {
        for (int y = 0; y <= 100; ++y)
            if (difference(shot, expect, pictures.with_figure(0, STANDING, START_X, y),
                           pictures.colour, y, y + stroller2::SPRITE_HEIGHT - 1)
                    .empty())
                return y;
        return std::nullopt;
    };
    auto at_row = [&](const char* what, const std::function<bool(int)>& wanted) {
        return r.wait_for_shot(
            what,
            [&](const Image& shot) -> std::string {
                const auto y = row_of(shot);
                if (!y) return "no figure at the start's column";
                return wanted(*y) ? "" : "the figure is on row " + std::to_string(*y);
            },
            WALK);
    };
    ASSERT_TRUE(at_row("the figure on row 10", [](int y) { return y == START_Y; }));

    ASSERT_TRUE(r.t().key("Num_Lock"));
    ASSERT_TRUE(r.t().key("KP_2"));
    ASSERT_TRUE(at_row("the figure walking down, below row 60", [](int y) { return y > 60; }));
    ASSERT_TRUE(at_row("the figure at the bottom, row 100", [](int y) { return y == 100; }));
    ASSERT_TRUE(r.t().key("KP_8"));
    ASSERT_TRUE(at_row("the figure walking up, above row 70", [](int y) { return y < 70; }));
    ASSERT_TRUE(r.t().key("KP_5"));
    ASSERT_NO_FATAL_FAILURE(expect_stopped_short_of_the_top(r, row_of));

    ASSERT_TRUE(r.t().key("Return"));
    ASSERT_TRUE(r.wait_for_text("THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!", ENDED))
        << r.screen_dump();
    r.expect_clean_end(area);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Keypad,
                         testing::Values(KeypadCase{CASES[1], 120, 40},
                                         KeypadCase{CASES[2], 800, 600}),
                         [](const auto& info) { return std::string(info.param.terminal.name); });

// A pseudo-terminal with TERM=linux, as on the Linux console, read back
// through libvterm: it answers only the device attributes (as a VT102), so
// both programs keep to the sixteen colours; the walk is half blocks.
class LinuxConsole : public testing::Test {
  protected:
    std::unique_ptr<e2e::PtySession> start(const char* program, const std::string& dir) {
        e2e::PtyOptions o;
        o.program = program;
        o.cwd = dir;
        o.cols = 80;
        o.rows = 25;
        o.env = {"TERM=linux", "XDG_RUNTIME_DIR=/nonexistent"};
        o.device_attributes = "\x1b[?6c";
        return std::make_unique<e2e::PtySession>(o);
    }
};

TEST_F(LinuxConsole, FlintappFromStartToMenuToFarewell) {
    const fs::path dir = fs::path(E2E_WORK_DIR) / "flintapp" / "linux";
    fs::create_directories(dir);
    auto app = start(FLINTAPP_BIN, dir.string());
    // The highlight in the bright yellow of the sixteen, the others white.
    ASSERT_TRUE(app->wait_until(
        [&] {
            const auto& s = app->screen();
            for (int n = 0; n < 4; ++n) {
                const Entry& e = MENU[n];
                const std::string text(e.text);
                if (s.text(e.x, e.y, static_cast<int>(text.size())) != text) return false;
                if (s.cell(e.x, e.y).fg != (n == 0 ? 11 : 15)) return false;
            }
            return true;
        },
        STEP))
        << app->screen().dump();
    EXPECT_EQ(colour_mismatch(app->output(), Colours::sixteen), "");
    app->send(e2e::keys::ESC);
    ASSERT_TRUE(app->wait_for_text_at(25, 8, "Greets N' Stuff: (Had to do it!)", STEP))
        << app->screen().dump();
    EXPECT_EQ(app->wait_exit(ENDED), 0);
    EXPECT_TRUE(app->terminal_is_sane()) << app->modes();
    EXPECT_TRUE(app->screen().cursor_visible());
    EXPECT_EQ(left_set(app->output(), MOUSE_MODES), "");
}

TEST_F(LinuxConsole, Stroller2FromDialogueToAStepToEnter) {
    Pictures pictures(STROLLER2_RES);
    ASSERT_TRUE(pictures.loaded) << "cannot load the pictures";
    auto app = start(STROLLER2_BIN, STROLLER2_RES);
    for (const auto& [wait, key] :
         {std::pair<const char*, const char*>{"Type number for input device:", "1"},
          {"Type in the speed you wish to use:", "1"},
          {"Here are the movement keys :", " "}}) {
        ASSERT_TRUE(app->wait_for_text(wait, STEP)) << "no \"" << wait << "\"\n"
                                                    << app->screen().dump();
        app->send(key);
    }
    Expectation expect;
    expect.layout = pc::term::fit(Protocol::symbols, pc::term::Area{80, 25, 0, 0});
    ASSERT_FALSE(expect.layout.too_small());
    auto screen = std::make_shared<e2e::VtermScreen>(80, 25);
    std::string why;
    auto shows = [&](const std::vector<uint8_t>& frame, int first, int last) {
        screen = std::make_shared<e2e::VtermScreen>(80, 25);
        screen->write(app->output());
        return half_cell_difference(cells_of(screen), expect.layout, frame, pictures.colour,
                                    Colours::sixteen, 0, first, last);
    };
    const auto standing = pictures.with_figure(0, STANDING, START_X, START_Y);
    ASSERT_TRUE(app->wait_until(
        [&] { return (why = shows(standing, 0, pc::VGA_HEIGHT - 1)).empty(); }, SHOWN))
        << why << "\n"
        << app->screen().dump();
    EXPECT_EQ(colour_mismatch(app->output(), Colours::sixteen), "");
    app->send(e2e::keys::RIGHT);
    ASSERT_TRUE(app->wait_until(
        [&] {
            for (int x = START_X + 1; x <= 100; ++x)
                for (int f : WALKING_RIGHT)
                    if (shows(pictures.with_figure(0, f, x, START_Y), BAND_FIRST, BAND_LAST)
                            .empty())
                        return true;
            why = "no figure walking right of its start";
            return false;
        },
        WALK))
        << why << "\n"
        << app->screen().dump();
    app->send(e2e::keys::ENTER);
    EXPECT_EQ(app->wait_exit(ENDED), 0);
    EXPECT_EQ(app->screen().find("THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!"),
              (e2e::Position{10, 10}))
        << app->screen().dump();
    EXPECT_TRUE(app->terminal_is_sane()) << app->modes();
    EXPECT_TRUE(app->screen().cursor_visible());
    EXPECT_EQ(left_set(app->output(), MOUSE_MODES), "");
}

}  // namespace
