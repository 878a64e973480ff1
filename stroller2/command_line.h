#pragma once
// STROLLER2's command line: the console's --help and --version, the colours
// the terminal is spoken to in, and where mode 0x13 is drawn.
//
//   --graphics=auto       a window when a window system answers, else the
//                         terminal (the default)
//   --graphics=window     a window only
//   --graphics=terminal   the terminal, in whatever it draws best
//   --graphics=kitty      the terminal, in kitty's graphics protocol
//   --graphics=sixel      the terminal, in sixel
//   --graphics=symbols    the terminal, in half blocks
//   --colors=16|256|truecolor
//                         the dialogue's, the closing message's and the half
//                         blocks' colours: the 16 standard ones, the
//                         256-colour palette's nearest, 24-bit RGB; without
//                         it the terminal is asked, as FLiNTAPP asks it
//
// Each value also comes as the next argument ("--graphics kitty"). A missing
// or unknown value is an error; the console's --help and --version are read
// with them. Of repeated options the last counts.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/options.h"
#include "stroller2/pc/term/terminal_pictures.h"

namespace stroller2 {

enum class Graphics { automatic, window, terminal, kitty, sixel, symbols };

struct CommandLine {
    console::Options console;  // its colours: automatic unless --colors
    Graphics graphics = Graphics::automatic;
    std::string error;  // what is wrong with the command line, if anything
};

CommandLine parse_command_line(std::span<const char* const> args);

// The options, one row for each line of --help's list.
std::span<const console::OptionRow> option_rows();

// What --help prints, naming `data_dir` as the pictures' installed folder.
std::string usage(std::string_view data_dir);

// The terminal's protocol the choice forces; nothing when the terminal is
// to be asked (or no terminal is chosen).
std::optional<pc::term::Protocol> forced_protocol(Graphics graphics);

// What the environment says of a window system: DISPLAY (X11),
// WAYLAND_DISPLAY and SDL_VIDEODRIVER (a driver the user chose), each set
// and not empty.
struct Desktop {
    bool x11 = false;
    bool wayland = false;
    bool video_driver = false;
    static Desktop of_process();
};

// Whether the window library is to be started at all: for a window asked
// for, or, by default, where a window system may answer. Without one it is
// never started, so that nothing of it (its messages on standard error
// among them) comes before the terminal draws instead.
bool tries_window(Graphics graphics, const Desktop& desktop);

}  // namespace stroller2
