// The main menu and its loop.
#include "flintapp/menu.h"

#include <cstring>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/conio.h"
#include "console/keys.h"
#include "flintapp/effects.h"
#include "flintapp/logo.h"

namespace flintapp {

namespace {

using namespace console::colour;

constexpr int CENTRE = 40;
constexpr int FIRST_ENTRY_ROW = 15;  // entry n stands on row 14 + n
// With three questionnaires this is 4, the number of "Exit to DOS"; the menu loop tells that entry
// from the others by this value alone.
constexpr auto LAST_ENTRY = static_cast<int16_t>(MENU_ENTRIES);

constexpr uint8_t KEY_UP = console::scan::UP;
constexpr uint8_t KEY_DOWN = console::scan::DOWN;
constexpr uint8_t KEY_ENTER = console::key::ENTER;
constexpr uint8_t KEY_ESC = console::key::ESC;

constexpr MenuItem slot(std::string_view text) {
    MenuItem item{};
    // Copying stops at 127 characters, so the last byte keeps its zero and the text stays
    // terminated.
    for (std::size_t i = 0; i < text.size() && i + 1 < item.size(); ++i) item[i] = text[i];
    return item;
}

constexpr std::array<MenuItem, MENU_ENTRIES> items() {
    std::array<MenuItem, MENU_ENTRIES> all{};
    for (std::size_t i = 0; i < std::size(QUESTIONNAIRES); ++i)
        all[i] = slot(QUESTIONNAIRES[i].entry);
    // The table has one slot more than there are questionnaires, so the loop above leaves the last
    // one free.
    all.back() = slot("Exit to DOS");
    return all;
}

// `n` counts from 1 and must not exceed MENU_ENTRIES. The string ends at the slot's first NUL, so
// the padding doesn't upset the centring.
std::string entry_text(int16_t n) {
    return menu_items[static_cast<std::size_t>(n - 1)].data();
}

}  // namespace

const std::array<MenuItem, MENU_ENTRIES> menu_items = items();

void draw_menu() {
    const std::string heading = "FLiNT Application Generator";
    center_cursor(CENTRE, 12, heading);
    fade_in_text(heading);
    for (int16_t n = 1; n <= LAST_ENTRY; ++n) {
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

void run_menu(Journal& journal) {
    // Kept outside the loop, so the highlight is still on the questionnaire just run when the menu
    // comes back.
    int16_t selection = 1;
    uint8_t key = 0;
    do {
        // The logo needs a cleared screen and the cursor at (1, 1), which is how each
        // questionnaire leaves them for the next pass.
        draw_logo();
        draw_menu();
        do {
            draw_menu_item(selection, YELLOW);
            // Only one byte counts: an extended key's 0 prefix is dropped, so
            // the plain "H" and "P" move the highlight like the arrows.
            key = static_cast<uint8_t>(console::getch());
            if (key == 0) key = static_cast<uint8_t>(console::getch());
            if (key == KEY_UP && selection > 1) {
                // The old entry goes back to white before the selection moves; afterwards its
                // number would be lost and it would stay yellow.
                draw_menu_item(selection, WHITE);
                --selection;
            } else if (key == KEY_DOWN && selection < LAST_ENTRY) {
                draw_menu_item(selection, WHITE);
                ++selection;
            }
        } while (key != KEY_ESC && key != KEY_ENTER);

        // "Exit to DOS" has no questionnaire: selection 4 would read index 3 of a table ending at
        // 2.
        if (key == KEY_ENTER && selection < LAST_ENTRY) {
            const MenuQuestionnaire& q = QUESTIONNAIRES[static_cast<std::size_t>(selection - 1)];
            // Told before the run, so the choice is on record even if the call ends partway
            // through the questions.
            journal.questionnaire_chosen(q.log_name);
            q.run(journal);
        }
    } while (key != KEY_ESC && selection != LAST_ENTRY);
}

}  // namespace flintapp
