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

constexpr char USAGE[] =
    "Usage: stroller2 [--graphics=auto|window|terminal|kitty|sixel|symbols]\n"
    "                 [--colors=16|256|truecolor]\n"
    "       stroller2 --help | --version\n"
    "A figure walks across four scenes in a window, or inside the terminal. A\n"
    "short dialogue in the terminal first asks for the input device (1 keyboard,\n"
    "2 mouse) and the speed (1 super, 2 normal, 3 turtle).\n"
    "The pictures ship.res and b0.res to b3.res are read from the current\n"
    "directory, else from ../share/stroller2 beside the program, else from\n"
    "" STROLLER2_DATA_DIR
    ".\n"
    "\n"
    "Options:\n"
    "  --graphics=auto      a window when a window system answers (DISPLAY or\n"
    "                       WAYLAND_DISPLAY is set), else the terminal (the default)\n"
    "  --graphics=window    a window only\n"
    "  --graphics=terminal  inside the terminal, in what it draws: kitty's\n"
    "                       graphics, else sixel, else half blocks\n"
    "  --graphics=kitty, --graphics=sixel, --graphics=symbols\n"
    "                       inside the terminal, in that protocol (symbols: half\n"
    "                       blocks, which every terminal shows)\n"
    "  --colors=16          the terminal's 16 colours, shaded by its theme\n"
    "  --colors=256         the 256-colour palette's fixed entries nearest the\n"
    "                       picture's colours\n"
    "  --colors=truecolor   the colours themselves, as 24-bit RGB\n"
    "                       (for the dialogue, the closing message and the half\n"
    "                       blocks; without it the terminal is asked)\n"
    "  --help               show this text\n"
    "  --version            show the version\n"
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

constexpr char VERSION[] = "stroller2 " FLINT_VERSION "\n";

}  // namespace

int main(int argc, char** argv) {
    const stroller2::CommandLine line = stroller2::parse_command_line(
        std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    const console::Options& options = line.console;
    if (!options.unknown.empty()) {
        console::report("stroller2: unknown option " + options.unknown +
                        " (stroller2 --help lists them)\n");
        return 2;
    }
    if (!line.error.empty()) {
        console::report("stroller2: " + line.error + "\n");
        return 2;
    }
    // Answered before the terminal or a window is touched.
    if (const std::optional<int> status = console::print_info(options, USAGE, VERSION))
        return *status;
    // The pictures beside the program first, wherever it was installed or
    // moved to, then where it was installed for.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    stroller2::set_picture_folders(stroller2::installed_picture_folders(
        ec ? std::string() : self.string(), STROLLER2_DATA_DIR));
    std::ostringstream errors;
    int status = 1;
    try {
        // The dialogue and the closing message draw nothing on the 25th row.
        console::TtyTerminal terminal("stroller2",
                                      console::style_for(options, std::getenv("COLORTERM")), {},
                                      console::RowsNeeded::drawn);
        const auto bound = console::bind(terminal);
        // The window when one is wanted and a window system answers; else
        // the terminal itself.
        using stroller2::Graphics;
        std::optional<pc::SdlHost> window;
        if (stroller2::tries_window(line.graphics, stroller2::Desktop::of_process()))
            window.emplace();
        std::optional<pc::TermHost> in_terminal;
        if (line.graphics != Graphics::window && !(window && window->reachable()))
            in_terminal.emplace(terminal, stroller2::forced_protocol(line.graphics),
                                pc::term::Environment::of_process());
        const auto attached = pc::attach(in_terminal ? static_cast<pc::Host&>(*in_terminal)
                                                     : static_cast<pc::Host&>(*window));
        try {
            status = stroller2::main(errors);
            // The shell's prompt starts at the left edge, as the DOS prompt did.
            console::putch('\r');
        } catch (const console::Terminated& t) {
            status = t.status;
        } catch (const std::bad_alloc&) {
            // The window and the terminal are restored on the way out.
            errors << "stroller2: not enough memory for the pictures\n";
            status = 1;
        }
        // Printed once the terminal is itself again, after the window's own
        // lines.
        console::report(errors.str());
    } catch (const console::Terminated& t) {
        status = t.status;
    }
    return status;
}
