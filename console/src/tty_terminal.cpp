#include "console/tty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "console/colour_probe.h"
#include "console/door/telnet.h"
#include "console/escapes.h"
#include "console/key_decoder.h"
#include "console/renderer.h"
#include "console/replies.h"
#include "console/terminal_environment.h"
#include "console/too_small.h"
#include "terminfo.h"
#include "tty_state.h"

namespace console {

using namespace tty;

namespace {

// The terminal that acts on signals for act_on_signals().
TtyTerminal::Impl* the_terminal = nullptr;

}  // namespace

struct TtyTerminal::Impl {
    Impl(Style s, Link l) : link(l), style(s), renderer(s), decoder(s.cp437) {}

    Link link;
    RowsNeeded rows_needed_rule = RowsNeeded::all;
    Style style;  // a CP437 terminal is a BBS terminal, which says nothing of itself in TERM
    TelnetCodec telnet;
    std::string program;
    Renderer renderer;
    KeyDecoder decoder;
    Clock::time_point esc_deadline{};
    Screen last;
    bool have_last = false;
    bool too_small = false;
    unsigned long continues = 0;   // suspensions by job control, each taken back
    unsigned long drawn_over = 0;  // continues of any kind
    // A frame was cut short by a signal: the terminal may be inside a
    // synchronized update.
    bool frame_cut = false;
    struct sigaction old_quit[std::size(QUIT_SIGNALS)]{};
    struct sigaction old_crash[std::size(CRASH_SIGNALS)]{};
    struct sigaction old_resize {};
    struct sigaction old_pipe {};
    struct sigaction old_stop {};
    struct sigaction old_continue {};
    struct sigaction old_alarm {};

