#pragma once
// A program running in a pseudo-terminal, its output read back through an
// independent terminal emulator. For end-to-end tests of the real binaries:
//
//   e2e::PtyOptions o;
//   o.program = FLINTAPP_BIN;
//   e2e::PtySession app(o);
//   ASSERT_TRUE(app.wait_for_text("FLiNT", 10s));
//   app.send(e2e::keys::DOWN);
//   ASSERT_TRUE(app.wait_until([&] { return app.screen().cell(30, 16).fg == 11; }, 2s));
//   EXPECT_EQ(app.wait_exit(5s), 0);
#include <sys/types.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vterm_screen.h"

struct termios;

namespace e2e {

// What terminals send for keys (xterm, normal cursor mode).
namespace keys {
inline constexpr std::string_view UP = "\x1b[A";
inline constexpr std::string_view DOWN = "\x1b[B";
inline constexpr std::string_view RIGHT = "\x1b[C";
inline constexpr std::string_view LEFT = "\x1b[D";
inline constexpr std::string_view ENTER = "\r";
inline constexpr std::string_view ESC = "\x1b";
inline constexpr std::string_view BACKSPACE = "\x7f";
}  // namespace keys

// What a VT220-like terminal answers a request for its primary device
// attributes: a level 2 terminal with ANSI colour, no sixel.
inline constexpr std::string_view VT_DEVICE_ATTRIBUTES = "\x1b[?62;22c";

struct PtyOptions {
    std::string program;            // path of the binary
    std::vector<std::string> args;  // after argv[0]
    // "NAME=value" entries over a small fixed environment (TERM=xterm,
    // LC_ALL=C.UTF-8, PATH); an entry replaces the variable of the same name.
    std::vector<std::string> env;
    std::string cwd;  // empty: the test's own directory
    int cols = 80;
    int rows = 25;
    // One cell's size in pixels as the terminal reports it beside its size
    // in cells (TIOCGWINSZ); 0: the terminal does not say.
    int cell_width = 0;
    int cell_height = 0;
    // The terminal's settings at start; null: those of a fresh pseudo-terminal.
    const ::termios* modes = nullptr;
    // The terminal answers every request for its primary device attributes
    // (DA1: CSI c or CSI 0 c) with `device_attributes`, as every terminal of
    // the VT100 line does, even one split across the program's writes.
    // `answers`, the replies to whatever the program asked before its first
    // request, go out just ahead of the first answer.
    std::string answers;
    std::string device_attributes{VT_DEVICE_ATTRIBUTES};
    // A terminal that answers nothing at all, DA1 included: the program's
    // questions wait out their bound.
    bool silent = false;
    // Each answer is held back this long after its request was read, as over
    // a slow link; the program's output is read meanwhile.
    std::chrono::milliseconds answer_delay{0};
};

// A terminal's settings (flags and control characters) as text: equal
// settings give equal text, and a difference shows in a failure message.
std::string describe_modes(const ::termios& t);

// A terminal state a program would not pick by itself: a fresh
// pseudo-terminal's with flow control off, control characters echoed
// plainly and Backspace as the erase character. A program that restores the
// terminal's modes leaves exactly this again.
::termios unusual_modes();

// Counts the requests for the primary device attributes in a program's
// output, read in pieces: CSI c and CSI 0 c, a request split between two
// pieces included; not CSI > c (the secondary attributes) nor any other
// sequence ending in c.
class RequestScanner {
  public:
    // The number of requests that end in `bytes`.
    int feed(std::string_view bytes);

  private:
    enum class State { text, escape, csi };
    State state_ = State::text;
    // The CSI so far has no parameter but 0 and no intermediate byte.
    bool only_zeros_ = true;
};

class PtySession {
  public:
    using Duration = std::chrono::milliseconds;

    // Starts the program; throws std::runtime_error when it cannot.
    explicit PtySession(PtyOptions options);
    // Kills the program if it still runs.
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Types bytes at the terminal, reading the program's output meanwhile;
    // throws std::runtime_error, with the screen, when the program takes
    // none of them for SEND_BOUND.
    void send(std::string_view bytes);
    static constexpr Duration SEND_BOUND{30000};
    // Types what the terminal takes now, without waiting for a program that
    // stopped reading; the number of bytes taken.
    std::size_t offer(std::string_view bytes);

    // Reads the program's output until `done()` holds or the timeout passes;
    // true when it holds. Output read is shown on screen() as it comes.
    bool wait_until(const std::function<bool()>& done, Duration timeout);
    bool wait_for_text(std::string_view utf8, Duration timeout);
    bool wait_for_text_at(int x, int y, std::string_view utf8, Duration timeout);
    // Reads whatever output comes within `period`.
    void settle(Duration period);

    const VtermScreen& screen() const { return screen_; }
    // Every byte the program wrote, and a way to count from a point on.
    const std::string& output() const { return output_; }
    void clear_output() { output_.clear(); }

    // Changes the terminal's size; the program gets SIGWINCH.
    void resize(int cols, int rows);
    // Sends a signal to the program.
    void signal(int signo);
    // Closes the terminal's master side: the program sees its input end and
    // gets SIGHUP.
    void hangup();

    // Waits for the program to end, reading its output meanwhile; the exit
    // status, 128 + signal number when a signal ended it, or nothing when it
    // still runs at the timeout.
    std::optional<int> wait_exit(Duration timeout);
    bool running();
    // The program's peak resident memory in KiB, once it has ended.
    std::optional<long> max_rss_kib() const {
        return status_ ? std::optional(max_rss_kib_) : std::nullopt;
    }

    // The terminal's line discipline as the program left it: canonical mode
    // with echo, as a shell expects (false once the terminal is closed).
    bool terminal_is_sane() const;
    // describe_modes() of the terminal as it stands (empty once it is closed).
    std::string modes() const;

    pid_t pid() const { return pid_; }

  private:
    // Reads what is there, waiting at most `wait`; false at end of output.
    // Answers that fall due meanwhile are typed.
    bool pump(Duration wait);
    // Takes the program's output in: the screen, and the answers its
    // requests call for.
    void take(std::string_view got);
    // Types the answers whose time has come; the time the next is due.
    std::optional<std::chrono::steady_clock::time_point> type_due_answers();

    int master_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    long max_rss_kib_ = 0;
    bool output_ended_ = false;
    VtermScreen screen_;
    std::string output_;
    // The terminal's answers: what it says, and those on their way.
    struct Answer {
        std::chrono::steady_clock::time_point due;
        std::string bytes;
    };
    std::string answers_;
    std::string device_attributes_;
    bool silent_ = false;
    Duration answer_delay_{0};
    std::deque<Answer> pending_;
    RequestScanner requests_;
    int cell_width_ = 0;
    int cell_height_ = 0;
};

}  // namespace e2e
