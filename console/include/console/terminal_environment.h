#pragma once
// What the environment says of the terminal a program runs in: its TERM,
// whether tmux or GNU screen stands between the program and it, and the
// COLORTERM it announces. Pure but for of_process(), which reads the
// process's own variables.
#include <string>

namespace console {

struct TerminalEnvironment {
    std::string term{};       // TERM
    bool tmux = false;        // TMUX is set
    bool screen = false;      // STY is set (GNU screen)
    std::string colorterm{};  // COLORTERM

    static TerminalEnvironment of_process();

    // Inside tmux or GNU screen, which size their panes themselves.
    bool multiplexer() const;
    // GNU screen in particular: STY, or a TERM of screen... outside tmux.
    // It answers no colour question and calls itself eight colours, draws
    // the 256-colour palette's codes wherever it runs, and no direct colour.
    bool gnu_screen() const;
    // The Linux console, which reads ESC P as a palette change.
    bool linux_console() const;
    // TERM says kitty itself.
    bool kitty_by_name() const;
    // COLORTERM as it counts for the colours: none inside GNU screen, which
    // draws no direct colour whatever the terminal around it announced.
    const char* colorterm_in_force() const;
};

}  // namespace console