    // Taking the terminal over, and giving it back.
    void start();
    void refuse_unaddressable_terminal() const;
    void open_descriptors();
    void enter_raw_mode();
    void install_quit_timer();
    void install_handlers();
    void greet_and_probe();
    void stop();
    std::string last_bytes();
    void restore_handlers();
    void close_descriptors();
    // Asks the terminal to grow where it is smaller than the program needs,
    // and the colours it takes where they are left to it.
    void ask_at_start();
    std::string grow_request();
    void choose_colours(const ColourProbe* answers);
    bool can_ask() const;
    Answers ask(std::string_view questions);
    // A terminal that let an ask's bound pass: later ones wait no more.
    bool silent = false;
    // The size asked for at start, and the size before it, given back at
    // the end if the terminal is still as asked.
    std::optional<Size> asked_size;
    Size size_before;
    std::string size_given_back() const;
    bool still_as_asked() const;
    int rows_shown() const;
    bool too_small_for(Size s) const;
    void check_signals();
    void suspend();
    void take_raw();
    bool redraw_all();
    std::string size_message(Size s) const;
    void wait_for_input(std::optional<Clock::time_point> until);
    // Decodes what input has arrived, without waiting.
    void take_waiting_input() {
        check_signals();
        wait_for_input(Clock::now());
    }
    // The mouse reports a host asked for, sent again after a continue.
    MouseReports mouse = MouseReports::off;
    MouseMotion motion = MouseMotion::button_held;
    // A host draws over the whole terminal: what takes its drawing away.
    std::optional<std::string> host_leaving;
    void send_mouse_mode();
    // The keys' reports a host asked for, pushed again after a continue.
    KeyReports keys = KeyReports::legacy;
    void send_key_mode();
    // Sends bytes to the terminal, through telnet when the link has it.
    // Throws Terminated(1) when the user has gone (see write_all), unless
    // these are the last bytes.
    bool send(std::string_view bytes, bool last = false);
    void user_still_there();
    // Ends the program as the terminal says (a signal, the end of input,
    // the user gone): an ending the program did not draw itself.
    [[noreturn]] void end(int status);
    bool ended = false;
    Size size() const;
};

bool TtyTerminal::Impl::send(std::string_view bytes, bool last) {
    bool whole = false;
    if (link.telnet_socket < 0) {
        whole = write_all(state.out, bytes, last);
    } else {
        std::string out;
        TelnetCodec::encode(bytes, out);
        whole = write_all(state.out, out, last);
    }
    // The user takes nothing any more: as if they had hung up.
    if (!last) user_still_there();
    return whole;
}

void TtyTerminal::Impl::user_still_there() {
    if (state.output_gone) end(1);
}

void TtyTerminal::Impl::end(int status) {
    ended = true;
    throw Terminated(status);
}

// A caller's terminal is as large as the screen: the local descriptors
// (a BBS's pseudo-terminal) say nothing about it.
Size TtyTerminal::Impl::size() const {
    return link.door ? Size{} : terminal_size();
}

std::string TtyTerminal::Impl::size_message(Size s) const {
    return too_small_message(
        program, s.cols, s.rows, rows_shown(),
        TerminalEnvironment::of_process().multiplexer() ? Room::pane : Room::window);
}

// The rows the screen needs now: what it shows may need a row more than it
// did.
int TtyTerminal::Impl::rows_shown() const {
    return have_last ? rows_needed(last, rows_needed_rule) : least_rows(rows_needed_rule);
}

bool TtyTerminal::Impl::too_small_for(Size s) const {
    return s.cols < COLUMNS || s.rows < rows_shown();
}

bool TtyTerminal::Impl::redraw_all() {
    const Size s = size();
    renderer.reset();
    renderer.set_terminal_size(s.cols, s.rows);
    // The host draws the screen, and its own note when it is too small.
    if (host_leaving) return true;
    too_small = too_small_for(s);
    if (too_small) return send(size_message(s));
    // The whole terminal is cleared: whatever lay beyond the 80x25 cells
    // (or was left over from the message, or printed by the shell while the
    // program was stopped) goes.
    std::string out(esc::join(esc::SGR0, esc::HOME, esc::ED));
    if (have_last) renderer.render(last, out);
    const bool whole = send(out);
    frame_cut = !whole;
    return whole;
}

void TtyTerminal::Impl::take_raw() {
    if (state.have_modes && ::tcsetattr(state.in, TCSANOW, &state.raw_modes) == 0) state.raw = 1;
}

// Takes the terminal over, step by step; the steps undone by stop() are
// undone even when the first screen cannot be sent.
void TtyTerminal::Impl::start() {
    // Before anything else is opened. A door on a socket reads no standard
    // input: only its socket's end ends it.
    if (!make_sure_of_standard_descriptors() && link.telnet_socket < 0) throw Terminated(1);
    refuse_unaddressable_terminal();
    open_descriptors();
    enter_raw_mode();
    install_quit_timer();
    install_handlers();
    try {
        greet_and_probe();
    } catch (...) {
        stop();  // the terminal is given back even if the user has gone
        throw;
    }
}

// A terminal that cannot move its cursor would show the screens as a stream
// of escape sequences: it gets one line instead, as curses programs give it.
// A caller's or a CP437 terminal is named by the options, not by TERM.
void TtyTerminal::Impl::refuse_unaddressable_terminal() const {
    const char* term = std::getenv("TERM");
    if (link.door || style.cp437 || cursor_addressable(term)) return;
    const std::string need =
        " a terminal that can address the cursor; TERM=" + std::string(term) + " cannot.\n";
    write_all(ERR_FD, program.empty() ? "This program needs" + need : program + " needs" + need,
              true);
    throw TerminalUnusable("TERM=" + std::string(term) + " cannot address the cursor");
}

// The wake pipe, the output's descriptor and the link's bounds, with no
// signal left over from an earlier terminal.
void TtyTerminal::Impl::open_descriptors() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("console: no pipe");
    state.wake_read = fds[0];
    state.wake_fd = fds[1];
    state.quit_signal = 0;
    state.resized = 0;
    state.stop = 0;
    state.continued = 0;
    state.door = link.door;
    state.stall = link.stall;
    state.output_deadline.reset();
    state.output_gone = false;
    open_output(link.telnet_socket);
}

