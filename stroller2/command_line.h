#pragma once
// STROLLER2's command line: the console's --help and --version, and where
// mode 0x13 is drawn.
//
//   --graphics=auto       a window when a window system answers, else the
//                         terminal (the default)
//   --graphics=window     a window only
//   --graphics=terminal   the terminal, in whatever it draws best
//   --graphics=kitty      the terminal, in kitty's graphics protocol
//   --graphics=sixel      the terminal, in sixel
//   --graphics=symbols    the terminal, in half blocks in true colour
//
// The value also comes as the next argument ("--graphics kitty"). A missing
// or unknown value is an error; any other argument is left to the console's
// options. Of repeated options the last counts.
#include <optional>
#include <span>
#include <string>

#include "console/options.h"
#include "stroller2/pc/term/terminal_pictures.h"

namespace stroller2 {

enum class Graphics { automatic, window, terminal, kitty, sixel, symbols };

struct CommandLine {
    console::Options console;
    Graphics graphics = Graphics::automatic;
    std::string error;  // what is wrong with the command line, if anything
};

CommandLine parse_command_line(std::span<const char* const> args);

// The terminal's protocol the choice forces; nothing when the terminal is
// to be asked (or no terminal is chosen).
std::optional<pc::term::Protocol> forced_protocol(Graphics graphics);

}  // namespace stroller2
