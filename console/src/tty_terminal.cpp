#include "console/tty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "console/conio.h"
#include "console/key_decoder.h"
#include "console/renderer.h"

namespace console {

namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;

// What the signal handlers may touch: plain flags, the self-pipe that wakes
// the blocking calls, and the saved terminal modes.
volatile std::sig_atomic_t g_quit_signal = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_raw = 0;
int g_wake_fd = -1;
struct termios g_saved_modes {};

// Leaves a terminal that a crash interrupted usable: ends a synchronized
// update, resets colours and shows the cursor.
constexpr char kCrashReset[] = "\x1b[?2026l\x1b[0m\x1b[?25h\r\n";

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
constexpr int kCrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

void wake() {
    const int saved = errno;
    const char b = 0;
    [[maybe_unused]] ssize_t n = ::write(g_wake_fd, &b, 1);
    errno = saved;
}

extern "C" void on_quit(int signo) {
    g_quit_signal = signo;
    wake();
}

extern "C" void on_resize(int) {
    g_resized = 1;
    wake();
}

extern "C" void on_crash(int signo) {
    if (g_raw) {
        ::tcsetattr(kIn, TCSANOW, &g_saved_modes);
        [[maybe_unused]] ssize_t n = ::write(kOut, kCrashReset, sizeof kCrashReset - 1);
    }
    // The handler was installed to run once: the signal now takes its
    // default course.
    ::raise(signo);
}

// A library that ends the process with exit() (Xlib does when its display
// goes away) passes by every destructor: the terminal is given back here.
extern "C" void on_exit_while_raw() {
    if (g_raw) {
        ::tcsetattr(kIn, TCSANOW, &g_saved_modes);
        [[maybe_unused]] ssize_t n = ::write(kOut, kCrashReset, sizeof kCrashReset - 1);
        g_raw = 0;
    }
}

// A hangup means the terminal is gone, as with closed input; the other
// signals end with the status a shell shows for them.
int status_for(int signo) {
    return signo == SIGHUP ? 1 : 128 + signo;
}

struct Size {
    int cols = COLUMNS;
    int rows = ROWS;
};

Size terminal_size() {
    struct winsize ws {};
    if (!::isatty(kOut) || ::ioctl(kOut, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
        return {};
    return {ws.ws_col, ws.ws_row};
}

// Writes everything, in one call when the terminal takes it. Errors are
// dropped: a terminal that is gone shows up as closed input.
void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(kOut, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            struct pollfd p {
                kOut, POLLOUT, 0
            };
            ::poll(&p, 1, 100);
        } else {
            return;
        }
    }
}

bool active = false;  // one terminal at a time: the handlers' state is global

}  // namespace

struct TtyTerminal::Impl {
    explicit Impl(Style style) : renderer(style), decoder(style.cp437) {}

    std::string program;
    Renderer renderer;
    KeyDecoder decoder;
    Clock::time_point esc_deadline{};
    Screen last;
    bool have_last = false;
    bool too_small = false;
    int wake_read = -1;
    struct sigaction old_quit[std::size(kQuitSignals)]{};
    struct sigaction old_crash[std::size(kCrashSignals)]{};
    struct sigaction old_resize {};
    struct sigaction old_pipe {};

    void start();
    void stop();
    void check_signals();
    void redraw_all();
    std::string size_message(Size s) const;
    void wait_for_input(std::optional<Clock::time_point> until);
};

std::string TtyTerminal::Impl::size_message(Size s) const {
    // Short enough for one line on all but the narrowest terminals.
    const std::string need = std::to_string(COLUMNS) + "x" + std::to_string(ROWS);
    const std::string have = std::to_string(s.cols) + "x" + std::to_string(s.rows);
    const std::string text =
        program.empty() ? "An " + need + " terminal is needed; this one is " + have + "."
                        : program + " needs an " + need + " terminal; this one is " + have + ".";
    // Broken into lines by hand at word ends: autowrap is not relied on.
    std::string out = "\x1b[?2026h\x1b[0m\x1b[H\x1b[2J";
    std::string line;
    int row = 1;
    auto flush = [&] {
        if (row > 1) out += "\r\n";
        out += line;
        line.clear();
        ++row;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        const std::size_t width = static_cast<std::size_t>(std::max(s.cols, 1));
        if (!line.empty() && line.size() + 1 + word.size() > width) flush();
        if (!line.empty()) line += ' ';
        line += word.substr(0, width);
    }
    flush();
    out += "\x1b[?25h\x1b[?2026l";
    return out;
}

void TtyTerminal::Impl::redraw_all() {
    const Size s = terminal_size();
    too_small = s.cols < COLUMNS || s.rows < ROWS;
    renderer.reset();
    renderer.set_terminal_size(s.cols, s.rows);
    if (too_small) {
        write_all(size_message(s));
        return;
    }
    // The whole terminal is cleared: whatever lay beyond the 80x25 cells
    // (or was left over from the message) goes.
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    if (have_last) renderer.render(last, out);
    write_all(out);
}

