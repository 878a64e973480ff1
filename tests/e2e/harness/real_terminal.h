#pragma once
// A real terminal emulator (xterm, as a VT340 that draws sixel or as Debian
// sets it up, kitty, mlterm, rxvt-unicode, st or xfce4-terminal) alone on a
// private Xvfb, running a command in its own pseudo-terminal with no window
// system in reach of the command, straight in the terminal or in a tmux or
// GNU screen inside it. The command runs under `script`, which keeps every
// byte it writes, between two readings of the terminal's modes; its exit
// status and its terminal's size (pixels too) before and after are left in
// files. The window's cell area is read back from screenshots, and keys and
// the mouse reach the terminal as a user's do, through the X server.
//
//   e2e::RealTerminal t({e2e::Emulator::xterm, 120, 40, WINSIZE_PROBE, {"prog"}});
//   ASSERT_TRUE(t.wait_for_file("size", 30s)) << t.why();
//   t.key("Return");
//   ASSERT_TRUE(t.wait_for_file("status", 30s));
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "window_image.h"
#include "x_server.h"

namespace e2e {

enum class Emulator { xterm, kitty, mlterm, urxvt, st, xfce4_terminal };

// The emulator's command.
inline const char* name_of(Emulator e) {
    switch (e) {
        case Emulator::xterm:
            return "xterm";
        case Emulator::kitty:
            return "kitty";
        case Emulator::mlterm:
            return "mlterm";
        case Emulator::urxvt:
            return "urxvt";
        case Emulator::st:
            return "st";
        case Emulator::xfce4_terminal:
            return "xfce4-terminal";
    }
    return "";
}

// What runs between the terminal and the command.
enum class Multiplexer { none, tmux, screen };

inline const char* name_of(Multiplexer m) {
    return m == Multiplexer::tmux ? "tmux" : m == Multiplexer::screen ? "screen" : "";
}

struct RealTerminalOptions {
    Emulator emulator = Emulator::xterm;
    // The size xterm, mlterm, rxvt-unicode, st and xfce4-terminal start at,
    // in cells (xterm's font's cells are 6 x 13 pixels); kitty: its window
    // in pixels, which its font divides into cells. 0 x 0: the terminal's
    // own default size (and, for kitty, its default font too).
    int width = 80;
    int height = 25;
    // xterm's terminal id (-ti): "vt340" draws sixel; empty: the one
    // Debian's resources give it.
    std::string xterm_id = "vt340";
    // More arguments for the terminal, before the command.
    std::vector<std::string> terminal_args;
    // tmux or GNU screen between the terminal and the command, with no
    // settings of their own (tmux -f /dev/null, screen -c /dev/null).
    Multiplexer multiplexer = Multiplexer::none;
    // The cell area found from two cells the terminal paints red before the
    // command starts, where its border, padding or font are not known
    // beforehand; otherwise xterm's border and kitty's zero padding.
    bool find_cells = false;
    // The program that prints the terminal's size (winsize_probe).
    std::string winsize_probe;
    // The command and its arguments, and the directory it runs in (empty:
    // the work directory).
    std::vector<std::string> command;
    std::string directory;
    // Variables set for the command beside the terminal's own.
    std::vector<std::string> env;
    // Files put in the work directory before the terminal starts: name, bytes.
    std::vector<std::pair<std::string, std::string>> files;
};

// A terminal's size as its program sees it.
struct TerminalArea {
    int cols = 0, rows = 0;
    int cell_w = 0, cell_h = 0;  // pixels, as the terminal's pixel size over its cells
};

inline std::string shell_quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class RealTerminal {
  public:
    using Duration = std::chrono::milliseconds;

    explicit RealTerminal(RealTerminalOptions o) : options_(std::move(o)), work_("real-terminal") {
        if (x_.display().empty()) {
            why_ = "Xvfb did not start";
            return;
        }
        const std::filesystem::path w = work_.path();
        for (const auto& [name, bytes] : options_.files)
            std::ofstream(w / name, std::ios::binary) << bytes;
        write_scripts(w);
        spawn(emulator_argv(inside_command(w)), environment(w), w);
    }

    ~RealTerminal() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            // A terminal that does not end promptly is killed: the X server
            // goes next either way.
            for (int i = 0; i < 50; ++i) {
                if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    RealTerminal(const RealTerminal&) = delete;
    RealTerminal& operator=(const RealTerminal&) = delete;

    bool started() const { return pid_ > 0; }
    // Why the terminal is not there, or the last thing that failed.
    const std::string& why() const { return why_; }
    const std::filesystem::path& work() const { return work_.path(); }
    const std::string& display() const { return x_.display(); }
    Emulator emulator() const { return options_.emulator; }

    // A file the command left in the work directory, or nothing yet.
    std::optional<std::string> file(const std::string& name) const {
        std::ifstream f(work() / name, std::ios::binary);
        if (!f) return std::nullopt;
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Polls `done` until it holds or `bound` passes.
    static bool wait_until(const std::function<bool()>& done, Duration bound) {
        const auto until = std::chrono::steady_clock::now() + bound;
        for (;;) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    bool wait_for_file(const std::string& name, Duration bound) const {
        return wait_until([&] { return std::filesystem::exists(work() / name); }, bound);
    }

    // The terminal's size as the command saw it when it started (or, from
    // "size.after", when it had ended).
    std::optional<TerminalArea> area(const std::string& name = "size") const {
        const auto s = file(name);
        if (!s) return std::nullopt;
        return area_of(*s);
    }
    // The size of the command's terminal as it stands.
    std::optional<TerminalArea> area_now() const {
        const auto tty = file("tty");
        if (!tty || tty->empty()) return std::nullopt;
        const auto s = run(shell_quoted(options_.winsize_probe) + " <" +
                           shell_quoted(tty->substr(0, tty->find('\n'))));
        if (!s) return std::nullopt;
        return area_of(*s);
    }
    // The size of the terminal's own pseudo-terminal (outside script and
    // any multiplexer) as it stands: a terminal resizes itself a while
    // after it was asked to.
    std::optional<TerminalArea> terminal_area() const {
        const auto tty = file("terminal.tty");
        if (!tty || tty->empty()) return std::nullopt;
        const auto s = run(shell_quoted(options_.winsize_probe) + " <" +
                           shell_quoted(tty->substr(0, tty->find('\n'))));
        if (!s) return std::nullopt;
        return area_of(*s);
    }
    static std::optional<TerminalArea> area_of(const std::string& s) {
        std::istringstream in(s);
        int cols = 0, rows = 0, w = 0, h = 0;
        if (!(in >> cols >> rows >> w >> h) || cols <= 0 || rows <= 0) return std::nullopt;
        return TerminalArea{cols, rows, w / cols, h / rows};
    }
    // The command's exit status, once it has ended.
    std::optional<int> status() const {
        const auto s = file("status");
        if (!s || s->empty()) return std::nullopt;
        return std::atoi(s->c_str());
    }
    // The terminal's modes after the command are those before it.
    bool modes_restored() const {
        const auto before = file("before"), after = file("after");
        return before && after && !before->empty() && *before == *after;
    }
    // `stty -a` before and after the command, each without its size (which
    // a user's resize changes).
    std::string modes_before() const { return without_size(file("before.a").value_or("")); }
    std::string modes_after() const { return without_size(file("after.a").value_or("")); }
    static std::string without_size(std::string s) {
        for (const char* field : {"rows ", "columns "}) {
            const auto at = s.find(field);
            if (at == std::string::npos) continue;
            const auto end = s.find(';', at);
            s.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        }
        return s;
    }
    // Every byte the command wrote, without script's own lines around them.
    std::string output() const {
        std::string s = file("typescript").value_or("");
        const auto first = s.find('\n');
        s = first == std::string::npos ? "" : s.substr(first + 1);
        const auto done = s.rfind("\nScript done on ");
        if (done != std::string::npos) s.erase(done);
        return s;
    }

    // The terminal's window, once it is up (its pid owns it).
    bool find_window(Duration bound) {
        return wait_until(
            [&] {
                const auto out =
                    x("search --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null");
                if (!out || out->empty()) return false;
                window_ = out->substr(0, out->find('\n'));
                return true;
            },
            bound);
    }
    const std::string& window() const { return window_; }

    // The whole window as it stands.
    std::optional<Image> window_shot() const {
        const auto dump = run("DISPLAY=" + display() + " xwd -nobdrs -silent -id " + window_);
        if (!dump) return std::nullopt;
        return parse_xwd(*dump);
    }

    // With find_cells: waits for the two red cells, takes the first cell's
    // place and size from them, and lets the command start.
    bool find_cells(Duration bound) {
        std::string seen = "no screenshot";
        const bool found = wait_until(
            [&] {
                const auto shot = window_shot();
                if (!shot) return false;
                seen = locate_cells(*shot);
                return seen.empty();
            },
            bound);
        if (!found) {
            why_ = "the two red cells were not found: " + seen;
            return false;
        }
        std::ofstream(work() / "go") << "";
        return true;
    }
    // The first cell's top-left pixel in the window, and a cell's size.
    int cells_left() const { return origin_x_; }
    int cells_top() const { return origin_y_; }
    int cell_width() const { return cell_w_; }
    int cell_height() const { return cell_h_; }

    // The cell area of the window as it stands: xterm's inner border and
    // kitty's (zero) padding left out, so that pixel (0, 0) is the top-left
    // pixel of the first cell. Where the cells were found, `a`'s cell size
    // may be 0 (the terminal does not say): the size found is taken.
    std::optional<Image> screenshot(TerminalArea a) const {
        const auto whole = window_shot();
        if (!whole) return std::nullopt;
        int left = options_.emulator == Emulator::xterm ? XTERM_BORDER : 0;
        int top = left;
        if (cell_w_ > 0) {
            left = origin_x_;
            top = origin_y_;
            a.cell_w = cell_w_;
            a.cell_h = cell_h_;
        }
        Image cells;
        cells.width = a.cols * a.cell_w;
        cells.height = a.rows * a.cell_h;
        if (whole->width < left + cells.width || whole->height < top + cells.height)
            return std::nullopt;
        cells.pixels.reserve(static_cast<std::size_t>(cells.width) * cells.height);
        for (int y = 0; y < cells.height; ++y)
            for (int xx = 0; xx < cells.width; ++xx)
                cells.pixels.push_back(whole->at(left + xx, top + y));
        return cells;
    }

    // xdotool on the terminal's display; its output, or nothing on failure.
    std::optional<std::string> x(const std::string& args) const {
        return run("DISPLAY=" + display() + " xdotool " + args);
    }
    // A key (xdotool's names) typed, pressed or let go in the focused
    // terminal. There is no window manager: the terminal is given the focus
    // itself, and the pointer rests over it.
    bool focus() const {
        return x("windowfocus --sync " + window_ + " >/dev/null 2>&1").has_value();
    }
    bool key(const std::string& name) const {
        return focus() && x("key " + name + " >/dev/null 2>&1").has_value();
    }
    bool keydown(const std::string& name) const {
        return focus() && x("keydown " + name + " >/dev/null 2>&1").has_value();
    }
    bool keyup(const std::string& name) const {
        return x("keyup " + name + " >/dev/null 2>&1").has_value();
    }
    // The pointer to a pixel of the cell area.
    bool mouse_to(int px, int py) const {
        const int border = options_.emulator == Emulator::xterm ? XTERM_BORDER : 0;
        return x("mousemove --window " + window_ + " " + std::to_string(px + border) + " " +
                 std::to_string(py + border) + " >/dev/null 2>&1")
            .has_value();
    }
    bool button(int which, bool down) const {
        return x(std::string(down ? "mousedown " : "mouseup ") + std::to_string(which) +
                 " >/dev/null 2>&1")
            .has_value();
    }

    // The window made larger by whole cells (found by find_cells), as a
    // user drags its corner.
    bool enlarge(int cols, int rows) const {
        const auto g = x("getwindowgeometry --shell " + window_);
        if (!g || cell_w_ <= 0) return false;
        int w = 0, h = 0;
        std::istringstream in(*g);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("WIDTH=", 0) == 0) w = std::atoi(line.c_str() + 6);
            if (line.rfind("HEIGHT=", 0) == 0) h = std::atoi(line.c_str() + 7);
        }
        if (w <= 0 || h <= 0) return false;
        return x("windowsize " + window_ + " " + std::to_string(w + cols * cell_w_) + " " +
                 std::to_string(h + rows * cell_h_) + " >/dev/null 2>&1")
            .has_value();
    }

    // A tmux command on the terminal's tmux server, or a GNU screen command
    // sent to its session; their output, or nothing on failure.
    std::optional<std::string> tmux(const std::string& args) const {
        return run("tmux -S " + shell_quoted((work() / "tmux.socket").string()) + " " + args);
    }
    std::optional<std::string> screen(const std::string& args) const {
        return run("SCREENDIR=" + shell_quoted((work() / "screens").string()) +
                   " screen -S flint " + args);
    }
    // The text GNU screen's hardcopy writes of its window, or nothing.
    std::optional<std::string> hardcopy() const {
        const std::string path = (work() / "hardcopy").string();
        std::filesystem::remove(path);
        if (!screen("-X hardcopy " + shell_quoted(path))) return std::nullopt;
        // The session writes it after the command returns.
        if (!wait_until([&] { return std::filesystem::exists(path); }, Duration(5000)))
            return std::nullopt;
        std::optional<std::string> text;
        wait_until(
            [&] {
                text = file("hardcopy");
                return text && !text->empty();
            },
            Duration(5000));
        return text;
    }

    // The terminal's own messages, for a failure's report.
    std::string log() const { return file("terminal.log").value_or(""); }

  private:
    // The scripts the terminal runs in the work folder: `run`, the command
    // under script with the size, the modes and the status around it;
    // `calibrate`, the cells the test finds; `pane`, run in a multiplexer.
    void write_scripts(const std::filesystem::path& w) const {
        // What runs inside the terminal's pseudo-terminal, under script: the
        // size, the modes before and after, and the status in between.
        std::ostringstream run;
        const std::string at = shell_quoted(w.string()) + "/";
        const std::string probe = shell_quoted(options_.winsize_probe);
        run << "cd " << shell_quoted(options_.directory.empty() ? w.string() : options_.directory)
            << " || exit 1\n"
            << "tty >" << at << "tty\n"
            << probe << " >" << at << "size.part && mv " << at << "size.part " << at << "size\n"
            << "stty -g >" << at << "before\n"
            << "stty -a >" << at << "before.a\n";
        for (const std::string& v : options_.env) run << "export " << shell_quoted(v) << "\n";
        for (const std::string& a : options_.command) run << shell_quoted(a) << ' ';
        run << "\necho $? >" << at << "status.part\nstty -g >" << at << "after\nstty -a >" << at
            << "after.a\n"
            << probe << " >" << at << "size.after\nmv " << at << "status.part " << at << "status\n";
        std::ofstream(w / "run") << run.str();
        // Two cells painted red, the cursor hidden, until the test has found
        // them; then a clear screen for the command.
        std::ofstream(w / "calibrate")
            << "printf '\\033[?25l\\033[H\\033[2J\\033[41m \\033[m\\033[2;2H\\033[41m "
               "\\033[m'\n"
            << "while [ ! -e " << at << "go ]; do sleep 0.05; done\n"
            << "printf '\\033[m\\033[H\\033[2J\\033[?25h'\n";
        // In a multiplexer the pane keeps its last screen after the command.
        std::ofstream(w / "pane") << "script -qfc 'sh ./run' typescript; exec sleep 600\n";
    }

    // The shell command the terminal is to run, in the work folder.
    std::string inside_command(const std::filesystem::path& w) const {
        // The terminal's child: no window system beyond this point, and the
        // terminal kept open after the command so that its last screen stays.
        std::string command = "script -qfc 'sh ./run' typescript";
        if (options_.multiplexer == Multiplexer::tmux)
            command = "tmux -S " + shell_quoted((w / "tmux.socket").string()) +
                      " -f /dev/null new-session 'sh ./pane'";
        else if (options_.multiplexer == Multiplexer::screen)
            command =
                "mkdir -m 700 screens && SCREENDIR=" + shell_quoted((w / "screens").string()) +
                " screen -S flint -c /dev/null sh ./pane";
        return "cd " + shell_quoted(w.string()) + " && tty >terminal.tty && " +
               (options_.find_cells ? "sh ./calibrate && " : "") + command +
               "; echo >ended; exec sleep 600";
    }

    // The emulator's command line: its own options for the size asked for
    // and a plain look, then `inside` under a shell without a window system.
    std::vector<std::string> emulator_argv(const std::string& inside) const {
        const bool default_size = options_.width == 0 && options_.height == 0;
        const std::string cells =
            std::to_string(options_.width) + "x" + std::to_string(options_.height) + "+0+0";
        std::vector<std::string> argv = {name_of(options_.emulator)};
        switch (options_.emulator) {
            case Emulator::xterm:
                if (!options_.xterm_id.empty()) argv.insert(argv.end(), {"-ti", options_.xterm_id});
                argv.insert(argv.end(), {"-b", std::to_string(XTERM_BORDER), "-bw", "0"});
                if (!default_size) argv.insert(argv.end(), {"-geometry", cells});
                break;
            case Emulator::kitty:
                argv.insert(argv.end(),
                            {"--config", "NONE", "-o", "remember_window_size=no", "-o",
                             "window_padding_width=0", "-o", "placement_strategy=top-left", "-o",
                             "cursor_blink_interval=0", "-o", "enable_audio_bell=no"});
                if (!default_size)
                    argv.insert(argv.end(),
                                {"-o", "font_size=10", "-o",
                                 "initial_window_width=" + std::to_string(options_.width), "-o",
                                 "initial_window_height=" + std::to_string(options_.height)});
                break;
            case Emulator::mlterm:
                // No scroll bar beside the cells.
                argv.push_back("--sbmod=none");
                if (!default_size) argv.insert(argv.end(), {"-g", cells});
                break;
            case Emulator::urxvt:
                argv.push_back("+sb");
                if (!default_size) argv.insert(argv.end(), {"-geometry", cells});
                break;
            case Emulator::st:
                if (!default_size) argv.insert(argv.end(), {"-g", cells});
                break;
            case Emulator::xfce4_terminal:
                // Its own process, never a server on a session bus (there
                // is none), and nothing around the cells but the padding.
                argv.insert(argv.end(), {"--disable-server", "--hide-menubar", "--hide-toolbar",
                                         "--hide-scrollbar"});
                if (!default_size) argv.push_back("--geometry=" + cells);
                break;
        }
        argv.insert(argv.end(), options_.terminal_args.begin(), options_.terminal_args.end());
        if (options_.emulator == Emulator::xfce4_terminal)
            argv.push_back("-x");
        else if (options_.emulator != Emulator::kitty)
            argv.push_back("-e");
        for (const std::string& a :
             {std::string("env"), std::string("-u"), std::string("DISPLAY"), std::string("-u"),
              std::string("WAYLAND_DISPLAY"), std::string("sh"), std::string("-c"), inside})
            argv.push_back(a);
        return argv;
    }

    // The emulator's environment: a home of its own in the work folder.
    std::vector<std::string> environment(const std::filesystem::path& w) const {
        std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "LC_ALL=C.UTF-8",
                                        "DISPLAY=" + x_.display(), "HOME=" + w.string(),
                                        "XDG_RUNTIME_DIR=" + w.string(),
                                        "XDG_CONFIG_HOME=" + (w / "config").string(),
                                        "XDG_CACHE_HOME=" + (w / "cache").string(),
                                        // GTK's accessibility bridge wants a session bus.
                                        "NO_AT_BRIDGE=1"};
        // kitty draws with OpenGL, which Xvfb offers through Mesa's software
        // renderer only.
        if (options_.emulator == Emulator::kitty) env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
        return env;
    }

    // Starts the emulator, its output to terminal.log; why_ says so if it
    // cannot start.
    void spawn(std::vector<std::string> argv, std::vector<std::string> env,
               const std::filesystem::path& w) {
        std::vector<char*> a, e;
        for (std::string& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        for (std::string& s : env) e.push_back(s.data());
        e.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        const std::string log = (w / "terminal.log").string();
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        if (::posix_spawnp(&pid_, a[0], &files, nullptr, a.data(), e.data()) != 0) {
            pid_ = -1;
            why_ = std::string("cannot start ") + name_of(options_.emulator);
        }
        posix_spawn_file_actions_destroy(&files);
    }

    // "" when the shot shows the two red cells, taking their place and
    // size; else what it shows instead.
    std::string locate_cells(const Image& shot) {
        auto red = [](Rgb p) { return p.r >= 0x99 && p.g < 0x50 && p.b < 0x50; };
        int x0 = shot.width, y0 = shot.height, x1 = -1, y1 = -1;
        for (int y = 0; y < shot.height; ++y)
            for (int xx = 0; xx < shot.width; ++xx)
                if (red(shot.at(xx, y))) {
                    x0 = std::min(x0, xx);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, xx);
                    y1 = std::max(y1, y);
                }
        if (x1 < 0) return "no red pixel";
        const int w = x1 + 1 - x0, h = y1 + 1 - y0;
        if (w % 2 != 0 || h % 2 != 0 || w < 4 || h < 4)
            return "red over " + std::to_string(w) + "x" + std::to_string(h) + " pixels";
        const int cw = w / 2, ch = h / 2;
        // Both cells whole, the two beside them not red at all.
        for (int y = 0; y < h; ++y)
            for (int xx = 0; xx < w; ++xx) {
                const bool in_cell = (xx < cw) == (y < ch);
                if (red(shot.at(x0 + xx, y0 + y)) != in_cell)
                    return "red cells not yet whole at " + std::to_string(x0 + xx) + "," +
                           std::to_string(y0 + y);
            }
        origin_x_ = x0;
        origin_y_ = y0;
        cell_w_ = cw;
        cell_h_ = ch;
        return "";
    }

    static constexpr int XTERM_BORDER = 2;

    RealTerminalOptions options_;
    support::TempDir work_;
    Xvfb x_;
    pid_t pid_ = -1;
    std::string window_;
    std::string why_;
    int origin_x_ = 0, origin_y_ = 0, cell_w_ = 0, cell_h_ = 0;
};

// An image as a PPM file, to look at after a failure.
inline bool save_ppm(const Image& img, const std::filesystem::path& path) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << "P6\n" << img.width << ' ' << img.height << "\n255\n";
    for (const Rgb& p : img.pixels)
        f.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
    return static_cast<bool>(f);
}

