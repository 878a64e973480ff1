#pragma once
// The console bound to a scripted terminal for as long as the object lives:
// what a test of the screens or the keys starts from. A fixture derives from
// it (beside testing::Test) and scripts `term`; the console's calls reach it
// from the fixture's construction until its destruction, so the binding is
// made after the terminal and let go before it.
#include "console/conio.h"
#include "console/scripted_terminal.h"

namespace support {

template <class Terminal = console::ScriptedTerminal>
struct ScriptedConsole {
    Terminal term;
    console::Binding bound{term};
};

}  // namespace support
