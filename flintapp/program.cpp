// FLiNTAPP on a real terminal, or as a BBS door.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <variant>

#include "console/call_limits.h"
#include "console/conio.h"
#include "console/drop_file.h"
#include "console/options.h"
#include "console/tty_terminal.h"
#include "console/version.h"
#include "flintapp/app_file.h"
#include "flintapp/command_line.h"
#include "flintapp/shell.h"

namespace {

constexpr char kUsage[] =
    "Usage: flintapp [--colors=16|--colors=truecolor] [--cp437] [--dir DIR]\n"
    "       flintapp --door DROPFILE [--dir DIR] [--idle MINUTES]\n"
    "       flintapp --help | --version\n"
    "FLiNT's application generator: choose a role, answer its questionnaire, and\n"
    "the application file (CP437 text, CR LF line breaks) is written into the\n"
    "directory --dir names, or the current directory without it.\n"
    "\n"
    "Options:\n"
    "  --colors=16         the terminal's 16 colours, as its theme shades them\n"
    "  --colors=truecolor  the VGA's own colours as 24-bit RGB (the default when\n"
    "                      COLORTERM is truecolor or 24bit)\n"
    "  --cp437             CP437 characters instead of UTF-8, for BBS terminals\n"
    "  --door DROPFILE     run as a BBS door with the BBS's DOOR32.SYS, DOOR.SYS\n"
    "                      or DORINFO1.DEF (implies --cp437; a telnet socket named\n"
    "                      in DOOR32.SYS is used instead of standard I/O)\n"
    "  --dir DIR           where application files go (default: the current\n"
    "                      directory); as a door an earlier one is kept and the\n"
    "                      new one numbered\n"
    "  --idle MINUTES      end the call after this many minutes without a key,\n"
    "                      0 to 1440 (default 5 as a door, never otherwise; 0: never)\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "Other arguments are ignored; an unknown --option is refused with status 2.\n"
    "\n"
    "Keys: Up and Down (or H and P) choose a menu entry, Enter takes it, Esc\n"
    "leaves. In the questionnaires type each answer and press Enter; Backspace\n"
    "erases.\n";

constexpr auto kStalledCaller = std::chrono::minutes(2);

constexpr char kVersion[] = "flintapp " FLINT_VERSION "\n";

constexpr char kNeedsAnsi[] =
    "FLiNTAPP needs ANSI graphics: please turn ANSI on and open the door again.\r\n";

// A message on standard error and the status of a command line or drop
// file that cannot be used.
int refuse(const std::string& why) {
    console::report("flintapp: " + why + "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const flintapp::CommandLine line = flintapp::parse_command_line(
        std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    if (!line.error.empty()) return refuse(line.error);
    if (!line.console.unknown.empty())
        return refuse("unknown option " + line.console.unknown + " (flintapp --help lists them)");
    // Answered before the terminal is touched: no raw mode, no clearing.
    if (const std::optional<int> status = console::print_info(line.console, kUsage, kVersion))
        return *status;

    std::error_code ec;
    if (!std::filesystem::is_directory(line.directory, ec))
        return refuse("--dir " + line.directory + ": " +
                      (ec ? ec.message() : std::string("not a directory")));
    flintapp::set_file_policy({line.directory, line.door.has_value()});

    console::Link link;
    console::CallLimits limits;
    limits.idle = line.idle;
    if (line.door) {
        const auto read = console::read_drop_file(*line.door);
        if (const auto* why = std::get_if<std::string>(&read)) return refuse(*why);
        const auto& drop = std::get<console::DropFile>(read);
        link.door = true;
        // A caller who takes nothing for as long as they may sit without a
        // key has gone (when they may sit for ever: two minutes).
        link.stall = limits.idle ? *limits.idle : kStalledCaller;
        if (drop.telnet) {
            if (!console::is_socket(drop.socket))
                return refuse(*line.door + " line 2 (socket handle): " +
                              std::to_string(drop.socket) + " is not an open socket");
            link.telnet_socket = drop.socket;
        }
        if (!drop.ansi) {
            console::send_line(link, kNeedsAnsi);
            return 0;
        }
        limits.time_left = drop.time_left;
    }

    try {
        console::TtyTerminal terminal(
            "FLiNTAPP", console::style_for(line.console, std::getenv("COLORTERM")), link);
        std::optional<console::LimitedTerminal> limited;
        if (limits.time_left || limits.idle) limited.emplace(terminal, limits);
        const auto bound =
            console::bind(limited ? static_cast<console::Terminal&>(*limited) : terminal);
        try {
            const int status = flintapp::main();
            // The farewell is sent here, not first by the destructors: a
            // caller who no longer takes output (the time ran out on a
            // stalled link) has gone, as after a hangup.
            console::present();
            return status;
        } catch (const console::Terminated& t) {
            return t.status;
        }
    } catch (const console::Terminated& t) {
        return t.status;
    }
}
