// STROLLER2 in a web page: the dialogue and the closing message on the
// page's terminal, mode 0x13 on its canvas.
#include <sstream>

#include "console/conio.h"
#include "stroller2/pc/host.h"
#include "stroller2/stroller2.h"
#include "web_host.h"
#include "web_terminal.h"

int main() {
    web::WebTerminal terminal;
    const auto bound = console::bind(terminal);
    web::WebHost host;
    const auto attached = pc::attach(host);
    // Messages for standard error come after the last screen, as a shell
    // shows them once the program has given the terminal back.
    std::ostringstream errors;
    const int status = stroller2::main(errors);
    // The prompt would start at the left edge, as the DOS prompt did.
    console::putch('\r');
    console::present();
    terminal.write_after_end(errors.str());
    web::program_ended(status);
    return status;
}
