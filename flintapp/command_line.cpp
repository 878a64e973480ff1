/*
 * Turns the argument list into a CommandLine and builds the help text, both from the one OPTIONS
 * table. The console's scanner hands each option it finds to Given::take, which stores the value
 * or records an error. Only when that pass leaves no error does complete() check the options
 * against each other and fill in the defaults that depend on them. Problems come back as text in
 * CommandLine::error, so a caller has to look there before using the other fields.
 */
#include "flintapp/command_line.h"

#include <charconv>
#include <filesystem>
#include <string_view>

namespace flintapp {

namespace {

// These ids count up from PROGRAM_OPTION and share the table with the console's own, such as
// HELP_OPTION. Given::take tells the two kinds apart by id alone, so no value here may equal a
// console id.
enum : int {
    DOOR_OPTION = console::PROGRAM_OPTION,
    DIR_OPTION,
    LOCAL_OPTION,
    IDLE_OPTION,
    LOG_OPTION,
};

using console::Argument;

// The options as --help lists them.
constexpr console::OptionRow OPTIONS[] = {
    {"colors", Argument::optional, console::COLORS_OPTION, "=16",
     "the terminal's 16 colours, as its theme shades them"},
    {"colors", Argument::optional, console::COLORS_OPTION, "=256",
     "the 256-colour palette's entries nearest the VGA's"},
    {"colors", Argument::optional, console::COLORS_OPTION, "=truecolor",
     "the VGA's own colours as 24-bit RGB\n"
     "(without one of these the terminal is asked at start)"},
    {"cp437", Argument::none, console::CP437_OPTION, "",
     "CP437 characters instead of UTF-8, for BBS terminals"},
    {"door", Argument::required, DOOR_OPTION, " DROPFILE",
     "run as a BBS door with the BBS's DOOR32.SYS, DOOR.SYS\n"
     "or DORINFO1.DEF (implies --cp437; a telnet socket named\n"
     "in DOOR32.SYS is used instead of standard I/O)"},
    {"dir", Argument::required, DIR_OPTION, " DIR",
     "where application files go (default: the current\n"
     "directory); as a door an earlier one is kept and the\n"
     "new one numbered"},
    {"local", Argument::none, LOCAL_OPTION, "",
     "a door session in this terminal, without a drop file:\n"
     "the door's limits, numbered files and log"},
    {"idle", Argument::required, IDLE_OPTION, " MINUTES",
     "end the call after this many minutes without a key,\n"
     "0 to 1440 (default 5 as a door, never otherwise; 0: never)"},
    {"log", Argument::required, LOG_OPTION, " FILE",
     "append a line per session to FILE (default as a door:\n"
     "flintapp.log beside --dir, in its parent directory)"},
    {"help", Argument::none, console::HELP_OPTION, "", "show this text"},
    {"version", Argument::none, console::VERSION_OPTION, "", "show the version"},
};

constexpr char USAGE_HEAD[] =
    "Usage: flintapp [--colors=16|256|truecolor] [--cp437] [--dir DIR] [--log FILE]\n"
    "       flintapp --door DROPFILE [--dir DIR] [--idle MINUTES] [--log FILE]\n"
    "       flintapp --local [--dir DIR] [--idle MINUTES] [--log FILE]\n"
    "       flintapp --help | --version\n"
    "FLiNT's application generator: choose a role, answer its questionnaire, and\n"
    "the application file (CP437 text, CR LF line breaks) is written into the\n"
    "directory --dir names, or the current directory without it.\n"
    "\n"
    "Options:\n";

constexpr char USAGE_TAIL[] =
    "Other arguments are ignored; an unknown --option is refused with status 2.\n"
    "Exit status: 0 farewell, 1 hang-up, 2 a command line, drop file or terminal\n"
    "that cannot be used, 3 the time limit, 4 the idle limit.\n"
    "\n"
    "Keys: Up and Down (or H and P) choose a menu entry, Enter takes it, Esc\n"
    "leaves. In the questionnaires type each answer and press Enter; Backspace\n"
    "erases.\n";

// --help's column for the options' help.
constexpr std::size_t HELP_COLUMN = 22;

// The message for an option given without its value.
const char* missing(int id) {
    // An option that needs a value must have its case here: the empty text of the default, passed
    // to fail(), would leave the error empty and the command line would pass as good.
    switch (id) {
        case DOOR_OPTION:
            return "--door needs the path of the BBS's drop file";
        case DIR_OPTION:
            return "--dir needs the directory for application files";
        case IDLE_OPTION:
            return "--idle needs a number of minutes";
        case LOG_OPTION:
            return "--log needs the path of the log file";
        default:
            return "";
    }
}

// --idle's value: whole minutes, at most a day.
std::optional<long> minutes(std::string_view value) {
    // from_chars takes no leading blank or plus sign and reports overflow through ec. Comparing
    // end with the end of the value refuses trailing text: "5m" stops at the "m". 1440 is
    // accepted, 1441 is not.
    long n = -1;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || ec != std::errc{} || end != value.data() + value.size() || n < 0 ||
        n > 24 * 60)
        return std::nullopt;
    return n;
}

// The options as given; `idle` as written, checked later with the rest.
struct Given {
    CommandLine line;
    // Kept apart from line.idle, where nothing means no limit: here nothing means the option was
    // not given, and 0 that the limit was switched off.
    std::optional<long> idle;

