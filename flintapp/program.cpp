// FLiNTAPP on a real terminal.
#include "console/conio.h"
#include "console/tty_terminal.h"
#include "flintapp/shell.h"

int main() {
    try {
        console::TtyTerminal terminal("FLiNTAPP");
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
