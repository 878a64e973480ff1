// A small program on the real terminal backend, for the harness's own tests:
// it shows each key it reads and a few commands exercise pauses and endings.
//   s  pause 300 ms        S  pause 60 s        q  leave normally
//   f  draw a last line and leave without another blocking call
//   x  end by an uncaught exception
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "console/conio.h"
#include "console/tty_terminal.h"

namespace {

void status(const char* text) {
    console::gotoxy(1, 5);
    console::textcolor(7);
    console::cprintf("%-20s", text);
}

int run() {
    console::textbackground(1);
    console::textcolor(14);
    console::cputs("PROBE READY");
    console::textbackground(0);
    std::string typed;
    for (;;) {
        console::present();
        const console::PcKey k = console::terminal().read_key();
        console::gotoxy(1, 3);
        console::textcolor(15);
        console::cprintf("last key: ch=%d scan=%d   ", k.ch, k.scan);
        if (k.ch >= 0x20 && k.ch < 0x7F) typed += static_cast<char>(k.ch);
        console::gotoxy(1, 4);
        console::cprintf("typed: %s", typed.c_str());
        switch (k.ch) {
            case 's':
            case 'S':
                status("sleeping");
                console::delay(k.ch == 's' ? 300 : 60000);
                status("slept");
                break;
            case 'q':
                console::gotoxy(1, 24);
                return 0;
            case 'f':
                console::gotoxy(10, 20);
                console::textcolor(12);
                console::cputs("last words");
                console::gotoxy(1, 24);
                return 0;
            case 'x':
                throw std::runtime_error("probe asked to fail");
            default:
                break;
        }
    }
}

}  // namespace

int main() {
    // Something left on the terminal by whatever ran before.
    if (std::getenv("PROBE_LITTER")) {
        std::printf("\x1b[28;5Hlitter\x1b[1;90Hmore litter");
        std::fflush(stdout);
    }
    try {
        console::TtyTerminal terminal("PROBE");
        const auto bound = console::bind(terminal);
        return run();
    } catch (const console::Terminated& t) {
        return t.status;
    }
}
