#pragma once
// How a terminal is spoken to: the characters' encoding and how colours are
// sent. What the Renderer follows, and what a Terminal says it shows.

namespace console {

// How colours are sent. `automatic` is the choice left to the terminal
// (TtyTerminal asks it); a Renderer given it sends the 16 colours.
enum class Colours { automatic, ansi16, palette256, truecolor };

// How the terminal is spoken to.
struct Style {
    // UTF-8 only: a CP437 terminal always gets the 16 ANSI colours.
    Colours colours = Colours::ansi16;
    bool cp437 = false;  // CP437 bytes instead of UTF-8, for BBS terminals
    friend bool operator==(const Style&, const Style&) = default;
};

}  // namespace console
