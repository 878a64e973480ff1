// STROLLER2 on a real terminal and an SDL window.
#include <iostream>
#include <new>
#include <sstream>

#include "console/conio.h"
#include "console/tty_terminal.h"
#include "stroller2/pc/host.h"
#include "stroller2/pc/sdl_host.h"
#include "stroller2/stroller2.h"

int main() {
    // Messages for standard error wait until the terminal is itself again.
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
    } catch (const console::Terminated& t) {
        status = t.status;
    }
    std::cerr << errors.str();
    return status;
}
