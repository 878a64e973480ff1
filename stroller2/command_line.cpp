/*
 * Turns the arguments into a CommandLine and builds the --help text. The OPTIONS rows serve both:
 * the console's scanner matches arguments against them, and usage sets them between fixed texts. A
 * bad value leaves its message in the result's error while the other fields stay filled, so a
 * caller has to check error first. The graphics choice then decides whether a window is tried and
 * which protocol is forced; the window system's variables come in through Desktop::of_process.
 */
#include "stroller2/command_line.h"

#include <cstdlib>
#include <string_view>

namespace stroller2 {

namespace {

using console::Argument;
using console::Named;

// The switch in parse_command_line tells options apart by this number alone, so it has to differ
// from the console's ids.
enum : int { GRAPHICS_OPTION = console::PROGRAM_OPTION };

// The order here is the order in which an error message names the values. OPTIONS and USAGE_HEAD
// spell the same names by hand, so a new value has to be added there too.
constexpr Named<Graphics> GRAPHICS[] = {
    {"auto", Graphics::automatic}, {"window", Graphics::window}, {"terminal", Graphics::terminal},
    {"kitty", Graphics::kitty},    {"sixel", Graphics::sixel},   {"symbols", Graphics::symbols},
};

// The options as --help lists them.
constexpr console::OptionRow OPTIONS[] = {
    {"graphics", Argument::required, GRAPHICS_OPTION, "=auto",
     "a window when a window system answers (DISPLAY or\n"
     "WAYLAND_DISPLAY is set), else the terminal (the default)"},
    {"graphics", Argument::required, GRAPHICS_OPTION, "=window", "a window only"},
    {"graphics", Argument::required, GRAPHICS_OPTION, "=terminal",
     "inside the terminal, in what it draws: kitty's\n"
     "graphics, else sixel, else half blocks"},
    {"graphics", Argument::required, GRAPHICS_OPTION, "=kitty", nullptr},
    {"graphics", Argument::required, GRAPHICS_OPTION, "=sixel", nullptr},
    {"graphics", Argument::required, GRAPHICS_OPTION, "=symbols",
     "inside the terminal, in that protocol (symbols: half\n"
     "blocks, which every terminal shows)"},
    {"colors", Argument::required, console::COLORS_OPTION, "=16",
     "the terminal's 16 colours, shaded by its theme"},
    {"colors", Argument::required, console::COLORS_OPTION, "=256",
     "the 256-colour palette's fixed entries nearest the\n"
     "picture's colours"},
    {"colors", Argument::required, console::COLORS_OPTION, "=truecolor",
     "the colours themselves, as 24-bit RGB\n"
     "(for the dialogue, the closing message and the half\n"
     "blocks; without it the terminal is asked)"},
    {"help", Argument::none, console::HELP_OPTION, "", "show this text"},
    {"version", Argument::none, console::VERSION_OPTION, "", "show the version"},
};

// --help's column for the options' help.
constexpr std::size_t HELP_COLUMN = 23;

// --help around the options' list; the pictures' installed folder goes
// between the first two.
constexpr char USAGE_HEAD[] =
    "Usage: stroller2 [--graphics=auto|window|terminal|kitty|sixel|symbols]\n"
    "                 [--colors=16|256|truecolor]\n"
    "       stroller2 --help | --version\n"
    "A figure walks across four scenes in a window, or inside the terminal. A\n"
    "short dialogue in the terminal first asks for the input device (1 keyboard,\n"
    "2 mouse) and the speed (1 super, 2 normal, 3 turtle).\n"
    "The pictures ship.res and b0.res to b3.res are read from the current\n"
    "directory, else from ../share/stroller2 beside the program, else from\n";

// Opens with the full stop that ends the sentence begun in USAGE_HEAD, so the folder and that stop
// share a line.
constexpr char USAGE_MIDDLE[] =
    ".\n"
    "\n"
    "Options:\n";

constexpr char USAGE_TAIL[] =
    "Other arguments are ignored; an unknown --option or a --graphics or --colors\n"
    "value it does not know is refused with status 2.\n"
    "Pictures in the terminal: xterm -ti vt340 and others that speak sixel (foot,\n"
    "WezTerm, mlterm, Konsole), kitty and others that speak its graphics; over\n"
    "ssh too (ssh host stroller2 in such a terminal).\n"
    "\n"
    "Keys: the arrow keys walk, the keypad's centre key stops, Enter ends the demo;\n"
    "with the mouse, moving walks, the right button stops, the left button ends.\n"
    "In the window:\n"
    "  Alt+Enter            full screen and back\n"
    "  Ctrl+F5              save the picture as stroller2-NNN.png in the current\n"
    "                       directory (else in $XDG_PICTURES_DIR or $HOME)\n"
    "  Ctrl+F10             release the mouse, and take it back\n"
    "  Ctrl+F11, Ctrl+F12   a slower, a faster pause\n";

// Puts " or " before the last name and commas between the others: GRAPHICS gives "auto, window,
// terminal, kitty, sixel or symbols". A single name stands bare, and an empty list gives an empty
// string.
template <typename Value>
std::string choice_names(std::span<const Named<Value>> choices) {
    std::string names;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) names += i + 1 == choices.size() ? " or " : ", ";
        names += choices[i].name;
    }
    return names;
}