// What a failing test saw, kept in the work directory under the test's
// name: the last screenshot, and every byte the program wrote. The words
// that say where, for the failure's message.
inline std::string keep_for_the_failure(const Image& shot, const std::string& written) {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& ch : test)
        if (ch == '/') ch = '_';
    const std::filesystem::path saved = std::filesystem::path(E2E_WORK_DIR) / (test + ".ppm");
    std::filesystem::create_directories(saved.parent_path());
    save_ppm(shot, saved);
    std::filesystem::path bytes = saved;
    bytes.replace_extension(".typescript");
    std::ofstream(bytes, std::ios::binary) << written;
    return "; the cell area (" + std::to_string(shot.width) + "x" + std::to_string(shot.height) +
           ") is saved in " + saved.string() + ", the bytes written in " + bytes.string();
}

// Shoots the cell area, as `area()` gives it at each shot, until `matches`
// says "" of a shot or `bound` passes; on running out the last shot and the
// bytes written are kept for the failure, whose message gives the reason
// and the terminal's log.
inline ::testing::AssertionResult wait_for_shot(
    const RealTerminal& t, const std::function<TerminalArea()>& area, const char* awaited,
    const std::function<std::string(const Image&)>& matches, std::chrono::milliseconds bound) {
    std::optional<Image> last;
    std::string why = "no screenshot";
    const bool seen = RealTerminal::wait_until(
        [&] {
            last = t.screenshot(area());
            if (!last) return false;
            why = matches(*last);
            return why.empty();
        },
        bound);
    if (seen) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "waited for " << awaited << ": " << why;
    if (last) failure << keep_for_the_failure(*last, t.output());
    return failure << "\n" << t.log();
}

}  // namespace e2e
