// Start-up, title and the main menu loop.
#include "flintapp/shell.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "console/call_limits.h"
#include "console/colours.h"
#include "console/conio.h"
#include "console/keys.h"
#include "flintapp/effects.h"
#include "flintapp/farewell.h"
#include "flintapp/forms.h"
#include "flintapp/logo.h"

namespace flintapp {

namespace {

using namespace console::colour;

constexpr int CENTRE = 40;
constexpr int FIRST_ENTRY_ROW = 15;  // entry n stands on row 14 + n

constexpr uint8_t KEY_UP = console::scan::UP;
constexpr uint8_t KEY_DOWN = console::scan::DOWN;
constexpr uint8_t KEY_ENTER = console::key::ENTER;
constexpr uint8_t KEY_ESC = console::key::ESC;

constexpr MenuItem slot(std::string_view text) {
    MenuItem item{};
    for (std::size_t i = 0; i < text.size() && i + 1 < item.size(); ++i) item[i] = text[i];
    return item;
}

std::string entry_text(int16_t n) {
    return menu_items[static_cast<std::size_t>(n - 1)].data();
}

}  // namespace

const std::array<MenuItem, 4> menu_items = {
    slot("Apply as a FLiNT Artist"),
    slot("Apply as a FLiNT SiTE"),
    slot("Apply as a FLiNT Courier"),
    slot("Exit to DOS"),
};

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

void draw_menu() {
    const std::string heading = "FLiNT Application Generator";
    center_cursor(CENTRE, 12, heading);
    fade_in_text(heading);
    for (int16_t n = 1; n <= 4; ++n) {
        const std::string text = entry_text(n);
        center_cursor(CENTRE, static_cast<int16_t>(FIRST_ENTRY_ROW - 1 + n), text);
        fade_in_text(text);
    }
}

void draw_menu_item(int16_t n, int colour) {
    const std::string text = entry_text(n);
    center_cursor(CENTRE, static_cast<int16_t>(FIRST_ENTRY_ROW - 1 + n), text);
    console::textcolor(colour);
    console::cputs(text);
}

namespace {

// The title, then menu passes until Esc or "Exit to DOS".
void title_and_menu() {
    console::clrscr();
    show_title();
    console::clrscr();

    int16_t selection = 1;
    uint8_t key = 0;
    do {
        draw_logo();
        draw_menu();
        do {
            draw_menu_item(selection, YELLOW);
            // Only one byte counts: an extended key's 0 prefix is dropped, so
            // the plain "H" and "P" move the highlight like the arrows.
            key = static_cast<uint8_t>(console::getch());
            if (key == 0) key = static_cast<uint8_t>(console::getch());
            if (key == KEY_UP && selection > 1) {
                draw_menu_item(selection, WHITE);
                --selection;
            } else if (key == KEY_DOWN && selection < 4) {
                draw_menu_item(selection, WHITE);
                ++selection;
            }
        } while (key != KEY_ESC && key != KEY_ENTER);

        if (key == KEY_ENTER) {
            switch (selection) {
                case 1:
                    artist_application();
                    break;
                case 2:
                    site_application();
                    break;
                case 3:
                    courier_application();
                    break;
                default:
                    break;
            }
        }
    } while (key != KEY_ESC && selection != 4);
}

}  // namespace

int main() {
    try {
        title_and_menu();
    } catch (const console::CallLimitReached&) {
        // The caller's time on the board is over, or they sat too long
        // without a key: the door ends as Esc ends it, in the colours the
        // menu leaves, and a questionnaire left unfinished writes nothing.
        console::textbackground(BLACK);
        console::textcolor(YELLOW);
    }
    show_farewell();
    return 0;
}

}  // namespace flintapp
