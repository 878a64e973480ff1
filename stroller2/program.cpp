// STROLLER2 on a real terminal and an SDL window.
#include <new>
#include <span>
#include <sstream>

#include "console/conio.h"
#include "console/options.h"
#include "console/tty_terminal.h"
#include "console/version.h"
#include "stroller2/pc/host.h"
#include "stroller2/pc/sdl/sdl_host.h"
#include "stroller2/stroller2.h"

namespace {

constexpr char kUsage[] =
    "Usage: stroller2\n"
    "A figure walks across four scenes in a window. A short dialogue in the\n"
    "terminal first asks for the input device (1 keyboard, 2 mouse) and the\n"
    "speed (1 super, 2 normal, 3 turtle). The pictures ship.res and b0.res to\n"
    "b3.res are read from the current directory.\n"
    "\n"
    "Options:\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Keys: the arrow keys walk, the keypad's centre key stops, Enter ends the demo;\n"
    "with the mouse, moving walks, the right button stops, the left button ends.\n";

constexpr char kVersion[] = "stroller2 " FLINT_VERSION "\n";

}  // namespace

int main(int argc, char** argv) {
    const console::Options options =
        console::parse_options(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    // Answered before the terminal or a window is touched.
    if (const std::optional<int> status = console::print_info(options, kUsage, kVersion))
        return *status;
    std::ostringstream errors;
    int status = 1;
    try {
        console::TtyTerminal terminal("stroller2");
        console::bind(terminal);
        pc::SdlHost host;
        pc::attach(host);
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
