#pragma once
// FLiNTAPP's command line: the console's options and the door's.
//
//   --door PATH      run as a BBS door; PATH is the drop file the BBS wrote
//                    (DOOR32.SYS, DOOR.SYS or DORINFOn.DEF); implies --cp437
//   --dir DIR        where application files go (default: the current one)
//   --local          a door session in this terminal, without a drop file
//   --log FILE       the sysop's log of sessions (default: flintapp.log
//                    beside --dir, DIR/../flintapp.log, as a door or a local
//                    session; none otherwise)
//   --idle MINUTES   end the call after this long without a key (default 5
//                    as a door or a local session, never otherwise; 0: never)
//
// Each takes its value as the next argument or after "=". A missing or bad
// value is an error; the console's options are read with them.
#include <chrono>
#include <optional>
#include <span>
#include <string>

#include "console/options.h"

namespace flintapp {

struct CommandLine {
    console::Options console;
    std::optional<std::string> door;  // the drop file
    bool local = false;               // a door session in the sysop's own terminal
    std::optional<std::string> log;   // the sysop's log
    std::string directory = ".";
    std::optional<std::chrono::minutes> idle;  // nothing: no idle limit
    std::string error;                         // what is wrong with the command line, if anything
};

// The default idle limit of a door.
inline constexpr std::chrono::minutes DOOR_IDLE{5};

// The log's name beside --dir when --log names none.
inline constexpr char DEFAULT_LOG[] = "flintapp.log";

CommandLine parse_command_line(std::span<const char* const> args);

// The options, one row for each line of --help's list.
std::span<const console::OptionRow> option_rows();

// What --help prints.
std::string usage();

// A door session: through a drop file or --local.
inline bool door_session(const CommandLine& c) {
    return c.door.has_value() || c.local;
}

}  // namespace flintapp
