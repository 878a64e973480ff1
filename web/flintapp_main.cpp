// FLiNTAPP in a web page: the console on the page's terminal.
#include "console/conio.h"
#include "flintapp/shell.h"
#include "web_terminal.h"

int main() {
    web::WebTerminal terminal;
    const auto bound = console::bind(terminal);
    const int status = flintapp::main();
    // The last screen stays up, as it does on a terminal.
    console::present();
    web::program_ended(status);
    return status;
}
