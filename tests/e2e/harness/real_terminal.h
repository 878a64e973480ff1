#pragma once
// A real terminal emulator, xterm (as a VT340, which draws sixel) or kitty,
// alone on a private Xvfb, running a command in its own pseudo-terminal with
// no window system in reach of the command. The command runs under `script`,
// which keeps every byte it writes, between two readings of the terminal's
// modes; its exit status and its terminal's size (pixels too) are left in
// files. The window's cell area is read back from screenshots, and keys and
// the mouse reach the terminal as a user's do, through the X server.
//
//   e2e::RealTerminal t({e2e::Emulator::xterm, 120, 40, WINSIZE_PROBE, {"prog"}});
//   ASSERT_TRUE(t.wait_for_file("size", 30s)) << t.why();
//   t.key("Return");
//   ASSERT_TRUE(t.wait_for_file("status", 30s));
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

enum class Emulator { xterm, kitty };

inline const char* name_of(Emulator e) {
    return e == Emulator::xterm ? "xterm" : "kitty";
}

struct RealTerminalOptions {
    Emulator emulator = Emulator::xterm;
    // xterm: its size in cells (its font's cells are 6 x 13 pixels); kitty:
    // its window in pixels, which its font divides into cells.
    int width = 80;
    int height = 25;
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
        namespace fs = std::filesystem;
        const fs::path w = work_.path();
        for (const auto& [name, bytes] : options_.files)
            std::ofstream(w / name, std::ios::binary) << bytes;
        // What runs inside the terminal's pseudo-terminal, under script: the
        // size, the modes before and after, and the status in between.
        std::ostringstream run;
        const std::string at = shell_quoted(w.string()) + "/";
        run << "cd " << shell_quoted(options_.directory.empty() ? w.string() : options_.directory)
            << " || exit 1\n"
            << shell_quoted(options_.winsize_probe) << " >" << at << "size.part && mv " << at
            << "size.part " << at << "size\n"
            << "stty -g >" << at << "before\n";
        for (const std::string& v : options_.env) run << "export " << shell_quoted(v) << "\n";
        for (const std::string& a : options_.command) run << shell_quoted(a) << ' ';
        run << "\necho $? >" << at << "status.part\nstty -g >" << at << "after\nmv " << at
            << "status.part " << at << "status\n";
        std::ofstream(w / "run") << run.str();
        // The terminal's child: no window system beyond this point, and the
        // terminal kept open after the command so that its last screen stays.
        const std::string inside = "cd " + shell_quoted(w.string()) +
                                   " && script -qfc 'sh ./run' typescript; "
                                   "echo >ended; exec sleep 600";
        std::vector<std::string> argv;
        if (options_.emulator == Emulator::xterm) {
            argv = {"xterm",
                    "-ti",
                    "vt340",
                    "-b",
                    std::to_string(XTERM_BORDER),
                    "-bw",
                    "0",
                    "-geometry",
                    std::to_string(options_.width) + "x" + std::to_string(options_.height) + "+0+0",
                    "-e"};
        } else {
            argv = {"kitty",
                    "--config",
                    "NONE",
                    "-o",
                    "font_size=10",
                    "-o",
                    "initial_window_width=" + std::to_string(options_.width),
                    "-o",
                    "initial_window_height=" + std::to_string(options_.height),
                    "-o",
                    "remember_window_size=no",
                    "-o",
                    "window_padding_width=0",
                    "-o",
                    "placement_strategy=top-left",
                    "-o",
                    "cursor_blink_interval=0",
                    "-o",
                    "enable_audio_bell=no"};
        }
        for (const std::string& a :
             {std::string("env"), std::string("-u"), std::string("DISPLAY"), std::string("-u"),
              std::string("WAYLAND_DISPLAY"), std::string("sh"), std::string("-c"), inside})
            argv.push_back(a);
        std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin",
                                        "LC_ALL=C.UTF-8",
                                        "DISPLAY=" + x_.display(),
                                        "HOME=" + w.string(),
                                        "XDG_RUNTIME_DIR=" + w.string(),
                                        "XDG_CONFIG_HOME=" + (w / "config").string(),
                                        "XDG_CACHE_HOME=" + (w / "cache").string()};
        // kitty draws with OpenGL, which Xvfb offers through Mesa's software
        // renderer only.
        if (options_.emulator == Emulator::kitty) env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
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

    // The terminal's size as the command saw it when it started.
    std::optional<TerminalArea> area() const {
        const auto s = file("size");
        if (!s) return std::nullopt;
        std::istringstream in(*s);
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

    // The cell area of the window as it stands: xterm's inner border and
    // kitty's (zero) padding left out, so that pixel (0, 0) is the top-left
    // pixel of the first cell.
    std::optional<Image> screenshot(const TerminalArea& a) const {
        const auto dump = run("DISPLAY=" + display() + " xwd -nobdrs -silent -id " + window_);
        if (!dump) return std::nullopt;
        const auto whole = parse_xwd(*dump);
        if (!whole) return std::nullopt;
        const int left = options_.emulator == Emulator::xterm ? XTERM_BORDER : 0;
        const int top = left;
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

    // The terminal's own messages, for a failure's report.
    std::string log() const { return file("terminal.log").value_or(""); }

  private:
    static constexpr int XTERM_BORDER = 2;

    RealTerminalOptions options_;
    support::TempDir work_;
    Xvfb x_;
    pid_t pid_ = -1;
    std::string window_;
    std::string why_;
};

// An image as a PPM file, to look at after a failure.
inline bool save_ppm(const Image& img, const std::filesystem::path& path) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << "P6\n" << img.width << ' ' << img.height << "\n255\n";
    for (const Rgb& p : img.pixels)
        f.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
    return static_cast<bool>(f);
}

}  // namespace e2e