// Raw mode where input is a terminal, and the exit handler that gives it
// back when a library ends the process past every destructor.
void TtyTerminal::Impl::enter_raw_mode() {
    state.have_modes = ::tcgetattr(state.in, &state.saved_modes) == 0;
    if (state.have_modes) {
        state.raw_modes = state.saved_modes;
        ::cfmakeraw(&state.raw_modes);  // no echo, no line editing, no signals from keys
        state.raw_modes.c_cc[VMIN] = 1;
        state.raw_modes.c_cc[VTIME] = 0;
        take_raw();
    }
    static const bool restores_at_exit = std::atexit(on_exit_while_raw) == 0;
    (void)restores_at_exit;
}

// The timer a quit signal starts, whose SIGALRM ends a program held up
// where no flag is looked at.
void TtyTerminal::Impl::install_quit_timer() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sa.sa_handler = on_quit_overdue;
    ::sigaction(SIGALRM, &sa, &old_alarm);
    struct sigevent when_overdue {};
    when_overdue.sigev_notify = SIGEV_SIGNAL;
    when_overdue.sigev_signo = SIGALRM;
    state.have_timer = ::timer_create(CLOCK_MONOTONIC, &when_overdue, &state.quit_timer) == 0;
}

// The handlers for quitting, resizing, stopping, continuing and crashing;
// the earlier ones are kept for restore_handlers().
void TtyTerminal::Impl::install_handlers() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    // Without SA_RESTART: a call blocked when a quit signal comes returns
    // (EINTR) instead of going back to wait.
    sa.sa_flags = 0;
    sa.sa_handler = on_quit;
    for (std::size_t i = 0; i < std::size(QUIT_SIGNALS); ++i)
        ::sigaction(QUIT_SIGNALS[i], &sa, &old_quit[i]);
    // The others only wake the console's own waits, which watch the pipe.
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = on_resize;
    ::sigaction(SIGWINCH, &sa, &old_resize);
    sa.sa_handler = on_stop;
    ::sigaction(SIGTSTP, &sa, &old_stop);
    sa.sa_handler = on_continue;
    ::sigaction(SIGCONT, &sa, &old_continue);
    // A door's reader may go away before its input ends: the writes fail
    // and the end of input ends the program.
    sa.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &sa, &old_pipe);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sa.sa_handler = on_crash;
    for (std::size_t i = 0; i < std::size(CRASH_SIGNALS); ++i)
        ::sigaction(CRASH_SIGNALS[i], &sa, &old_crash[i]);
}

// The telnet greeting, the questions asked once, and the first drawing.
void TtyTerminal::Impl::greet_and_probe() {
    if (link.telnet_socket >= 0) write_all(state.out, TelnetCodec::greeting());
    user_still_there();
    ask_at_start();
    redraw_all();
}

// A terminal this program talks to directly can be asked: not a caller far
// away, nor a pipe.
bool TtyTerminal::Impl::can_ask() const {
    return !link.door && !style.cp437 && ::isatty(state.in) && ::isatty(OUT_FD);
}

// A multiplexer sizes its panes itself, and a door's caller is asked nothing.
static bool may_resize(const Link& link) {
    return !link.door && !TerminalEnvironment::of_process().multiplexer() && ::isatty(OUT_FD);
}

// xterm's request to size the text area.
static std::string resize_request(Size s) {
    return esc::CSI + std::string(esc::RESIZE_TEXT_AREA) + ";" + std::to_string(s.rows) + ";" +
           std::to_string(s.cols) + esc::XTWINOPS;
}

// The request to grow, once, where the local terminal is smaller than the
// fewest rows and columns the program can start in.
std::string TtyTerminal::Impl::grow_request() {
    if (!may_resize(link)) return {};
    const Size s = terminal_size_if_known();
    const int rows = least_rows(rows_needed_rule);
    if (s.cols <= 0 || s.rows <= 0 || (s.cols >= COLUMNS && s.rows >= rows)) return {};
    size_before = s;
    asked_size = Size{std::max(s.cols, COLUMNS), std::max(s.rows, rows)};
    return resize_request(*asked_size);
}

// The terminal is as large as it was asked to grow.
bool TtyTerminal::Impl::still_as_asked() const {
    const Size now = terminal_size_if_known();
    return asked_size && now.cols == asked_size->cols && now.rows == asked_size->rows;
}

