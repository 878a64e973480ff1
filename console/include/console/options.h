#pragma once
// The command line both programs share: --help, --version and how to speak
// to the terminal. Pure: the caller hands in the arguments and the
// terminal's COLORTERM capability.
//
//   --help               print usage and leave
//   --version            print the version and leave
//   --colors=16          the 16 ANSI colours, shaded by the terminal's theme
//   --colors=256         the 256-colour palette's fixed entries nearest the VGA's
//   --colors=truecolor   the VGA's own RGB values
//   --cp437              CP437 bytes instead of UTF-8 (BBS terminals, doors)
//
// An argument that starts with "--" and is none of these is an unknown
// option, which the program refuses (as GNU programs do); any other argument,
// a --colors value among them, is ignored, as in DOS. Of repeated options the
// last counts.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/renderer.h"

namespace console {

struct Options {
    bool help = false;
    bool version = false;
    Colours colours = Colours::automatic;
    bool cp437 = false;
    std::string unknown;  // the first unknown "--" option, if any
    friend bool operator==(const Options&, const Options&) = default;
};

// The arguments after the program's name. Without `terminal_options` only
// --help and --version are known (a program that has no terminal styles).
Options parse_options(std::span<const char* const> args, bool terminal_options = true);

// Prints the usage or the version when they are asked for and gives the
// program's exit status (1 when standard output would not take them);
// nothing when the program is to run.
std::optional<int> print_info(const Options& options, std::string_view usage,
                              std::string_view version);

// The terminal style the options ask for. Automatic colours stay automatic
// (the terminal is asked) unless COLORTERM (null when unset) announces
// 24-bit colour.
Style style_for(const Options& options, const char* colorterm);

}  // namespace console
