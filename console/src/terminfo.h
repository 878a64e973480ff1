#pragma once
// What the terminal database says about a terminal type.

namespace console {

// False when the type `term` names is known not to move the cursor to a
// given place (a "dumb" terminal, a printing one): the screens cannot be
// drawn there. A type the database does not know counts as able: the
// sequences sent are the ANSI nearly every terminal speaks.
bool cursor_addressable(const char* term);

// The number of colours the type `term` names has (its "colors"), 0 when
// the database gives none. A type the database does not know has 256 when
// its name says so ("...-256color"), else none.
int palette_size(const char* term);

}  // namespace console