// The size before the program asked for more, when the terminal is still
// as asked: the user did not size it otherwise meanwhile.
std::string TtyTerminal::Impl::size_given_back() const {
    return still_as_asked() ? resize_request(size_before) : std::string();
}

// One round of questions: the growth first, so that the answers come after
// the terminal has grown and the first drawing sees its new size, then the
// colours where they are left to the terminal. Whatever the terminal may
// have printed of the questions goes with the first drawing, which clears
// the whole terminal.
void TtyTerminal::Impl::ask_at_start() {
    std::string questions = grow_request();
    // The Linux console takes ESC P for the start of a palette change.
    const bool colours_asked = style.colours == Colours::automatic && can_ask() &&
                               !TerminalEnvironment::of_process().linux_console();
    ColourProbe probe;
    if (colours_asked) questions += ColourProbe::query();
    if (!questions.empty() && can_ask()) {
        for (const std::string& reply : ask(questions).replies) probe.feed(reply);
    } else if (!questions.empty()) {
        send(questions);
    }
    // Only a terminal that grew when asked, before it answered, is given its
    // size back: one the user made larger later keeps the user's size.
    if (!still_as_asked()) asked_size.reset();
    choose_colours(colours_asked ? &probe : nullptr);
}

void TtyTerminal::Impl::choose_colours(const ColourProbe* answers) {
    if (style.colours != Colours::automatic) return;
    // GNU screen draws the 256-colour palette's codes wherever it runs,
    // though it calls itself eight colours, and no direct colour.
    const TerminalEnvironment env = TerminalEnvironment::of_process();
    const int palette = palette_size(env.term.c_str());
    style.colours =
        console::choose_colours(Colours::automatic, env.colorterm_in_force(),
                                env.gnu_screen() ? std::max(palette, 256) : palette, answers);
    renderer = Renderer(style);
}

Terminal::Answers TtyTerminal::Impl::ask(std::string_view questions) {
    Answers answers;
    if (!can_ask()) return answers;
    while (decoder.has_reply()) decoder.pop_reply();  // late answers to earlier questions
    if (!send(std::string(questions) + esc::DA1)) return answers;
    const Clock::time_point deadline = Clock::now() + (silent ? Clock::duration{} : ASK_BOUND);
    for (;;) {
        while (decoder.has_reply()) {
            std::string reply = decoder.pop_reply();
            if (console::reply::whole(reply, console::reply::device_attributes)) {
                answers.device_attributes = std::move(reply);
                return answers;
            }
            answers.replies.push_back(std::move(reply));
        }
        if (signal_pending()) return answers;
        if (Clock::now() >= deadline) break;
        wait_for_input(deadline);
    }
    silent = true;
    return answers;
}

// Gives the terminal back: the last bytes, the modes, the kept messages,
// then the handlers and descriptors start() took.
void TtyTerminal::Impl::stop() {
    send(last_bytes(), true);
    if (state.raw) ::tcsetattr(state.in, TCSANOW, &state.saved_modes);
    state.raw = 0;
    write_reports();
    restore_handlers();
    close_descriptors();
}

// What the terminal is left with: the end of whatever a frame or the host
// left open, the colours and cursor reset, the mouse and keys as they were,
// and its own size when the program made it grow.
std::string TtyTerminal::Impl::last_bytes() {
    // A frame cut short may have left the terminal inside a picture's
    // string or a synchronized update.
    std::string tail = frame_cut && !link.door ? std::string(esc::CUT_FRAME_END) : "";
    if (host_leaving) tail += *host_leaving;
    if (too_small) tail += "\r\n";
    tail += esc::join(esc::SGR0, esc::CNORM);
    if (state.mouse) tail += esc::MOUSE_OFF;
    state.mouse = 0;
    if (state.keys_pushed) tail += esc::KITTY_KEYS_POP;
    state.keys_pushed = 0;
    // An ending the program did not draw leaves the cursor wherever the
    // last frame had it (after the title's text, say): it goes below the
    // screen, as for a suspension, so that the shell's prompt comes under
    // it. A caller's terminal is the BBS's again, which places its own.
    if (ended && !link.door && !too_small)
        tail += esc::CSI + std::to_string(rows_shown()) + ";1" + esc::CUP + "\r\n";
    tail += size_given_back();
    return tail;
}

