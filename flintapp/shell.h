#pragma once
// FLiNTAPP's spine: the title, then the menu, ending on the farewell screen.
#include "flintapp/journal.h"

namespace flintapp {

// Plays the title, runs the menu until Esc or "Exit to DOS", shows the
// farewell screen; returns the exit status: 0, or the status of the call
// limit that ended it (ending.h). The questionnaires chosen, the files
// written and the ending go to the journal.
int main(Journal& journal = no_journal());

// The opening title: three lines flashed and recoloured, then a pause.
void show_title();

}  // namespace flintapp
