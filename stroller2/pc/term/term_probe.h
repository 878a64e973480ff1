#pragma once
// What the terminal host asks a terminal before it draws, and what it makes
// of the answers. Pure: the host sends the questions through the terminal's
// ask() (which adds the request for the device attributes and waits for
// their answer) and feeds the replies in.
//
// Only questions a terminal of that kind understands go out, and only those
// the choice in hand needs:
// - the Linux console (TERM linux...) takes ESC P and unknown strings for
//   palette changes, and GNU screen draws no pictures and passes no
//   questions on: both are asked nothing but the device attributes, and
//   only when the protocol is left to them;
// - kitty's graphics query (an APC string) goes only to a terminal that has
//   shown it may take it: TERM xterm-kitty, or an XTVERSION answer naming
//   kitty, WezTerm or ghostty. Never inside tmux or screen, which take an
//   APC string as the pane's title;
// - XTVERSION only where it can lead to that query; the cell size (CSI 16 t)
//   only where the terminal's size in pixels is unknown; the sixel geometry
//   (XTSMGRAPHICS) only where sixel may be drawn (not in kitty, by its
//   TERM, nor for another protocol chosen); the keyboard protocol's
//   query (CSI ? u) only outside a multiplexer, which answers it for nobody.
// So at most two rounds: the first with all of these, a second with
// kitty's query alone for a terminal that named itself in the first.
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal.h"
#include "console/terminal_environment.h"
#include "stroller2/pc/term/terminal_pictures.h"

namespace pc::term {

// What the environment says of the terminal before anything is asked.
using Environment = console::TerminalEnvironment;

// The questions of the first round (the device attributes are added by
// ask()); nothing when not even the attributes are worth asking.
// `forced`: the protocol chosen on the command line; `pixels_known`: the
// terminal's size in pixels is known without asking.
std::optional<std::string> first_questions(const Environment& env, std::optional<Protocol> forced,
                                           bool pixels_known);

// What the answers say.
struct ProbeAnswers {
    // The device attributes came: the terminal answers questions.
    bool answered = false;
    bool sixel = false;  // the attributes include 4
    bool kitty = false;  // kitty's graphics query was answered OK
    // The name and version XTVERSION gave, as given.
    std::string version;
    // One cell's size in pixels, where the terminal gave one a font can have.
    std::optional<int> cell_w;
    std::optional<int> cell_h;
    // The largest sixel image the terminal draws, as it says (XTSMGRAPHICS),
    // held to SIXEL_MOST.
    std::optional<int> sixel_max_w;
    std::optional<int> sixel_max_h;
    // It answered CSI ? u: it speaks the kitty keyboard protocol.
    bool key_reports = false;

    // One reply as the terminal sent it, whole from its ESC; replies to
    // anything else are left alone.
    void feed(std::string_view reply);
    // All of one round's answers.
    void take(const console::Terminal::Answers& answers);
    // Kitty's graphics when it answered, else sixel, else half blocks.
    Protocol protocol() const;
};

// The second round: kitty's graphics query alone, for a terminal whose
// XTVERSION answer names one that may take it; empty when there is none.
std::string second_questions(const Environment& env, std::optional<Protocol> forced,
                             const ProbeAnswers& first);

}  // namespace pc::term