void TtyTerminal::Impl::restore_handlers() {
    for (std::size_t i = 0; i < std::size(CRASH_SIGNALS); ++i)
        ::sigaction(CRASH_SIGNALS[i], &old_crash[i], nullptr);
    ::sigaction(SIGPIPE, &old_pipe, nullptr);
    ::sigaction(SIGCONT, &old_continue, nullptr);
    ::sigaction(SIGTSTP, &old_stop, nullptr);
    ::sigaction(SIGWINCH, &old_resize, nullptr);
    for (std::size_t i = 0; i < std::size(QUIT_SIGNALS); ++i)
        ::sigaction(QUIT_SIGNALS[i], &old_quit[i], nullptr);
    if (state.have_timer) ::timer_delete(state.quit_timer);
    state.have_timer = 0;
    ::sigaction(SIGALRM, &old_alarm, nullptr);
}

void TtyTerminal::Impl::close_descriptors() {
    if (state.out != OUT_FD && state.out != link.telnet_socket) ::close(state.out);
    state.out = OUT_FD;
    state.in = IN_FD;
    state.door = false;
    state.stall.reset();
    state.output_deadline.reset();
    state.output_gone = false;
    ::close(state.wake_read);
    ::close(state.wake_fd);
    state.wake_read = -1;
    state.wake_fd = -1;
}

// Gives the terminal back as at exit, with the cursor below the screen so
// that the shell's lines go under it, and stops as SIGTSTP's default action
// does. The continue that follows takes it again.
void TtyTerminal::Impl::suspend() {
    std::string out = link.door ? "" : frame_cut ? std::string(esc::CUT_FRAME_END) : esc::ESU;
    if (host_leaving) out += *host_leaving;
    out += esc::join(esc::SGR0, esc::CNORM);
    if (state.mouse) out += esc::MOUSE_OFF;
    if (state.keys_pushed) out += esc::KITTY_KEYS_POP;
    state.keys_pushed = 0;
    if (!too_small) out += esc::CSI + std::to_string(rows_shown()) + ";1" + esc::CUP;
    out += "\r\n";
    send(out, true);
    if (state.quit_signal) return;  // ending comes before stopping
    if (state.raw) ::tcsetattr(state.in, TCSANOW, &state.saved_modes);
    state.raw = 0;
    struct sigaction dfl {
    }, ours{};
    sigemptyset(&dfl.sa_mask);
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGTSTP, &dfl, &ours);
    ::raise(SIGTSTP);  // returns when continued (at once in an orphaned process group)
    ::sigaction(SIGTSTP, &ours, nullptr);
    // Only a stop that gave the terminal back counts: the user had the shell
    // meanwhile. A SIGSTOP the program never saw is a late wake-up like any
    // other, and the pauses keep their schedule across it.
    ++continues;
    state.continued = 1;
}

void TtyTerminal::Impl::check_signals() {
    for (;;) {
        if (state.quit_signal) end(status_for(state.quit_signal));
        if (state.stop) {
            state.stop = 0;
            suspend();
        } else if (state.continued) {
            // Whoever had the terminal meanwhile left it in modes of its
            // own, and lines over the screen.
            state.continued = 0;
            state.resized = 0;
            ++drawn_over;
            take_raw();
            redraw_all();
            if (mouse != MouseReports::off) send_mouse_mode();
            if (keys != KeyReports::legacy) send_key_mode();
        } else if (state.resized) {
            state.resized = 0;
            redraw_all();
        } else {
            return;
        }
    }
}