void TtyTerminal::Impl::start() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("console: no pipe");
    wake_read = fds[0];
    g_wake_fd = fds[1];
    g_quit_signal = 0;
    g_resized = 0;

    if (::tcgetattr(kIn, &g_saved_modes) == 0) {
        struct termios raw = g_saved_modes;
        ::cfmakeraw(&raw);  // no echo, no line editing, no signals from keys
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (::tcsetattr(kIn, TCSANOW, &raw) == 0) g_raw = 1;
    }
    static const bool restores_at_exit = std::atexit(on_exit_while_raw) == 0;
    (void)restores_at_exit;

    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = on_quit;
    for (std::size_t i = 0; i < std::size(kQuitSignals); ++i)
        ::sigaction(kQuitSignals[i], &sa, &old_quit[i]);
    sa.sa_handler = on_resize;
    ::sigaction(SIGWINCH, &sa, &old_resize);
    // A door's reader may go away before its input ends: the writes fail
    // and the end of input ends the program.
    sa.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &sa, &old_pipe);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sa.sa_handler = on_crash;
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
        ::sigaction(kCrashSignals[i], &sa, &old_crash[i]);

    redraw_all();
}

void TtyTerminal::Impl::stop() {
    std::string tail = too_small ? "\r\n" : "";
    tail += "\x1b[0m\x1b[?25h";
    write_all(tail);
    if (g_raw) ::tcsetattr(kIn, TCSANOW, &g_saved_modes);
    g_raw = 0;
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
        ::sigaction(kCrashSignals[i], &old_crash[i], nullptr);
    ::sigaction(SIGPIPE, &old_pipe, nullptr);
    ::sigaction(SIGWINCH, &old_resize, nullptr);
    for (std::size_t i = 0; i < std::size(kQuitSignals); ++i)
        ::sigaction(kQuitSignals[i], &old_quit[i], nullptr);
    ::close(wake_read);
    ::close(g_wake_fd);
    g_wake_fd = -1;
}

void TtyTerminal::Impl::check_signals() {
    if (g_quit_signal) throw Terminated(status_for(g_quit_signal));
    if (g_resized) {
        g_resized = 0;
        redraw_all();
    }
}

// Waits until input, a signal or `until`, and decodes what arrived.
void TtyTerminal::Impl::wait_for_input(std::optional<Clock::time_point> until) {
    if (decoder.pending()) until = until ? std::min(*until, esc_deadline) : esc_deadline;
    struct timespec ts {};
    struct timespec* timeout = nullptr;
    if (until) {
        auto left = std::max(*until - Clock::now(), Clock::duration::zero());
        // poll may wake as much as a thousandth of its timeout late (the
        // kernel's slack for poll and select), 2 ms on a 2 s pause: a long
        // wait stops short by twice that, and the caller waits out the small
        // rest with a short timeout, whose slack is small too.
        if (left > std::chrono::milliseconds(1)) left -= left / 500;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        ts.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        timeout = &ts;
    }
    struct pollfd fds[2] = {{kIn, POLLIN, 0}, {wake_read, POLLIN, 0}};
    const int ready = ::ppoll(fds, 2, timeout, nullptr);
    if (ready < 0 && errno != EINTR) throw Terminated(1);

    if (ready > 0 && fds[1].revents) {
        char drain[64];
        while (::read(wake_read, drain, sizeof drain) > 0) {
        }
    }
    if (ready > 0 && fds[0].revents) {
        if (fds[0].revents & POLLNVAL) throw Terminated(1);
        char buf[4096];
        const ssize_t n = ::read(kIn, buf, sizeof buf);
        if (n == 0) throw Terminated(1);  // end of input
        if (n < 0 && errno != EINTR && errno != EAGAIN) throw Terminated(1);
        if (n > 0) {
            decoder.feed(std::string_view(buf, static_cast<std::size_t>(n)));
            esc_deadline = Clock::now() + KeyDecoder::ESC_WAIT;
        }
    }
    if (decoder.pending() && Clock::now() >= esc_deadline) decoder.timeout();
}

TtyTerminal::TtyTerminal(std::string program, Style style) : impl_(std::make_unique<Impl>(style)) {
    if (active) throw std::logic_error("console: only one TtyTerminal at a time");
    impl_->program = std::move(program);
    impl_->start();
    active = true;
}

TtyTerminal::~TtyTerminal() {
    // The last drawing (a farewell screen) needs no blocking call to be seen.
    try {
        if (&console::terminal() == this) present(console::screen());
    } catch (...) {
    }
    impl_->stop();
    active = false;
}

void TtyTerminal::present(const Screen& screen) {
    Impl& d = *impl_;
    d.last = screen;
    d.have_last = true;
    if (g_resized) {
        g_resized = 0;
        d.redraw_all();
        return;
    }
    if (d.too_small) return;
    std::string out;
    d.renderer.render(screen, out);
    if (!out.empty()) write_all(out);
}

PcKey TtyTerminal::read_key() {
    Impl& d = *impl_;
    for (;;) {
        d.check_signals();
        if (d.decoder.has_key()) return d.decoder.pop();
        d.wait_for_input(std::nullopt);
    }
}

Clock::time_point TtyTerminal::now() {
    return Clock::now();
}

void TtyTerminal::sleep_until(Clock::time_point deadline) {
    Impl& d = *impl_;
    for (;;) {
        d.check_signals();
        if (Clock::now() >= deadline) return;
        d.wait_for_input(deadline);
    }
}

}  // namespace console
