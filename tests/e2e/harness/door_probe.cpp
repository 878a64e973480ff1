// A socket door on the real terminal backend with the call's limits in
// milliseconds, for the tests of a caller who stops taking output: what
// takes FLiNTAPP's menu a minute at the least takes this one a second. Each
// key moves a highlight between two lines, as Up and Down do in a menu; a
// limit that passes while the caller still takes output ends it through a
// farewell with status 0, as FLiNTAPP does.
//   door_probe FD TIME_MS IDLE_MS STALL_MS   (0: no such limit)
#include <chrono>
#include <cstdlib>
#include <optional>

#include "console/colours.h"
#include "console/conio.h"
#include "console/door/call_limits.h"
#include "console/tty_terminal.h"

namespace {

std::optional<console::Clock::duration> millis(const char* text) {
    const long n = std::atol(text);
    if (n <= 0) return std::nullopt;
    return std::chrono::milliseconds(n);
}

void entry(int y, const char* text, bool chosen) {
    console::gotoxy(30, y);
    console::textbackground(chosen ? console::colour::BLUE : console::colour::BLACK);
    console::textcolor(chosen ? console::colour::WHITE : console::colour::LIGHT_GREY);
    console::cputs(text);
}

int run() {
    bool first = true;
    for (;;) {
        entry(10, " First entry ", first);
        entry(12, " Second entry ", !first);
        console::present();
        const console::PcKey k = console::terminal().read_key();
        if (k.ch == 0) first = !first;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    console::Link link;
    link.door = true;
    link.telnet_socket = std::atoi(argv[1]);
    link.stall = millis(argv[4]);
    console::CallLimits limits;
    limits.time_left = millis(argv[2]);
    limits.idle = millis(argv[3]);
    try {
        console::TtyTerminal terminal("PROBE", console::Style{.cp437 = true}, link);
        console::LimitedTerminal limited(terminal, limits);
        const auto bound = console::bind(limited);
        try {
            return run();
        } catch (const console::CallLimitReached&) {
            console::textbackground(console::colour::BLACK);
            console::clrscr();
            console::cputs("FAREWELL");
            console::present();
            return 0;
        }
    } catch (const console::Terminated& t) {
        return t.status;
    }
}
