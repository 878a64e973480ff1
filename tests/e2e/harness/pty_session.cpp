/*
 * Runs a program on a pseudo-terminal and plays the terminal's part in both directions. Bytes read
 * from the master side go to a raw log and to the screen emulator, and through a scanner whose
 * matches queue timed answers, which are written back to the program as its input. No thread does
 * this in the background: output is taken in and answers go out only while a caller is inside a
 * sending, waiting or settling call. The master descriptor, the end-of-output flag and the stored
 * exit status decide what each call may still do.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env = {"TERM=xterm", "LC_ALL=C.UTF-8",
                                    "PATH=/usr/local/bin:/usr/bin:/bin"};
    // A sanitizer build's settings reach the program too.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    for (const std::string& e : extra) {
        // The '=' stays in the name so that only the whole name matches: "TERM=vt100" gives
        // "TERM=", which removes "TERM=xterm" but would leave "TERMINFO=..." alone.
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(env, [&](const std::string& have) { return have.starts_with(name); });
        env.push_back(e);
    }
    return env;
}

// The pointers borrow the strings' own storage, so the vector passed in must outlive them and stay
// unchanged until execve. The null at the end is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// A poll's timeout for the time left until `until`, rounded up: a poll that
// ends just short of a moment would only be followed by another.
int poll_timeout(Clock::time_point until) {
    // With 0.3 ms left this gives 1. A moment already past gives 0, since poll takes a negative
    // timeout as waiting without limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Follows the shell's convention, so a program ended by SIGKILL (9) gives 137.
int status_of(int wstatus) {
    if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
    return -1;
}

}  // namespace

int RequestScanner::feed(std::string_view bytes) {
    int requests = 0;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // ESC starts a new sequence from whatever state the scanner is in, so an unfinished "ESC [
        // 0" followed by "ESC [ c" still counts once.
        if (c == 0x1b) {
            state_ = State::escape;
            continue;
        }
        switch (state_) {
            case State::text:
                break;
            case State::escape:
                state_ = c == '[' ? State::csi : State::text;
                only_zeros_ = true;
                break;
            case State::csi:
                // The private markers '<', '=', '>' and '?' lie in this range too, so "ESC [ > c"
                // clears the flag and is not counted, while no parameter at all leaves it set.
                if (c >= 0x20 && c <= 0x3f) {
                    // parameters (0x30-0x3F), then intermediates (0x20-0x2F)
                    if (c != '0') only_zeros_ = false;
                } else if (c >= 0x40 && c <= 0x7e) {
                    if (c == 'c' && only_zeros_) ++requests;
                    state_ = State::text;
                } else if (c == 0x18 || c == 0x1a || c >= 0x80) {
                    state_ = State::text;  // CAN and SUB cancel a sequence
                }
                // other controls act inside a sequence without ending it
                break;
        }
    }
    return requests;
}

PtySession::PtySession(PtyOptions options)
    : screen_(options.cols, options.rows),
      answers_(std::move(options.answers)),
      device_attributes_(std::move(options.device_attributes)),
      silent_(options.silent),
      answer_delay_(options.answer_delay) {
    // Everything the child needs is made before fork: after it only
    // async-signal-safe calls are made.
    std::vector<std::string> argv_s = {options.program};
    argv_s.insert(argv_s.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env_s = environment(options.env);
    // These point into argv_s and env_s, which must not be changed from here on.
    std::vector<char*> argv = pointers(argv_s);
    std::vector<char*> envp = pointers(env_s);

    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(options.cols);
    ws.ws_row = static_cast<unsigned short>(options.rows);
    cell_width_ = options.cell_width;
    cell_height_ = options.cell_height;
    // The pixel size covers the whole terminal: 80 columns of 6 pixels give 480, and a cell width
    // of 0 stays 0.
    ws.ws_xpixel = static_cast<unsigned short>(options.cols * cell_width_);
    ws.ws_ypixel = static_cast<unsigned short>(options.rows * cell_height_);
    pid_ = ::forkpty(&master_, nullptr, const_cast<::termios*>(options.modes), &ws);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    // A directory that cannot be entered ends the child with 126 and a program that cannot be
    // started with 127, so the test sees an exit status and no exception. _exit keeps the child
    // from running the test's exit handlers or flushing its copied stream buffers.
    if (pid_ == 0) {
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
}

PtySession::~PtySession() {
    // Once status_ is set the process has been reaped and its pid may belong to another, so it
    // must not be signalled again.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        int ws = 0;
        ::waitpid(pid_, &ws, 0);
    }
    if (master_ >= 0) ::close(master_);
}

void PtySession::send(std::string_view bytes) {
    // The program is read while it is written to: one that waits for room on
    // its screen stops reading its keys, and a writer that did not drain it
    // would wait for it forever.
    auto deadline = Clock::now() + SEND_BOUND;
    while (!bytes.empty() && master_ >= 0) {
        struct pollfd p {
            master_, POLLOUT, 0
        };
        if (!output_ended_) p.events |= POLLIN;
        const auto left = std::chrono::duration_cast<Duration>(deadline - Clock::now());
        if (left <= Duration::zero())
            throw std::runtime_error("the program took no input for " +
                                     std::to_string(SEND_BOUND.count()) + " ms with " +
                                     std::to_string(bytes.size()) +
                                     " bytes still to type; its screen:\n" + screen_.dump());
        // The poll wakes after 50 ms at the latest, or sooner when a held-back answer falls due.
        auto until = Clock::now() + std::min(left, Duration(50));
        if (const auto next = type_due_answers()) until = std::min(until, *next);
        if (::poll(&p, 1, poll_timeout(until)) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p.revents & POLLIN) pump(Duration::zero());
        if (!(p.revents & POLLOUT)) continue;
        // POLLOUT promises room for some bytes, not for all of them. A blocking write of a long
        // text could stall here with nobody reading the program's output, so the descriptor is
        // non-blocking for this one write.
        const int flags = ::fcntl(master_, F_GETFL);
        ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        // Kept before the next fcntl, which may overwrite errno.
        const int error = errno;
        ::fcntl(master_, F_SETFL, flags);
        if (n < 0 && (error == EINTR || error == EAGAIN)) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
        // The bound starts again after each write that got through, so a long text may take more
        // than SEND_BOUND in total.
        deadline = Clock::now() + SEND_BOUND;
    }
}

std::size_t PtySession::offer(std::string_view bytes) {
    if (master_ < 0) return 0;
    const int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    std::size_t taken = 0;
    while (taken < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + taken, bytes.size() - taken);
        if (n < 0 && errno == EINTR) continue;
        // A full terminal and a failed write both end the loop; the caller sees only a count
        // smaller than it asked for.
        if (n <= 0) break;
        taken += static_cast<std::size_t>(n);
    }
    ::fcntl(master_, F_SETFL, flags);
    return taken;
}

// False also means that nothing came in time or that a call was interrupted; output_ended_ tells
// the end of output from these. One call reads at most one buffer, so callers loop.
bool PtySession::pump(Duration wait) {
    if (master_ < 0 || output_ended_) return false;
    // A deadline that passed while the caller worked out the wait is no wait
    // at all.
    const auto deadline = Clock::now() + std::max(wait, Duration::zero());
    for (;;) {
        auto until = deadline;
        if (const auto next = type_due_answers()) until = std::min(until, *next);
        struct pollfd p {
            master_, POLLIN, 0
        };
        const int ready = ::poll(&p, 1, poll_timeout(until));
        // A hangup counts as ready as well, and the read below then finds the end.
        if (ready > 0) break;
        if (ready < 0 && errno != EINTR) return false;
        if (Clock::now() >= deadline) {
            type_due_answers();
            return false;
        }
    }
    char buf[8192];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) {
        // EIO: every holder of the terminal's slave side has gone
        if (!(n < 0 && errno == EINTR)) output_ended_ = true;
        return false;
    }
    take(std::string_view(buf, static_cast<std::size_t>(n)));
    return true;
}

void PtySession::take(std::string_view got) {
    output_.append(got);
    screen_.write(got);
    const int requests = requests_.feed(got);
    if (silent_) return;
    // The exchange empties answers_, so of two requests in one read the first gets the prepared
    // replies and the attributes, the second the attributes alone.
    for (int i = 0; i < requests; ++i)
        pending_.push_back(
            {Clock::now() + answer_delay_, std::exchange(answers_, {}) + device_attributes_});
    type_due_answers();
}

std::optional<Clock::time_point> PtySession::type_due_answers() {
    while (!pending_.empty() && pending_.front().due <= Clock::now()) {
        Answer& a = pending_.front();
        // Only the bytes taken are removed. The rest stays at the front of the queue, so a later
        // answer cannot overtake it or land in its middle.
        a.bytes.erase(0, offer(a.bytes));
        // A program that reads no input leaves no room for the rest yet.
        if (!a.bytes.empty()) return Clock::now() + Duration(10);
        pending_.pop_front();
    }
    if (pending_.empty()) return std::nullopt;
    // The delay is the same for each answer, so the queue is in order of due time and its front is
    // the next one.
    return pending_.front().due;
}

bool PtySession::wait_until(const std::function<bool()>& done, Duration timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Tested before the clock, so a zero timeout still gets one test, and output from the last
        // read is judged before giving up.
        if (done()) return true;
        const auto left = std::chrono::duration_cast<Duration>(deadline - Clock::now());
        if (left <= Duration::zero()) return false;
        if (output_ended_ || master_ < 0) {
            // nothing more will come; let the time pass for conditions on
            // the process itself
            std::this_thread::sleep_for(std::min(left, Duration(10)));
        } else {
            // Short slices let conditions that do not depend on output, such as the program having
            // ended, be tested again while it is quiet.
            pump(std::min(left, Duration(50)));
        }
    }
}

bool PtySession::wait_for_text(std::string_view text, Duration timeout) {
    return wait_until([&] { return screen_.shows(text); }, timeout);
}

bool PtySession::wait_for_text_at(int x, int y, std::string_view text, Duration timeout) {
    int length = 0;  // in cells: one per code point
    // UTF-8 continuation bytes (10xxxxxx) are skipped: "é" is C3 A9, and only C3 adds a cell.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++length;
    return wait_until([&] { return screen_.text(x, y, length) == text; }, timeout);
}

// Uses the whole period even when nothing comes, and returns early only once the output has ended
// or the master is closed. Rounding the remainder up makes the last fraction of a millisecond a
// real wait instead of a run of empty polls.
void PtySession::settle(Duration period) {
    const auto deadline = Clock::now() + period;
    for (auto now = Clock::now(); now < deadline && !output_ended_ && master_ >= 0;
         now = Clock::now())
        pump(std::chrono::ceil<Duration>(deadline - now));
}

void PtySession::resize(int cols, int rows) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_xpixel = static_cast<unsigned short>(cols * cell_width_);
    ws.ws_ypixel = static_cast<unsigned short>(rows * cell_height_);
    // Output written for the old size but not yet read will be drawn on the screen at its new
    // size.
    screen_.resize(cols, rows);
    if (master_ >= 0) ::ioctl(master_, TIOCSWINSZ, &ws);
}

void PtySession::signal(int signo) {
    if (pid_ > 0 && !status_) ::kill(pid_, signo);
}

void PtySession::hangup() {
    if (master_ >= 0) ::close(master_);
    // With -1 here later sends and reads do nothing and the destructor does not close the
    // descriptor twice. The process itself can still be waited for.
    master_ = -1;
    output_ended_ = true;
}

bool PtySession::running() {
    if (status_) return false;
    int ws = 0;
    struct rusage usage {};
    // This reaps the child, which can happen only once, so the status and the peak memory are
    // stored here for later calls.
    if (::wait4(pid_, &ws, WNOHANG, &usage) == pid_) {
        status_ = status_of(ws);
        max_rss_kib_ = usage.ru_maxrss;
    }
    return !status_;
}

std::optional<int> PtySession::wait_exit(Duration timeout) {
    // The condition reaps the program as soon as it has ended, while wait_until keeps reading: a
    // program blocked on a full terminal could not finish otherwise.
    const bool ended = wait_until([&] { return !running(); }, timeout);
    if (!ended) return std::nullopt;
    // what the program wrote last is still in the terminal's buffer
    while (pump(Duration(20))) {
    }
    return status_;
}

std::string describe_modes(const ::termios& t) {
    std::string out = "iflag " + std::to_string(t.c_iflag) + " oflag " + std::to_string(t.c_oflag) +
                      " cflag " + std::to_string(t.c_cflag) + " lflag " +
                      std::to_string(t.c_lflag) + " cc";
    for (cc_t c : t.c_cc) out += " " + std::to_string(c);
    return out;
}

::termios unusual_modes() {
    int master = -1, slave = -1;
    ::termios t{};
    // The pair is opened only to read the system's default settings, which the three changes below
    // start from.
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        ::tcgetattr(slave, &t);
        ::close(slave);
        ::close(master);
    }
    t.c_iflag &= ~static_cast<tcflag_t>(IXON);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
    t.c_cc[VERASE] = 8;
    return t;
}

std::string PtySession::modes() const {
    struct termios t {};
    // A closed terminal gives empty text, so two such results compare equal without saying
    // anything about the modes.
    if (master_ < 0 || ::tcgetattr(master_, &t) != 0) return {};
    return describe_modes(t);
}

bool PtySession::terminal_is_sane() const {
    struct termios t {};
    // On the master side the modes read are those of the slave the program used.
    if (master_ < 0 || ::tcgetattr(master_, &t) != 0) return false;
    // Signal keys (ISIG) must be on as well, or Ctrl-C would not interrupt anything.
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG);
}

}  // namespace e2e
