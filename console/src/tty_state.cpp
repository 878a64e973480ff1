// The POSIX terminal's process-wide state and its signal handlers, and the
// calls that reach it from outside a terminal (console/process.h).
#include "tty_state.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "console/escapes.h"
#include "console/process.h"

namespace console {

namespace tty {

constinit State state;

// Leaves a terminal that a crash or an overdue quit interrupted usable: ends
// a picture's string and a synchronized update that may be open, resets
// colours and shows the cursor.
constexpr auto EMERGENCY_RESET = esc::join(esc::ST, esc::ESU, esc::SGR0, esc::CNORM, "\r\n");
// The same for a BBS caller, whose terminal knows no synchronized output.
constexpr auto DOOR_EMERGENCY_RESET = esc::join(esc::SGR0, esc::CNORM, "\r\n");

std::string_view emergency_reset() {
    return state.door ? std::string_view(DOOR_EMERGENCY_RESET) : std::string_view(EMERGENCY_RESET);
}

bool signal_pending() {
    return state.quit_signal || state.stop || state.continued;
}

void wake() {
    const int saved = errno;
    const char b = 0;
    [[maybe_unused]] ssize_t n = ::write(state.wake_fd, &b, 1);
    errno = saved;
}

void drain_wake_pipe() {
    char drain[64];
    while (::read(state.wake_read, drain, sizeof drain) > 0) {
    }
}

ssize_t put(int fd, const char* bytes, std::size_t n) {
    if (fd == state.out && state.out_is_socket)
        return ::send(fd, bytes, n, MSG_DONTWAIT | MSG_NOSIGNAL);
    return ::write(fd, bytes, n);
}

// Gives the terminal back with async-signal-safe calls and without waiting:
// the modes, and the reset if the terminal has room for it now.
void give_back_now() {
    if (!state.raw) return;
    ::tcsetattr(state.in, TCSANOW, &state.saved_modes);
    struct pollfd p {
        state.out, POLLOUT, 0
    };
    if (::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT)) {
        const std::string_view reset = emergency_reset();
        [[maybe_unused]] ssize_t n = put(state.out, reset.data(), reset.size());
        if (state.mouse) n = put(state.out, esc::MOUSE_OFF, sizeof esc::MOUSE_OFF - 1);
        if (state.keys_pushed)
            n = put(state.out, esc::KITTY_KEYS_POP, sizeof esc::KITTY_KEYS_POP - 1);
    }
    state.raw = 0;
}

// A hangup means the terminal is gone, as with closed input; the other
// signals end with the status a shell shows for them.
int status_for(int signo) {
    return signo == SIGHUP ? 1 : 128 + signo;
}

extern "C" void on_quit(int signo) {
    if (!state.quit_signal) {
        state.quit_signal = signo;
        if (state.have_timer) {
            struct itimerspec t {};
            t.it_value.tv_nsec = QUIT_BOUND_MS * 1'000'000;
            ::timer_settime(state.quit_timer, 0, &t, nullptr);
        }
    }
    wake();
}

// The quit timer ran out: the program is held up where no flag is looked at.
extern "C" void on_quit_overdue(int) {
    if (!state.quit_signal) return;  // not our timer
    give_back_now();
    ::_exit(status_for(state.quit_signal));
}

extern "C" void on_stop(int) {
    state.stop = 1;
    wake();
}

extern "C" void on_continue(int) {
    state.continued = 1;
    wake();
}

extern "C" void on_resize(int) {
    state.resized = 1;
    wake();
}

extern "C" void on_crash(int signo) {
    give_back_now();
    // The handler was installed to run once: the signal now takes its
    // default course.
    ::raise(signo);
}

namespace {

std::optional<Clock::time_point> earliest(std::optional<Clock::time_point> a,
                                          std::optional<Clock::time_point> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

// When the user counts as gone while output to them waits for room: no byte
// taken for the stall bound since `took_last`, or the output deadline passed.
std::optional<Clock::time_point> user_gone_at(Clock::time_point took_last) {
    std::optional<Clock::time_point> stalled;
    if (state.stall) stalled = took_last + *state.stall;
    return earliest(stalled, state.output_deadline);
}

enum class Wait {
    again,     // room, a wake-up or nothing yet: write again
    closed,    // the descriptor is gone: drop the rest
    given_up,  // `until` passed; when `gone` did, the user is marked gone
};

// Waits for room on fd or for the wake pipe, until `until` at most.
Wait wait_for_room(int fd, std::optional<Clock::time_point> until,
                   std::optional<Clock::time_point> gone) {
    int timeout = -1;
    if (until) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
        if (left <= 0) {
            if (gone && Clock::now() >= *gone) state.output_gone = true;
            return Wait::given_up;
        }
        timeout = static_cast<int>(std::min<long long>(left, 1'000'000'000));
    }
    struct pollfd p[2] = {{fd, POLLOUT, 0}, {state.wake_read, POLLIN, 0}};
    const int ready = ::poll(p, state.wake_read >= 0 ? 2 : 1, timeout);
    if (ready > 0 && state.wake_read >= 0 && p[1].revents) drain_wake_pipe();
    if (ready > 0 && (p[0].revents & (POLLERR | POLLHUP | POLLNVAL))) return Wait::closed;
    // Past the bound without room, the user has gone even if the kernel
    // would take a few more bytes: a socket reports room only once a third
    // of its buffer is free, but takes bytes into any corner of it (and its
    // buffer grows), so a caller who reads nothing would let a trickle
    // through now and then, and with it the screens that follow.
    const bool room = ready > 0 && (p[0].revents & POLLOUT);
    if (!room && gone && Clock::now() >= *gone) {
        state.output_gone = true;
        return Wait::given_up;
    }
    return Wait::again;
}

}  // namespace

// Writes everything to fd. When the descriptor has no room, it waits for room
// or the wake pipe. Ordinary output gives up (false) as soon as a quit, stop
// or continue signal is pending: the caller then takes the signal, which
// ends the program or redraws the whole screen. The last output of all
// (`last`) waits as long as it takes, but once a quit signal has come only
// LAST_BYTES_GRACE more. Errors drop the rest: a terminal that is gone shows
// up as closed input. Output to the user that waits for room past the
// output deadline, or takes no byte for the stall bound, gives up too (false)
// and marks the user gone (state.output_gone): nothing is sent to them after
// it.
bool write_all(int fd, std::string_view bytes, bool last) {
    const bool to_user = fd == state.out;
    if (to_user && state.output_gone) return false;
    std::optional<Clock::time_point> give_up;    // the last bytes' grace after a quit
    Clock::time_point took_last = Clock::now();  // the last time the user took a byte
    while (!bytes.empty()) {
        if (!last && signal_pending()) return false;
        const ssize_t n = put(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            took_last = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return true;
        const bool grace = last && state.quit_signal;
        if (grace && !give_up) give_up = Clock::now() + LAST_BYTES_GRACE;
        const std::optional<Clock::time_point> gone =
            to_user ? user_gone_at(took_last) : std::nullopt;
        switch (wait_for_room(fd, earliest(grace ? give_up : std::nullopt, gone), gone)) {
            case Wait::again:
                break;
            case Wait::closed:
                return true;
            case Wait::given_up:
                return !state.output_gone;
        }
    }
    return true;
}

// Text for standard error kept while a terminal owns the screen. Never
// freed: the exit handler may still need it after static objects are gone.
std::vector<std::string>& kept_reports() {
    static auto* kept = new std::vector<std::string>;
    return *kept;
}

void write_reports() {
    for (const std::string& text : kept_reports()) write_all(ERR_FD, text, true);
    kept_reports().clear();
}

// A library that ends the process with exit() (Xlib does when its display
// goes away) passes by every destructor: the terminal is given back here,
// and then the messages kept for after it.
extern "C" void on_exit_while_raw() {
    if (state.raw) {
        write_all(state.out, emergency_reset(), true);
        if (state.mouse) write_all(state.out, esc::MOUSE_OFF, true);
        if (state.keys_pushed) write_all(state.out, esc::KITTY_KEYS_POP, true);
        ::tcsetattr(state.in, TCSANOW, &state.saved_modes);
        state.raw = 0;
    }
    write_reports();
}

// Descriptors 0, 1 and 2 are opened on /dev/null where they are closed, so
// that the pipe made next (and whatever a library opens later) does not take
// their place: a program started with its standard input closed would read
// its own wake pipe as the keyboard, one with standard error closed would
// print its messages into whatever took descriptor 2. False when standard
// input was closed: that is the end of input.
bool make_sure_of_standard_descriptors() {
    bool input_open = true;
    for (int fd = IN_FD; fd <= ERR_FD; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == IN_FD) input_open = false;
        // The lowest free descriptor: fd itself, those below it being open.
        const int got = ::open("/dev/null", fd == IN_FD ? O_RDONLY : O_WRONLY);
        if (got >= 0 && got != fd) {
            ::dup2(got, fd);
            ::close(got);
        }
    }
    return input_open;
}

// The screen is written through a descriptor that never blocks, so that a
// terminal that stops reading (a stalled link) holds up no signal: a
// terminal or pipe on standard output is opened once more for it (setting
// O_NONBLOCK on standard output itself would change it for the shell and
// every other program sharing it); a socket is sent to without waiting. A
// file never holds a write up and is written as it is.
void open_output(int telnet_socket) {
    state.in = IN_FD;
    state.out = OUT_FD;
    state.out_is_socket = false;
    if (telnet_socket >= 0) {
        state.in = state.out = telnet_socket;
        state.out_is_socket = true;
        return;
    }
    struct stat st {};
    if (::fstat(OUT_FD, &st) != 0) return;
    if (S_ISSOCK(st.st_mode)) {
        state.out_is_socket = true;
        return;
    }
    if (!::isatty(OUT_FD) && !S_ISFIFO(st.st_mode)) return;
    const int fd = ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) state.out = fd;
}

Size terminal_size_if_known() {
    struct winsize ws {};
    if (!::isatty(OUT_FD) || ::ioctl(OUT_FD, TIOCGWINSZ, &ws) != 0) return {0, 0};
    return {ws.ws_col, ws.ws_row};
}

Size terminal_size() {
    const Size s = terminal_size_if_known();
    if (s.cols == 0 || s.rows == 0) return {};
    return s;
}

Size terminal_pixels() {
    struct winsize ws {};
    if (!::isatty(OUT_FD) || ::ioctl(OUT_FD, TIOCGWINSZ, &ws) != 0) return {0, 0};
    return {ws.ws_xpixel, ws.ws_ypixel};
}

}  // namespace tty

bool interrupted() {
    return tty::signal_pending();
}

void report(std::string_view text) {
    if (text.empty()) return;
    if (tty::state.active) {
        tty::kept_reports().emplace_back(text);
        return;
    }
    tty::write_all(tty::ERR_FD, text, true);
}

}  // namespace console
