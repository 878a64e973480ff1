#pragma once
// The questionnaires behind the main menu. Each returns with the screen
// cleared, the cursor at (1, 1) and light grey on black current.
#include <string_view>

namespace flintapp {

void artist_application();
void site_application();
void courier_application();

// The menu's questionnaires in the menu's order, each by its entry's text;
// the menu ends with "Exit to DOS" after them.
struct MenuQuestionnaire {
    std::string_view entry;
    void (*run)();
};

inline constexpr MenuQuestionnaire QUESTIONNAIRES[] = {
    {"Apply as a FLiNT Artist", artist_application},
    {"Apply as a FLiNT SiTE", site_application},
    {"Apply as a FLiNT Courier", courier_application},
};

}  // namespace flintapp
