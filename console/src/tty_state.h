#pragma once
// The POSIX terminal's process-wide state, which its signal handlers share:
// flags, descriptors, the saved modes, the wake pipe, the quit timer, and the
// messages kept for after the restore. Only async-signal-safe calls touch it
// from a handler. Internal to the terminal: nothing outside console/src/
// includes this.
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

// What the signal handlers may touch: plain flags, the self-pipe that wakes
// the blocking calls, the descriptor the screen is written to, the saved
// terminal modes and the quit timer.
extern volatile std::sig_atomic_t g_quit_signal;
extern volatile std::sig_atomic_t g_resized;
extern volatile std::sig_atomic_t g_stop;       // SIGTSTP: give the terminal back and stop
extern volatile std::sig_atomic_t g_continued;  // SIGCONT: take it again and redraw
extern volatile std::sig_atomic_t g_raw;
extern volatile std::sig_atomic_t g_have_timer;
extern int g_wake_fd;
extern int g_wake_read;
extern int g_in;   // where keys come from: standard input, or a door's socket
extern int g_out;  // where the screen goes (see open_output)
extern bool g_out_is_socket;
extern bool g_door;  // a BBS caller: the restore keeps to the BBS subset
// The bounds of the output to the user (Link::stall, set_output_deadline),
// and whether one of them was reached: the user has gone, and nothing more
// is sent.
extern std::optional<Clock::duration> g_stall;
extern std::optional<Clock::time_point> g_output_deadline;
extern bool g_output_gone;
extern struct termios g_saved_modes;
extern struct termios g_raw_modes;
extern bool g_have_modes;
extern timer_t g_quit_timer;

// The mouse reports a host turned on, which every giving back turns off.
extern volatile std::sig_atomic_t g_mouse;
// The kitty keyboard flags a host pushed, which every giving back pops.
extern volatile std::sig_atomic_t g_keys_pushed;
// A TtyTerminal exists (one at a time).
extern bool g_active;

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
