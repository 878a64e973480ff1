#pragma once
// The real terminal: raw mode (Ctrl+C is key 3), the Renderer's byte-minimal
// updates in the terminal's top-left 80x25 cells, and the KeyDecoder over
// standard input. No alternate screen: the last screen stays on the terminal
// after the program ends, with the cursor at the console's cursor, colours
// reset and the cursor shown.
//
// How the program ends:
// - end of input or a read error: the blocking call throws Terminated(1); a
//   standard input that is closed at start is the end of input, thrown by
//   the constructor before the terminal is touched;
// - a terminal that cannot address its cursor (TERM=dumb): one line on
//   standard error, and the constructor throws TerminalUnusable, a
//   Terminated(1) with the reason, before the terminal is touched;
// - SIGHUP (the terminal went away): Terminated(1), as for closed input;
// - output that finds no room for Link::stall, or past the output deadline:
//   Terminated(1), as for a hangup (the user takes nothing any more);
// - SIGTERM, SIGQUIT, SIGINT: Terminated(128 + signal number), the status a
//   shell reports for a process ended by that signal.
// The handlers only note the signal; read_key, sleep_until and present wake
// at once and throw, and the destructor restores the terminal. Output never
// blocks: a terminal that stopped reading holds up neither the signal nor
// the restore, which then gives back the modes and whatever bytes the
// terminal still takes. Wherever else the program is held up, 400 ms after
// the signal a timer gives the terminal back and ends the process with the
// same status: a quit signal ends the program within half a second. A crash (abort, segmentation
// fault) restores the terminal modes from its handler before the process dies.
//
// Stopped (SIGTSTP) the terminal is given back as at exit, with the cursor
// below the screen, and the process stops; continued (SIGCONT, also after
// a SIGSTOP that cannot be caught) it takes raw mode again and redraws the
// whole screen. The next blocking call or present does this.
//
// At start descriptors 0, 1 and 2 are opened on /dev/null where they are
// closed, before anything else is opened.
//
// A terminal smaller than 80x25 shows one line saying so; keys still queue,
// and when it grows again the screen is drawn in full. When standard output
// is not a terminal, or its size is unknown, it counts as 80x25.
//
// Standard input and output need not be a terminal: a BBS door runs over
// pipes or a socket. There is no line discipline to set then; keys are still
// decoded from the bytes that arrive, end of input still ends the program
// with status 1, and output to a reader that has gone away is dropped rather
// than ending the program by SIGPIPE.
//
// As a door (Link::door) the terminal is the caller's, far away: its size
// is taken as 80x25 whatever the local descriptors say, and every byte sent,
// the restore at the end included, keeps to the BBS subset of the CP437
// renderer. Given a telnet socket (Link::telnet_socket) the terminal is
// that socket instead of standard input and output, spoken to through the
// telnet codec: the door offers echo, binary and suppress-go-ahead first,
// doubles 0xFF, drops what is telnet's own from what arrives, and takes the
// socket's end as a hangup (Terminated(1)).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/process.h"
#include "console/renderer.h"
#include "console/terminal.h"
#include "console/too_small.h"

namespace console {

// How the terminal reaches its user.
struct Link {
    bool door = false;       // a BBS door's caller
    int telnet_socket = -1;  // the caller's telnet socket, used instead of standard I/O
    // A user whose terminal takes no byte for this long while output waits
    // for room has gone: Terminated(1), as for a hangup. None: output waits
    // for as long as it takes.
    std::optional<Clock::duration> stall;
};

// Whether `fd` is an open socket.
bool is_socket(int fd);

// Sends one line of plain text to the user the link reaches, without taking
// the terminal over: for a caller whose terminal cannot show the screens.
void send_line(const Link& link, std::string_view text);

class TtyTerminal : public Terminal {
  public:
    // Takes over standard input and output. `program` names the program in
    // the message shown on a terminal that is too small. Only one may exist
    // at a time. `style` says how characters and colours are sent (and, for
    // CP437, how received bytes from 0x80 up are read).
    explicit TtyTerminal(std::string program = {}, Style style = {}, Link link = {},
                         RowsNeeded rows = RowsNeeded::all);
    // Restores the terminal.
    ~TtyTerminal() override;
    TtyTerminal(const TtyTerminal&) = delete;
    TtyTerminal& operator=(const TtyTerminal&) = delete;

    void present(const Screen& screen) override;
    PcKey read_key() override;
    std::optional<PcKey> read_key_until(Clock::time_point deadline) override;
    Clock::time_point now() override;
    void set_output_deadline(std::optional<Clock::time_point> deadline) override;
    // Keys typed meanwhile are read and queued, up to KeyDecoder::TYPE_AHEAD:
    // then reading stops until the program takes keys, and what is typed
    // further waits in the kernel's buffers.
    void sleep_until(Clock::time_point deadline) override;
    unsigned long continues() const override;
    unsigned long drawn_over() const override;

    void send_raw(std::string_view bytes) override;
    // From the terminal's size in pixels (TIOCGWINSZ); a door's caller says
    // nothing of it.
    std::optional<CellPixels> cell_pixels() override;
    // Nothing when standard output is no terminal, or one that does not say
    // its size; a door's caller says nothing of it.
    std::optional<Cells> size_in_cells() override;
    void redraw_all_next() override;
    void host_takes_screen(std::string leaving) override;
    void host_gives_screen_back() override;
    void set_mouse_reports(MouseReports reports,
                           MouseMotion motion = MouseMotion::button_held) override;
    std::optional<MouseEvent> take_mouse() override;
    std::optional<std::string> take_reply() override;
    Answers ask(std::string_view questions) override;
    Colours colours() const override;
    void set_key_reports(KeyReports reports) override;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace console
