// STROLLER2 on a real terminal, in an SDL window or inside the terminal.
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <system_error>

#include "console/conio.h"
#include "console/options.h"
#include "console/terminal_environment.h"
#include "console/tty_terminal.h"
#include "console/version.h"
#include "stroller2/command_line.h"
#include "stroller2/pc/host.h"
#include "stroller2/pc/sdl/sdl_host.h"
#include "stroller2/pc/term/term_host.h"
#include "stroller2/pc/term/term_probe.h"
#include "stroller2/picture_search.h"
#include "stroller2/stroller2.h"

namespace {

constexpr char VERSION[] = "stroller2 " FLINT_VERSION "\n";

// What is wrong with the command line, or nothing when it can be run.
std::optional<std::string> refusal(const stroller2::CommandLine& line) {
    if (!line.console.unknown.empty())
        return "unknown option " + line.console.unknown + " (stroller2 --help lists them)";
    if (!line.error.empty()) return line.error;
    return std::nullopt;
}

// The pictures beside the program first, wherever it was installed or moved
// to, then where it was installed for.
void find_pictures() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    stroller2::set_picture_folders(stroller2::installed_picture_folders(
        ec ? std::string() : self.string(), STROLLER2_DATA_DIR));
}

// The demo on the terminal, in the window when one is wanted and a window
// system answers, else in the terminal itself; what went wrong goes into
// `errors`.
int run_demo(const stroller2::CommandLine& line, console::TtyTerminal& terminal,
             const console::TerminalEnvironment& environment, std::ostringstream& errors) {
    const auto bound = console::bind(terminal);
    using stroller2::Graphics;
    std::optional<pc::SdlHost> window;
    if (stroller2::tries_window(line.graphics, stroller2::Desktop::of_process())) window.emplace();
    std::optional<pc::TermHost> in_terminal;
    if (line.graphics != Graphics::window && !(window && window->reachable()))
        in_terminal.emplace(terminal, stroller2::forced_protocol(line.graphics), environment);
    const auto attached = pc::attach(in_terminal ? static_cast<pc::Host&>(*in_terminal)
                                                 : static_cast<pc::Host&>(*window));
    try {
        const int status = stroller2::main(errors);
        // The shell's prompt starts at the left edge, as the DOS prompt did.
        console::putch('\r');
        return status;
    } catch (const console::Terminated& t) {
        return t.status;
    } catch (const std::bad_alloc&) {
        // The window and the terminal are restored on the way out.
        errors << "stroller2: not enough memory for the pictures\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const stroller2::CommandLine line = stroller2::parse_command_line(
        std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    if (const std::optional<std::string> why = refusal(line)) {
        console::report("stroller2: " + *why + "\n");
        return 2;
    }
    // Answered before the terminal or a window is touched.
    if (const std::optional<int> status =
            console::print_info(line.console, stroller2::usage(STROLLER2_DATA_DIR), VERSION))
        return *status;
    find_pictures();
    std::ostringstream errors;
    int status = 1;
    try {
        const console::TerminalEnvironment environment = console::TerminalEnvironment::of_process();
        // The dialogue and the closing message draw nothing on the 25th row.
        console::TtyTerminal terminal(
            "stroller2", console::style_for(line.console, environment.colorterm_in_force()), {},
            console::RowsNeeded::drawn);
        status = run_demo(line, terminal, environment, errors);
        // Printed once the terminal is itself again, after the window's own
        // lines.
        console::report(errors.str());
    } catch (const console::Terminated& t) {
        status = t.status;
    }
    return status;
}
