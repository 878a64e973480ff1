#pragma once
// The command line both programs share: --help, --version and how to speak
// to the terminal, and the reading of a program's options. Pure: the caller
// hands in the arguments and the terminal's COLORTERM capability.
//
//   --help               print usage and leave
//   --version            print the version and leave
//   --colors=16          the 16 ANSI colours, shaded by the terminal's theme
//   --colors=256         the 256-colour palette's fixed entries nearest the VGA's
//   --colors=truecolor   the VGA's own RGB values
//   --cp437              CP437 bytes instead of UTF-8 (BBS terminals, doors)
//
// An argument that starts with "--" and is none of a program's options is an
// unknown option, which the program refuses (as GNU programs do); any other
// argument, a --colors value among them, is ignored, as in DOS. Of repeated
// options the last counts.
#include <climits>
#include <functional>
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

// ---- A program's options ---------------------------------------------------

// What an option is told apart by when it is found; a program numbers its
// own from PROGRAM_OPTION on.
enum OptionId : int {
    HELP_OPTION = CHAR_MAX + 1,
    VERSION_OPTION,
    COLORS_OPTION,
    CP437_OPTION,
    UNKNOWN_OPTION,  // an argument that starts with "--" and is no option
    PROGRAM_OPTION = CHAR_MAX + 64,
};

// Whether an option takes a value: `required` as "--name=value" or as the
// next argument ("--name value"), `optional` only after "=".
enum class Argument { none, required, optional };

// One line of a program's options as --help lists them. A program's table of
// these is the one list of its options: the reader knows them from it and
// --help prints it.
struct OptionRow {
    const char* name;  // without the dashes
    Argument argument;
    int id;
    const char* shown;  // what --help shows after the name: "=16", " DIR" or ""
    // Its lines in --help, '\n' between them; null: listed on one line with
    // the next row, which says what both do.
    const char* help;
};

// An option found on the command line.
struct FoundOption {
    int id;                 // its row's, or UNKNOWN_OPTION
    const char* value;      // its value; null when it has none
    std::string_view text;  // the argument as given ("--dir", "--colors=16")
};

// Reads `args` against `rows`, in order, and hands each option found to
// `take`. A name must be given whole (an abbreviation is an unknown option);
// a value missing comes as a null value. Arguments that do not start with
// "--", "--" itself among them, are passed over, and options after them are
// still read.
void scan_options(std::span<const char* const> args, std::span<const OptionRow> rows,
                  const std::function<void(const FoundOption&)>& take);

// A value of an option by its name on the command line.
template <typename Value>
struct Named {
    std::string_view name;
    Value value;
};

// --colors' values.
inline constexpr Named<Colours> COLOURS_NAMED[] = {
    {"16", Colours::ansi16},
    {"256", Colours::palette256},
    {"truecolor", Colours::truecolor},
};

// Takes one of the options every program has (--help, --version, --colors
// with a value after "=", --cp437, and an unknown one, of which the first is
// kept) into `options`; false for any other.
bool take_shared_option(const FoundOption& found, Options& options);

// The rows as --help lists them: each option from the third column, its help
// from `column` on (on a line of its own below a longer option).
std::string option_help(std::span<const OptionRow> rows, std::size_t column);

}  // namespace console
