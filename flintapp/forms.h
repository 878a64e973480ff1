#pragma once
// The three questionnaires behind the main menu. Each returns with the screen
// cleared, the cursor at (1, 1) and light grey on black current.
namespace flintapp {

void artist_application();
void site_application();
void courier_application();

}  // namespace flintapp
