#pragma once
// The seam between the console and the outside world: something that shows
// a Screen, delivers PC keys and keeps time.
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "console/screen.h"
#include "console/style.h"

namespace console {

using Clock = std::chrono::steady_clock;

// Thrown out of a blocking console call when the program must end now:
// standard input ended or failed, or a terminating signal arrived. The
// program's outermost frame catches it, lets the terminal restore itself and
// exits with `status`.
struct Terminated : std::exception {
    explicit Terminated(int s) : status(s) {}
    const char* what() const noexcept override { return "console terminated"; }
    int status;
};

// Thrown when the terminal cannot be used at all (one that cannot address
// its cursor): the user has been told in one line on standard error, and the
// program ends with status 1 unless it tells such a refusal apart. `reason`
// says why without the program's name, for a log.
struct TerminalUnusable : Terminated {
    explicit TerminalUnusable(std::string why) : Terminated(1), reason(std::move(why)) {}
    const char* what() const noexcept override { return reason.c_str(); }
    std::string reason;
};

class Terminal {
  public:
    virtual ~Terminal() = default;
    // Shows the screen (characters, colours and cursor).
    virtual void present(const Screen& screen) = 0;
    // Shows the screen the program leaves, once more at the end, without
    // what the terminal itself lays over the program's screens.
    virtual void present_last(const Screen& screen) { present(screen); }
    // Blocks until a key is available and returns it. Keys typed earlier
    // wait in order; none is ever discarded.
    virtual PcKey read_key() = 0;
    // As read_key, but gives up at the deadline and returns nothing then.
    // A terminal that cannot wait with a deadline blocks as read_key does.
    virtual std::optional<PcKey> read_key_until(Clock::time_point deadline) {
        (void)deadline;
        return read_key();
    }
    // A user who takes no output past `deadline` (none: no such bound) has
    // gone, as one who hung up: output that finds no room by then ends the
    // program (Terminated(1)) instead of waiting for a reader that never
    // comes back. A terminal whose output never waits ignores it.
    virtual void set_output_deadline(std::optional<Clock::time_point> deadline) { (void)deadline; }
    // The monotonic clock this terminal keeps time by.
    virtual Clock::time_point now() = 0;
    // Sleeps until the deadline (returns at once if it has passed).
    virtual void sleep_until(Clock::time_point deadline) = 0;
    // How many times the program was suspended by job control (the terminal
    // given back to the shell) and continued since the terminal was made. The
    // time suspended was the user's, as a wait for a key is: the pauses after
    // it keep their own lengths.
    virtual unsigned long continues() const { return 0; }
    // How many times what the terminal shows may have been lost since it
    // was made: every continue, after a stop of job control's or any other
    // (whoever had the terminal meanwhile may have written over it; a frame
    // the signal cut short is unfinished). A host that draws for itself
    // draws whole again when this changes.
    virtual unsigned long drawn_over() const { return continues(); }
    void sleep_for(std::chrono::milliseconds ms) { sleep_until(now() + ms); }

    // For a host that draws in the terminal beside the screen (a picture
    // over the cells). A terminal that cannot have one keeps these defaults.
    //
    // Sends the host's own bytes in order with the screen's, through the
    // same output: a terminal that stops reading holds up no signal, and a
    // user who has gone ends the program as for a present.
    virtual void send_raw(std::string_view bytes) { (void)bytes; }
    // The size of one cell in pixels, when the terminal says.
    struct CellPixels {
        int width;
        int height;
    };
    virtual std::optional<CellPixels> cell_pixels() { return std::nullopt; }
    // The terminal's size in cells as it stands now, when this is a terminal
    // that says (not standard output into a pipe, nor a caller far away).
    struct Cells {
        int cols;
        int rows;
        friend bool operator==(const Cells&, const Cells&) = default;
    };
    virtual std::optional<Cells> size_in_cells() { return std::nullopt; }
    // The next present draws every cell again: the host drew over them.
    virtual void redraw_all_next() {}
    // A host that draws over the whole terminal takes the screen: until it
    // gives it back, presents draw nothing, and a continue or a resize
    // clears nothing and draws neither the cells nor the too-small note (the
    // host sees continues() and the new size, and draws for itself). Whenever
    // the terminal is given back meanwhile (a stop, the end of the program)
    // `leaving` goes first: the bytes that take the host's drawing away.
    virtual void host_takes_screen(std::string leaving) { (void)leaving; }
    virtual void host_gives_screen_back() {}
    // The terminal's mouse reports: none, by cell (xterm's SGR mode 1006) or
    // by pixel (1016), for presses, releases and motion with a button held,
    // or (MouseMotion::any, mode 1003) every motion. They are turned off
    // whenever the terminal is given back, and on again when it is taken back.
    enum class MouseReports { off, cells, pixels };
    enum class MouseMotion { button_held, any };
    virtual void set_mouse_reports(MouseReports reports,
                                   MouseMotion motion = MouseMotion::button_held) {
        (void)reports;
        (void)motion;
    }
    // What came since, without waiting: the next mouse report, the next
    // reply (whatever the terminal sent that is no key, whole from its ESC:
    // the answers to what the host asked).
    virtual std::optional<MouseEvent> take_mouse() { return std::nullopt; }
    virtual std::optional<std::string> take_reply() { return std::nullopt; }

    // Questions for the terminal, in one write with the request for its
    // primary device attributes (DA1) last: every terminal of the VT100 line
    // answers that one, in the order asked, so its answer says that all the
    // others have been answered or never will be. The wait ends on it, or
    // after ASK_BOUND (a slow link's round trip and then some). A terminal
    // that once let that bound pass is taken as one that answers nothing:
    // later questions are still sent, but not waited for. Keys typed
    // meanwhile wait as always; replies that came before the questions were
    // sent are dropped first. A terminal that cannot be asked (a door's
    // caller, a pipe) is sent nothing and answers nothing.
    static constexpr std::chrono::milliseconds ASK_BOUND{1500};
    struct Answers {
        // Every reply that came, each whole from its ESC, in order; DA1's
        // own answer is not among them.
        std::vector<std::string> replies;
        // DA1's answer (ESC [ ? ... c) when it came in time.
        std::optional<std::string> device_attributes;
    };
    virtual Answers ask(std::string_view questions) {
        (void)questions;
        return {};
    }
    // How the screen's colours are sent, for a host that sends colours of
    // its own: never `automatic`.
    virtual Colours colours() const { return Colours::truecolor; }
    // How keys are reported. `legacy`: as the terminal sends them by
    // default. `every_key_escaped`: the kitty keyboard protocol's flags 1, 4
    // and 8 pushed onto its stack (every key as CSI u, the keypad's keys
    // apart from the main block's, NUM LOCK among the modifiers), for a
    // terminal that answered `CSI ? u`. The flags are popped whenever the
    // terminal is given back (a stop, the end, a crash) and pushed again
    // when it is taken back; keys decode to the same PcKeys either way, the
    // keypad's with the keypad's scan codes.
    enum class KeyReports { legacy, every_key_escaped };
    virtual void set_key_reports(KeyReports reports) { (void)reports; }
};

}  // namespace console