// The value of an option that takes one of `choices` into `into`; else sets
// `error` for a missing or unknown value, unless an earlier error is there.
template <typename Value>
void choose(const console::FoundOption& found, std::string_view name,
            std::span<const Named<Value>> choices, Value& into, std::string& error) {
    // A match is stored even after an earlier error, which stays. The null test comes first
    // because a missing value has no text to compare.
    for (const Named<Value>& c : choices)
        if (found.value != nullptr && found.value == c.name) {
            into = c.value;
            return;
        }
    // The first mistake is the one reported: after a bad --graphics, a bad --colors adds nothing.
    // In either case the target keeps its former value.
    if (!error.empty()) return;
    error = found.value != nullptr ? std::string(name) + " takes " + choice_names(choices) +
                                         ", not \"" + found.value + "\""
                                   : std::string(name) + " needs one of " + choice_names(choices);
}

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

}  // namespace

CommandLine parse_command_line(std::span<const char* const> args) {
    CommandLine c;
    console::Colours chosen = console::Colours::automatic;
    // Called for each option found. A later valid value overwrites an earlier one: kitty then
    // sixel leaves sixel, but kitty then an unknown value leaves kitty together with an error.
    console::scan_options(args, OPTIONS, [&](const console::FoundOption& found) {
        switch (found.id) {
            case GRAPHICS_OPTION:
                choose<Graphics>(found, "--graphics", GRAPHICS, c.graphics, c.error);
                break;
            case console::COLORS_OPTION:
                choose<console::Colours>(found, "--colors", console::COLOURS_NAMED, chosen,
                                         c.error);
                break;
            default:
                console::take_shared_option(found, c.console);
        }
    });
    // Set after the scan, so this replaces whatever the shared options hold in that field; without
    // --colors it is automatic.
    c.console.colours = chosen;
    return c;
}

std::span<const console::OptionRow> option_rows() {
    return OPTIONS;
}

std::string usage(std::string_view data_dir) {
    std::string text = USAGE_HEAD;
    text += data_dir;
    text += USAGE_MIDDLE;
    text += console::option_help(OPTIONS, HELP_COLUMN);
    text += USAGE_TAIL;
    return text;
}

std::optional<pc::term::Protocol> forced_protocol(Graphics graphics) {
    switch (graphics) {
        case Graphics::kitty:
            return pc::term::Protocol::kitty;
        case Graphics::sixel:
            return pc::term::Protocol::sixel;
        case Graphics::symbols:
            return pc::term::Protocol::symbols;
        // Takes in automatic, window and terminal. A Graphics value added later also lands here
        // unnoticed until it gets its own case.
        default:
            return std::nullopt;
    }
}

Desktop Desktop::of_process() {
    return Desktop{.x11 = set("DISPLAY"),
                   .wayland = set("WAYLAND_DISPLAY"),
                   .video_driver = set("SDL_VIDEODRIVER")};
}

bool tries_window(Graphics graphics, const Desktop& desktop) {
    // An explicit window is tried even with no variable set. The variables count only for
    // automatic, where one of the three is enough; the terminal choices give false even with
    // DISPLAY set.
    if (graphics == Graphics::window) return true;
    if (graphics != Graphics::automatic) return false;
    return desktop.x11 || desktop.wayland || desktop.video_driver;
}

}  // namespace stroller2
