// Placeholder until the questionnaires land: each entry returns to the menu
// with the screen cleared, as the real questionnaires do.
#include "flintapp/forms.h"

#include "console/conio.h"

namespace flintapp {

namespace {
void back_to_menu() {
    console::textcolor(7);
    console::textbackground(0);
    console::clrscr();
}
}  // namespace

void artist_application() { back_to_menu(); }
void site_application() { back_to_menu(); }
void courier_application() { back_to_menu(); }

}  // namespace flintapp