    // The first error stays; later ones are dropped.
    void fail(const std::string& why) {
        if (line.error.empty()) line.error = why;
    }

    void take(const console::FoundOption& found) {
        switch (found.id) {
            case LOCAL_OPTION:
                line.local = true;
                return;
            case DOOR_OPTION:
            case DIR_OPTION:
            case IDLE_OPTION:
            case LOG_OPTION:
                // Tested before take_value, whose std::string parameter cannot be made from a null
                // pointer.
                if (found.value == nullptr) {
                    fail(missing(found.id));
                } else {
                    take_value(found.id, found.value);
                }
                return;
            default:
                console::take_shared_option(found, line.console);
        }
    }

    // A repeated option overwrites the earlier value, so the last one counts, but an error already
    // recorded by a bad --idle remains.
    void take_value(int id, const std::string& value) {
        switch (id) {
            case DOOR_OPTION:
                line.door = value;
                break;
            case DIR_OPTION:
                line.directory = value;
                break;
            case IDLE_OPTION:
                if (const std::optional<long> n = minutes(value)) {
                    idle = n;
                } else {
                    fail("--idle needs a number of minutes from 0 to 1440, not \"" + value + "\"");
                }
                break;
            // Only LOG_OPTION gets here, as take() passes on just four ids. Another option with a
            // value needs its own case, or its value would become the log's path.
            default:
                line.log = value;
        }
    }
};

// What the options given together make of a session, or what is wrong with
// them.
void complete(CommandLine& c, std::optional<long> idle) {
    // Needs no test for an earlier error, since complete() is called only without one; the checks
    // after it keep the first message. The directory also shapes the default log path: "apps"
    // gives "flintapp.log", and "." gives "../flintapp.log".
    if (c.directory.empty()) c.error = "--dir needs the directory for application files";
    if (c.log && c.log->empty() && c.error.empty())
        c.error = "--log needs the path of the log file";
    if (c.local && c.door && c.error.empty())
        c.error = "--local runs without a drop file: give --local or --door, not both";
    if (c.door) c.console.cp437 = true;
    // As a door, --idle 10 gives ten minutes, --idle 0 leaves c.idle empty and so no limit, and no
    // --idle gives DOOR_IDLE.
    if (idle) {
        if (*idle > 0) c.idle = std::chrono::minutes(*idle);
    } else if (door_session(c)) {
        c.idle = DOOR_IDLE;
    }
    // Beside the applications' directory, not in it: the callers' names stay
    // out of a directory that may be offered for download.
    if (!c.log && door_session(c))
        c.log =
            (std::filesystem::path(c.directory) / ".." / DEFAULT_LOG).lexically_normal().string();
}

}  // namespace

CommandLine parse_command_line(std::span<const char* const> args) {
    Given given;
    console::scan_options(args, OPTIONS,
                          [&](const console::FoundOption& found) { given.take(found); });
    // After an error the defaults stay unset, idle limit and log included.
    if (given.line.error.empty()) complete(given.line, given.idle);
    return given.line;
}

// The span points into a constant table that lasts as long as the program, so callers may keep it.
std::span<const console::OptionRow> option_rows() {
    return OPTIONS;
}

std::string usage() {
    return USAGE_HEAD + console::option_help(OPTIONS, HELP_COLUMN) + USAGE_TAIL;
}

}  // namespace flintapp