// Waits until input, a signal or `until`, and decodes what arrived.
void TtyTerminal::Impl::wait_for_input(std::optional<Clock::time_point> until) {
    if (decoder.pending()) until = until ? std::min(*until, esc_deadline) : esc_deadline;
    if (until == Clock::time_point::max()) until.reset();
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
    // With the queue of keys full, input is left where it is until the
    // program takes keys: the kernel's buffers hold the rest, and a sender
    // that goes on is held back by them.
    const std::size_t room = std::min(READ_CHUNK, decoder.room());
    struct pollfd fds[2] = {{room > 0 ? state.in : -1, POLLIN, 0}, {state.wake_read, POLLIN, 0}};
    const int ready = ::ppoll(fds, 2, timeout, nullptr);
    if (ready < 0 && errno != EINTR) end(1);

    if (ready > 0 && fds[1].revents) drain_wake_pipe();
    if (ready > 0 && fds[0].revents) {
        if (fds[0].revents & POLLNVAL) end(1);
        char buf[READ_CHUNK];
        const ssize_t n = ::read(state.in, buf, room);
        if (n == 0) end(1);  // end of input: the caller hung up
        if (n < 0 && errno != EINTR && errno != EAGAIN) end(1);
        if (n > 0) {
            const std::string_view got(buf, static_cast<std::size_t>(n));
            if (link.telnet_socket >= 0) {
                std::string data, reply;
                telnet.decode(got, data, reply);
                if (!reply.empty()) {
                    write_all(state.out, reply);
                    user_still_there();
                }
                decoder.feed(data);
            } else {
                decoder.feed(got);
            }
            esc_deadline = Clock::now() + KeyDecoder::ESC_WAIT;
        }
    }
    if (decoder.pending() && Clock::now() >= esc_deadline) decoder.timeout();
}

