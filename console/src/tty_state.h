#pragma once
// The POSIX terminal's process-wide state, which its signal handlers share
// (flags, descriptors, the saved modes, the wake pipe, the quit timer), the
// handlers themselves, and the messages kept for after the restore. Only
// async-signal-safe calls touch it from a handler. Internal to the terminal:
// nothing outside console/src/ includes this.
#include <signal.h>
#include <sys/types.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "console/terminal.h"

namespace console::tty {

inline constexpr int IN_FD = STDIN_FILENO;
inline constexpr int OUT_FD = STDOUT_FILENO;
inline constexpr int ERR_FD = STDERR_FILENO;

// A quit signal ends the program within this time wherever it is blocked:
// the ordinary way out (the blocking call throws, the destructors run) takes
// a few milliseconds; one held up in a library that waits on something that
// stopped answering (Xlib on a stopped X server) is cut short by a timer,
// whose handler gives the terminal back and ends the process.
inline constexpr long QUIT_BOUND_MS = 400;
// Once a quit signal has come, the last bytes (the restore, the kept
// messages) wait this long at most for a terminal that takes nothing.
inline constexpr auto LAST_BYTES_GRACE = std::chrono::milliseconds(100);
// The most input taken from the terminal at once.
inline constexpr std::size_t READ_CHUNK = 4096;

inline constexpr int QUIT_SIGNALS[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
inline constexpr int CRASH_SIGNALS[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// The terminal's process-wide state, one object for the terminal and its
// signal handlers alike. A handler reaches it as the one global `state` and
// touches only the sig_atomic_t flags and the descriptors (and, to give the
// terminal back, the saved modes, the door flag and the quit timer, all set
// before the handlers are installed); the rest is the terminal's alone.
// Constant-initialised, so it is in place before any constructor runs and
// still there when the exit handler does.
struct State {
    // Set by the handlers, taken by the terminal's next call.
    volatile std::sig_atomic_t quit_signal = 0;
    volatile std::sig_atomic_t resized = 0;
    volatile std::sig_atomic_t stop = 0;       // SIGTSTP: give the terminal back and stop
    volatile std::sig_atomic_t continued = 0;  // SIGCONT: take it again and redraw
    // Set by the terminal, read by the handlers. Raw mode is in force: what
    // a handler gives back.
    volatile std::sig_atomic_t raw = 0;
    volatile std::sig_atomic_t have_timer = 0;
    // The mouse reports a host turned on, which every giving back turns off.
    volatile std::sig_atomic_t mouse = 0;
    // The kitty keyboard flags a host pushed, which every giving back pops.
    volatile std::sig_atomic_t keys_pushed = 0;
    // The self-pipe that wakes the blocking calls.
    int wake_fd = -1;
    int wake_read = -1;
    int in = IN_FD;    // where keys come from: standard input, or a door's socket
    int out = OUT_FD;  // where the screen goes (see open_output)
    bool out_is_socket = false;
    bool door = false;  // a BBS caller: the restore keeps to the BBS subset
    struct termios saved_modes {};
    struct termios raw_modes {};
    bool have_modes = false;
    timer_t quit_timer{};
    // The bounds of the output to the user (Link::stall, set_output_deadline),
    // and whether one of them was reached: the user has gone, and nothing
    // more is sent.
    std::optional<Clock::duration> stall;
    std::optional<Clock::time_point> output_deadline;
    bool output_gone = false;
    // A TtyTerminal exists (one at a time).
    bool active = false;
};

extern constinit State state;

// The reset a crash or an overdue quit leaves behind, for this terminal.
std::string_view emergency_reset();
// A quit, stop or continue signal waits to be acted on.
bool signal_pending();
// Wakes a blocking call through the wake pipe; empties it.
void wake();
void drain_wake_pipe();
// One write to fd, without SIGPIPE on the door's socket.
ssize_t put(int fd, const char* bytes, std::size_t n);
// Gives the terminal back with async-signal-safe calls and without waiting.
void give_back_now();
// The exit status for a quit signal.
int status_for(int signo);

extern "C" void on_quit(int signo);
extern "C" void on_quit_overdue(int);
extern "C" void on_stop(int);
extern "C" void on_continue(int);
extern "C" void on_resize(int);
extern "C" void on_crash(int signo);
extern "C" void on_exit_while_raw();

// Writes everything to fd (see tty_state.cpp for when it gives up).
bool write_all(int fd, std::string_view bytes, bool last = false);
// Text for standard error kept while a terminal owns the screen.
std::vector<std::string>& kept_reports();
void write_reports();

bool make_sure_of_standard_descriptors();
void open_output(int telnet_socket);

struct Size {
    int cols = COLUMNS;
    int rows = ROWS;
};

Size terminal_size();
// The same, 0 x 0 when standard output is no terminal or does not say.
Size terminal_size_if_known();
// The terminal's size in pixels, 0 x 0 when it does not say.
Size terminal_pixels();

}  // namespace console::tty
