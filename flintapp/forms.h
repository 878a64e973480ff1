#pragma once
// The questionnaires behind the main menu. Each returns with the screen
// cleared, the cursor at (1, 1) and light grey on black current, having
// told the journal the file it wrote or why it could not; without one, the
// run is kept by nobody.
#include <string_view>

#include "flintapp/journal.h"

namespace flintapp {

void artist_application(Journal& journal);
void site_application(Journal& journal);
void courier_application(Journal& journal);
void artist_application();
void site_application();
void courier_application();

// The menu's questionnaires in the menu's order, each by its entry's text
// and the name the sysop's log gives it; the menu ends with "Exit to DOS"
// after them.
struct MenuQuestionnaire {
    std::string_view entry;
    std::string_view log_name;
    void (*run)(Journal& journal);
};

inline constexpr MenuQuestionnaire QUESTIONNAIRES[] = {
    {"Apply as a FLiNT Artist", "Artist", artist_application},
    {"Apply as a FLiNT SiTE", "SiTE", site_application},
    {"Apply as a FLiNT Courier", "Courier", courier_application},
};

}  // namespace flintapp
