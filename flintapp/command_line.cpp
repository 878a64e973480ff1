/*
 * Sorts the arguments in one pass into the door's own settings and a remainder for
 * console::parse_options. Checks between settings, and defaults that depend on them, wait until
 * the pass is over, so --idle may stand before --door or after it. The first error is the one
 * kept; after an error in the pass the console options and the defaults stay unset, so a caller
 * must look at error first.
 */
#include "flintapp/command_line.h"

#include <charconv>
#include <filesystem>
#include <string_view>
#include <vector>

namespace flintapp {

CommandLine parse_command_line(std::span<const char* const> args) {
    CommandLine c;
    std::vector<const char*> rest;
    std::optional<long> idle;
    auto value = [&](std::size_t& i, std::string_view a, std::string_view name,
                     const char* what) -> std::optional<std::string> {
        // An empty value as in --dir= is returned as an empty text; for --dir and --log the checks
        // after the loop refuse it.
        if (a.size() > name.size() && a[name.size()] == '=')
            return std::string(a.substr(name.size() + 1));
        if (a == name && i + 1 < args.size() && args[i + 1] != nullptr)
            return std::string(args[++i]);
        if (c.error.empty()) c.error = std::string(name) + " needs " + what;
        return std::nullopt;
    };
    auto is = [](std::string_view a, std::string_view name) {
        // Requiring the = keeps --directory from matching --dir, so it goes to the console's
        // options.
        return a == name ||
               (a.starts_with(name) && a.size() > name.size() && a[name.size()] == '=');
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == nullptr) continue;
        const std::string_view a(args[i]);
        if (is(a, "--door")) {
            if (auto v = value(i, a, "--door", "the path of the BBS's drop file")) c.door = *v;
        } else if (a == "--local") {
            c.local = true;
        } else if (is(a, "--log")) {
            if (auto v = value(i, a, "--log", "the path of the log file")) c.log = *v;
        } else if (is(a, "--dir")) {
            if (auto v = value(i, a, "--dir", "the directory for application files"))
                c.directory = *v;
        } else if (is(a, "--idle")) {
            if (auto v = value(i, a, "--idle", "a number of minutes")) {
                long n = -1;
                const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
                // A value such as 5x stops short of its end and is refused; 1440 still passes.
                if (v->empty() || ec != std::errc{} || end != v->data() + v->size() || n < 0 ||
                    n > 24 * 60) {
                    if (c.error.empty())
                        c.error =
                            "--idle needs a number of minutes from 0 to 1440, not \"" + *v + "\"";
                } else {
                    idle = n;
                }
            }
        } else {
            rest.push_back(args[i]);
        }
    }
    if (!c.error.empty()) return c;
    if (c.directory.empty()) c.error = "--dir needs the directory for application files";
    if (c.log && c.log->empty() && c.error.empty())
        c.error = "--log needs the path of the log file";
    if (c.local && c.door && c.error.empty())
        c.error = "--local runs without a drop file: give --local or --door, not both";
    c.console = console::parse_options(rest);
    // Comes after parse_options, whose result replaces the whole of c.console.
    if (c.door) c.console.cp437 = true;
    if (idle) {
        // With --idle 0 the limit stays empty, meaning none, whereas a session without --idle gets
        // five minutes.
        if (*idle > 0) c.idle = std::chrono::minutes(*idle);
    } else if (door_session(c)) {
        c.idle = DOOR_IDLE;
    }
    // Beside the applications' directory, not in it: the callers' names stay
    // out of a directory that may be offered for download.
    if (!c.log && door_session(c))
        c.log =
            (std::filesystem::path(c.directory) / ".." / DEFAULT_LOG).lexically_normal().string();
    // With --dir apps the default log is flintapp.log; with the default directory it is
    // ../flintapp.log.
    return c;
}

}  // namespace flintapp
