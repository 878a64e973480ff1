// FLiNTAPP on a real terminal, or as a BBS door.
#include <langinfo.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "console/conio.h"
#include "console/door/call_limits.h"
#include "console/door/drop_file.h"
#include "console/options.h"
#include "console/terminal_environment.h"
#include "console/tty_terminal.h"
#include "console/version.h"
#include "flintapp/app_file.h"
#include "flintapp/command_line.h"
#include "flintapp/session_log.h"
#include "flintapp/shell.h"

namespace {

constexpr auto STALLED_CALLER = std::chrono::minutes(2);

constexpr char VERSION[] = "flintapp " FLINT_VERSION "\n";

constexpr char NEEDS_ANSI[] =
    "FLiNTAPP needs ANSI graphics: please turn ANSI on and open the door again.\r\n";

// A message on standard error and the status of a command line that
// cannot be used.
int refuse(const std::string& why) {
    console::report("flintapp: " + why + "\n");
    return 2;
}

// Whether two descriptors are the same open file, or the same terminal.
bool same_file(int a, int b) {
    struct stat sa {
    }, sb{};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The session's record, kept by the door, and its end: its line in the
// log, if there is one, and its status.
class Sessions {
  public:
    explicit Sessions(const flintapp::CommandLine& line) : line_(line) {}
    // The recorder notes into this object's own record.
    Sessions(const Sessions&) = delete;
    Sessions& operator=(const Sessions&) = delete;

    flintapp::Session& record() { return record_; }
    // What the program tells of the session, noted in the record.
    flintapp::Journal& journal() { return recorder_; }

    // A message for the sysop: into the log, and onto standard error unless
    // that is the caller's own stream (a BBS may give a door one descriptor
    // for all three).
    void tell_sysop(const std::string& text, int caller_socket = -1) {
        record_.message = text;
        const bool to_caller =
            line_.door &&
            (same_file(STDERR_FILENO, STDIN_FILENO) || same_file(STDERR_FILENO, STDOUT_FILENO) ||
             (caller_socket >= 0 && same_file(STDERR_FILENO, caller_socket)));
        if (!to_caller) console::report("flintapp: " + text + "\n");
    }

    int end(int status, std::optional<flintapp::Ending> ending = std::nullopt) {
        record_.ending = ending ? *ending : flintapp::ending_of(status);
        if (!line_.log) return status;
        const std::string text = flintapp::log_line(record_, std::time(nullptr));
        if (const auto problem = flintapp::append_to_log(*line_.log, text))
            console::report("flintapp: " + *problem + "\n");
        return status;
    }

    // A drop file that cannot be used.
    int refuse(const std::string& why, int caller_socket = -1) {
        tell_sysop(why, caller_socket);
        return end(2);
    }

  private:
    const flintapp::CommandLine& line_;
    flintapp::Session record_;
    flintapp::SessionRecorder recorder_{record_};
};

// The sysop at the keyboard, for the log of a local session.
std::string sysop_name() {
    if (const struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
    if (const char* user = std::getenv("USER"); user && *user) return user;
    return "sysop";
}

// A terminal whose locale's characters are not UTF-8 is sent CP437.
bool locale_is_utf8() {
    std::setlocale(LC_CTYPE, "");
    const std::string_view codeset = ::nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
    return codeset == "UTF-8";
}

// What the terminal is opened with.
struct Call {
    console::Options options;  // the command line's, CP437 for a local terminal without UTF-8
    console::Link link;        // the caller's line: standard I/O or the door's telnet socket
    console::CallLimits limits;
};

// The command line's own answers, before the terminal is touched (no raw
// mode, no clearing): a refusal, the help or the version. Their status, or
// nothing when the program goes on.
std::optional<int> answered_by_command_line(const flintapp::CommandLine& line) {
    if (!line.error.empty()) return refuse(line.error);
    if (!line.console.unknown.empty())
        return refuse("unknown option " + line.console.unknown + " (flintapp --help lists them)");
    return console::print_info(line.console, flintapp::usage(), VERSION);
}

// --dir must name a directory. The status when it does not; a door tells
// the sysop, without a log line beside a directory that is not there.
std::optional<int> refuse_missing_directory(const flintapp::CommandLine& line, Sessions& sessions) {
    std::error_code ec;
    if (std::filesystem::is_directory(line.directory, ec)) return std::nullopt;
    const std::string why =
        "--dir " + line.directory + ": " + (ec ? ec.message() : std::string("not a directory"));
    if (!flintapp::door_session(line)) return refuse(why);
    sessions.tell_sysop(why);
    return 2;
}

Call call_for(const flintapp::CommandLine& line) {
    Call call;
    call.options = line.console;
    if (line.local && !locale_is_utf8()) call.options.cp437 = true;
    call.limits.idle = line.idle;
    return call;
}

// As a door: the drop file's node and caller into the record, its line and
// time left into the call. The status when the session ends here: a drop
// file that cannot be used, or a caller without ANSI.
std::optional<int> open_door(const std::string& drop_file, Sessions& sessions, Call& call) {
    const auto read = console::read_drop_file(drop_file);
    if (const auto* why = std::get_if<std::string>(&read)) return sessions.refuse(*why);
    const auto& drop = std::get<console::DropFile>(read);
    sessions.record().node = std::to_string(drop.node);
    sessions.record().caller = drop.caller;
    call.link.door = true;
    // A caller who takes nothing for as long as they may sit without a
    // key has gone (when they may sit for ever: two minutes).
    call.link.stall = call.limits.idle ? *call.limits.idle : STALLED_CALLER;
    if (drop.telnet) {
        if (!console::is_socket(drop.socket))
            return sessions.refuse(drop_file + " line 2 (socket handle): " +
                                   std::to_string(drop.socket) + " is not an open socket");
        call.link.telnet_socket = drop.socket;
    }
    if (!drop.ansi) {
        console::send_line(call.link, NEEDS_ANSI);
        return sessions.end(0, flintapp::Ending::no_ansi);
    }
    call.limits.time_left = drop.time_left;
    return std::nullopt;
}

// FLiNTAPP on the terminal, through the call's limits when it has any; its
// exit status.
int run_program(console::Terminal& terminal, const console::CallLimits& limits,
                flintapp::Journal& journal) {
    std::optional<console::LimitedTerminal> limited;
    if (limits.time_left || limits.idle) limited.emplace(terminal, limits);
    const auto bound =
        console::bind(limited ? static_cast<console::Terminal&>(*limited) : terminal);
    try {
        const int status = flintapp::main(journal);
        // The farewell is sent here, not first by the destructors: a
        // caller who no longer takes output (the time ran out on a
        // stalled link) has gone, as after a hangup.
        console::present();
        return status;
    } catch (const console::Terminated& t) {
        return t.status;
    }
}

// The terminal opened for the call, the program run on it, and the
// session ended; its status.
int run_on_terminal(const Call& call, Sessions& sessions) {
    int status = 0;
    try {
        console::TtyTerminal terminal(
            "FLiNTAPP",
            console::style_for(call.options,
                               console::TerminalEnvironment::of_process().colorterm_in_force()),
            call.link);
        status = run_program(terminal, call.limits, sessions.journal());
    } catch (const console::TerminalUnusable& unusable) {
        // A refusal, not a hangup: the terminal has said so on standard
        // error in its own line, and the log keeps the reason.
        sessions.record().message = unusable.reason;
        return sessions.end(2);
    } catch (const console::Terminated& t) {
        status = t.status;
    }
    // A failed write was shown to the caller; the sysop reads it here.
    const std::string& message = sessions.record().message;
    if (!message.empty()) sessions.tell_sysop(message, call.link.telnet_socket);
    return sessions.end(status);
}

}  // namespace

int main(int argc, char** argv) {
    const flintapp::CommandLine line = flintapp::parse_command_line(
        std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    if (const std::optional<int> status = answered_by_command_line(line)) return *status;

    Sessions sessions(line);
    if (line.local) {
        sessions.record().node = "local";
        sessions.record().caller = sysop_name();
    }
    if (const std::optional<int> status = refuse_missing_directory(line, sessions)) return *status;
    flintapp::set_file_policy({line.directory, flintapp::door_session(line)});

    Call call = call_for(line);
    if (line.door) {
        if (const std::optional<int> status = open_door(*line.door, sessions, call)) return *status;
    }
    return run_on_terminal(call, sessions);
}
