// Start-up: the title, the menu, the farewell.
#include "flintapp/shell.h"

#include "console/colours.h"
#include "console/conio.h"
#include "console/door/call_limits.h"
#include "flintapp/effects.h"
#include "flintapp/ending.h"
#include "flintapp/farewell.h"
#include "flintapp/menu.h"

namespace flintapp {

namespace {

using namespace console::colour;

constexpr int CENTRE = 40;

}  // namespace

void show_title() {
    // Only foregrounds are set: the title stands on the start-up background.
    center_cursor(CENTRE, 11, "FLiNT");
    flash_text("FLiNT");
    put_runs({{"F", WHITE, {}}, {"Li", LIGHT_GREY, {}}, {"NT", DARK_GREY, {}}});

    center_cursor(CENTRE, 12, "Application Generator");
    flash_text("Application Generator");
    put_runs({{"Ap", WHITE, {}},
              {"pl", YELLOW, {}},
              {"ic", LIGHT_GREY, {}},
              {"ation Gen", DARK_GREY, {}},
              {"er", LIGHT_GREY, {}},
              {"at", YELLOW, {}},
              {"or", WHITE, {}}});

    center_cursor(CENTRE, 13, "Version 1.o");
    flash_text("Version 1.o");
    put_runs({{"V", WHITE, {}},
              {"e", YELLOW, {}},
              {"r", LIGHT_GREY, {}},
              {"sio", DARK_GREY, {}},
              {"n ", LIGHT_GREY, {}},
              {"1.", YELLOW, {}},
              {"o", WHITE, {}}});

    console::delay(2000);
}

int main(Journal& journal) {
    Ending ending = Ending::farewell;
    try {
        console::clrscr();
        show_title();
        console::clrscr();
        run_menu(journal);
    } catch (const console::CallLimitReached& limit) {
        // The caller's time on the board is over, or they sat too long
        // without a key: the door ends as Esc ends it, in the colours the
        // menu leaves, and a questionnaire left unfinished writes nothing.
        console::textbackground(BLACK);
        console::textcolor(YELLOW);
        ending = limit.which == console::CallLimitReached::Which::time_left ? Ending::time_limit
                                                                            : Ending::idle;
    }
    journal.ended(ending);
    show_farewell();
    return exit_status(ending);
}

}  // namespace flintapp
