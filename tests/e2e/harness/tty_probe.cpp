// A small program on the real terminal backend, for the harness's own tests:
// it shows each key it reads and a few commands exercise pauses and endings.
//   s  pause 300 ms        S  pause 60 s        q  leave normally
//   f  draw a last line and leave without another blocking call
//   x  end by an uncaught exception
//   m  turn the mouse reports on and show the next one
//   r  send bytes of its own between two drawings, then show the next reply
//   K  report every key escaped (the kitty keyboard protocol), and back
//   w  write on the screen's last row; W blank it again
// With PROBE_ROWS=drawn the terminal needs only the rows drawn on.
#include <chrono>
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

// Waits, pausing as the program would, until the terminal has something.
template <typename Take>
auto wait_for(Take take) {
    for (;;) {
        if (auto got = take()) return *got;
        console::terminal().sleep_for(std::chrono::milliseconds(10));
    }
}

void show_mouse() {
    console::Terminal& t = console::terminal();
    t.set_mouse_reports(console::Terminal::MouseReports::cells);
    status("mouse on");
    console::present();
    const console::MouseEvent e = wait_for([&] { return t.take_mouse(); });
    static const char* const kinds[] = {"press", "release", "motion", "wheel"};
    console::gotoxy(1, 6);
    console::cprintf("mouse: %s %d %d,%d", kinds[static_cast<int>(e.kind)], e.button, e.x, e.y);
}

void show_reply() {
    console::Terminal& t = console::terminal();
    console::gotoxy(1, 7);
    console::cputs("before raw");
    console::present();
    t.send_raw("\x1b]0;PROBE RAW\x07");
    console::gotoxy(1, 8);
    console::cputs("after raw");
    console::present();
    std::string reply = wait_for([&] { return t.take_reply(); });
    for (char& c : reply)
        if (c == '\x1b') c = '^';
    console::gotoxy(1, 9);
    console::cprintf("reply: %s", reply.c_str());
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
            case 'm':
                show_mouse();
                break;
            case 'r':
                show_reply();
                break;
            case 'K': {
                static bool escaped = false;
                escaped = !escaped;
                using Reports = console::Terminal::KeyReports;
                console::terminal().set_key_reports(escaped ? Reports::every_key_escaped
                                                            : Reports::legacy);
                status(escaped ? "keys escaped" : "keys legacy");
                break;
            }
            case 'w':
            case 'W':
                console::gotoxy(1, 25);
                console::cputs(k.ch == 'w' ? "bottom row" : "          ");
                console::gotoxy(1, 4);
                break;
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
        const char* rows = std::getenv("PROBE_ROWS");
        console::TtyTerminal terminal("PROBE", {}, {},
                                      rows && std::string(rows) == "drawn"
                                          ? console::RowsNeeded::drawn
                                          : console::RowsNeeded::all);
        const auto bound = console::bind(terminal);
        return run();
    } catch (const console::Terminated& t) {
        return t.status;
    }
}