bool is_socket(int fd) {
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

void send_line(const Link& link, std::string_view text) {
    if (link.telnet_socket < 0) {
        tty::write_all(tty::OUT_FD, text, true);
        return;
    }
    std::string out;
    TelnetCodec::encode(text, out);
    while (!out.empty()) {
        const ssize_t n = ::send(link.telnet_socket, out.data(), out.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        out.erase(0, static_cast<std::size_t>(n));
    }
}

TtyTerminal::TtyTerminal(std::string program, Style style, Link link, RowsNeeded rows)
    : impl_(std::make_unique<Impl>(style, link)) {
    impl_->rows_needed_rule = rows;
    if (tty::state.active) throw std::logic_error("console: only one TtyTerminal at a time");
    impl_->program = std::move(program);
    impl_->start();
    the_terminal = impl_.get();
    tty::state.active = true;
}

TtyTerminal::~TtyTerminal() {
    impl_->stop();
    the_terminal = nullptr;
    tty::state.active = false;
}

void TtyTerminal::present(const Screen& screen) {
    Impl& d = *impl_;
    d.last = screen;
    d.have_last = true;
    // A pending resize, stop or continue redraws the whole screen, this one
    // included; a pending quit ends the program here.
    d.check_signals();
    if (d.host_leaving) return;
    // What is drawn now may need a row the terminal lacks, or no longer.
    const Size s = d.size();
    if (d.too_small != d.too_small_for(s)) {
        d.redraw_all();
        return;
    }
    if (d.too_small) return;
    std::string out;
    d.renderer.render(screen, out);
    if (out.empty()) return;
    if (!d.send(out)) {
        d.frame_cut = true;
        d.check_signals();
    }
}

PcKey TtyTerminal::read_key() {
    Impl& d = *impl_;
    for (;;) {
        d.check_signals();
        if (d.decoder.has_key()) return d.decoder.pop();
        d.wait_for_input(std::nullopt);
    }
}

std::optional<PcKey> TtyTerminal::read_key_until(Clock::time_point deadline) {
    Impl& d = *impl_;
    for (;;) {
        d.check_signals();
        if (d.decoder.has_key()) return d.decoder.pop();
        if (Clock::now() >= deadline) return std::nullopt;
        d.wait_for_input(deadline);
    }
}

Clock::time_point TtyTerminal::now() {
    return Clock::now();
}

void TtyTerminal::set_output_deadline(std::optional<Clock::time_point> deadline) {
    state.output_deadline = deadline;
}

unsigned long TtyTerminal::continues() const {
    return impl_->continues;
}

unsigned long TtyTerminal::drawn_over() const {
    return impl_->drawn_over;
}

void TtyTerminal::sleep_until(Clock::time_point deadline) {
    Impl& d = *impl_;
    for (;;) {
        d.check_signals();
        if (Clock::now() >= deadline) return;
        d.wait_for_input(deadline);
    }
}

void TtyTerminal::send_raw(std::string_view bytes) {
    Impl& d = *impl_;
    d.check_signals();
    if (!d.send(bytes)) {
        d.frame_cut = true;
        d.check_signals();
    }
}

std::optional<Terminal::CellPixels> TtyTerminal::cell_pixels() {
    Impl& d = *impl_;
    if (d.link.door) return std::nullopt;
    const Size cells = terminal_size();
    const Size pixels = terminal_pixels();
    if (pixels.cols <= 0 || pixels.rows <= 0 || cells.cols <= 0 || cells.rows <= 0)
        return std::nullopt;
    return CellPixels{pixels.cols / cells.cols, pixels.rows / cells.rows};
}

std::optional<Terminal::Cells> TtyTerminal::size_in_cells() {
    Impl& d = *impl_;
    if (d.link.door) return std::nullopt;
    const Size cells = terminal_size_if_known();
    if (cells.cols <= 0 || cells.rows <= 0) return std::nullopt;
    return Cells{cells.cols, cells.rows};
}

void TtyTerminal::redraw_all_next() {
    impl_->renderer.reset();
}

void TtyTerminal::host_takes_screen(std::string leaving) {
    impl_->host_leaving = std::move(leaving);
    impl_->too_small = false;
}

void TtyTerminal::host_gives_screen_back() {
    Impl& d = *impl_;
    if (!d.host_leaving) return;
    d.host_leaving.reset();
    // The console's screen is drawn whole again, or the note if it is now
    // too small for it.
    const Size s = d.size();
    d.too_small = d.too_small_for(s);
    d.renderer.reset();
    d.renderer.set_terminal_size(s.cols, s.rows);
    if (d.too_small) d.send(d.size_message(s));
}

void TtyTerminal::set_mouse_reports(MouseReports reports, MouseMotion motion) {
    Impl& d = *impl_;
    d.mouse = reports;
    d.motion = motion;
    d.send_mouse_mode();
}

void TtyTerminal::Impl::send_mouse_mode() {
    std::string out(esc::MOUSE_OFF);
    if (mouse != MouseReports::off)
        out += motion == MouseMotion::any ? esc::MOUSE_ANY_MOTION_ON : esc::MOUSE_BUTTONS_ON;
    if (mouse == MouseReports::cells) out += esc::MOUSE_SGR_CELLS;
    if (mouse == MouseReports::pixels) out += esc::MOUSE_SGR_PIXELS;
    state.mouse = mouse != MouseReports::off;
    send(out);
}

void TtyTerminal::set_key_reports(KeyReports reports) {
    Impl& d = *impl_;
    d.keys = reports;
    d.send_key_mode();
}

void TtyTerminal::Impl::send_key_mode() {
    const bool push = keys != KeyReports::legacy;
    if (push == static_cast<bool>(state.keys_pushed)) return;
    state.keys_pushed = push;
    send(push ? esc::KITTY_KEYS_PUSH : esc::KITTY_KEYS_POP);
}

Terminal::Answers TtyTerminal::ask(std::string_view questions) {
    Impl& d = *impl_;
    d.check_signals();
    return d.ask(questions);
}

Colours TtyTerminal::colours() const {
    const Style& s = impl_->style;
    return s.cp437 || s.colours == Colours::automatic ? Colours::ansi16 : s.colours;
}

std::optional<MouseEvent> TtyTerminal::take_mouse() {
    Impl& d = *impl_;
    if (!d.decoder.has_mouse()) d.take_waiting_input();
    if (!d.decoder.has_mouse()) return std::nullopt;
    return d.decoder.pop_mouse();
}

std::optional<std::string> TtyTerminal::take_reply() {
    Impl& d = *impl_;
    if (!d.decoder.has_reply()) d.take_waiting_input();
    if (!d.decoder.has_reply()) return std::nullopt;
    return d.decoder.pop_reply();
}

void act_on_signals() {
    if (the_terminal) the_terminal->check_signals();
}

}  // namespace console
