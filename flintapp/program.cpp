// FLiNTAPP on a real terminal.
#include <cstdlib>
#include <span>

#include "console/conio.h"
#include "console/options.h"
#include "console/tty_terminal.h"
#include "console/version.h"
#include "flintapp/shell.h"

namespace {

constexpr char kUsage[] =
    "Usage: flintapp [--colors=16|truecolor] [--cp437]\n"
    "FLiNT's application generator: choose a role, answer its questionnaire, and\n"
    "the application file is written to the current directory.\n"
    "\n"
    "Options:\n"
    "  --colors=16         the terminal's 16 colours, as its theme shades them\n"
    "  --colors=truecolor  the VGA's own colours as 24-bit RGB (the default when\n"
    "                      COLORTERM is truecolor or 24bit)\n"
    "  --cp437             CP437 characters instead of UTF-8, for BBS terminals\n"
    "                      and doors run over standard input and output\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "\n"
    "Keys: Up and Down choose a menu entry, Enter takes it, Esc leaves.\n"
    "In the questionnaires type each answer and press Enter.\n";

constexpr char kVersion[] = "flintapp " FLINT_VERSION "\n";

}  // namespace

int main(int argc, char** argv) {
    const console::Options options =
        console::parse_options(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    // Answered before the terminal is touched: no raw mode, no clearing.
    if (const std::optional<int> status = console::print_info(options, kUsage, kVersion))
        return *status;
    try {
        console::TtyTerminal terminal("FLiNTAPP",
                                      console::style_for(options, std::getenv("COLORTERM")));
        console::bind(terminal);
        try {
            return flintapp::main();
        } catch (const console::Terminated& t) {
            return t.status;
        }
    } catch (const console::Terminated& t) {
        return t.status;
    }
}
