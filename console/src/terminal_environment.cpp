/*
 * Copies the environment variables that describe the terminal, then answers from that copy which
 * multiplexer or console is in use. Unset and empty variables count the same.
 */
#include "console/terminal_environment.h"

#include <cstdlib>

namespace console {

namespace {

std::string getenv_string(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

TerminalEnvironment TerminalEnvironment::of_process() {
    return TerminalEnvironment{.term = getenv_string("TERM"),
                               .tmux = !getenv_string("TMUX").empty(),
                               .screen = !getenv_string("STY").empty(),
                               .colorterm = getenv_string("COLORTERM")};
}

bool TerminalEnvironment::multiplexer() const {
    return tmux || screen || term.starts_with("tmux") || term.starts_with("screen");
}

// tmux may also set a TERM beginning with "screen", so the name counts only when TMUX is absent.
bool TerminalEnvironment::gnu_screen() const {
    return screen || (!tmux && term.starts_with("screen"));
}

bool TerminalEnvironment::linux_console() const {
    return term.starts_with("linux");
}

bool TerminalEnvironment::kitty_by_name() const {
    return term == "xterm-kitty";
}

// The pointer refers to this object's own string and must not outlive it.
const char* TerminalEnvironment::colorterm_in_force() const {
    if (gnu_screen() || colorterm.empty()) return nullptr;
    return colorterm.c_str();
}

}  // namespace console
