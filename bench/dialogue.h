#pragma once
// stroller2's dialogue answered in a pseudo-terminal as a user answers it:
// the keyboard as the input device, then a speed, up to the help on the
// movement keys. The key that leaves the help and starts the walk is left to
// the caller, which may time what follows it.
#include <chrono>
#include <string>
#include <string_view>

#include "pty_session.h"

namespace bench {

// Empty once the help is on the screen; otherwise what did not come. The
// first question is given `first` to come, as the start may be part of it.
inline std::string answer_dialogue(e2e::PtySession& app, std::string_view speed_key,
                                   e2e::PtySession::Duration first) {
    using namespace std::chrono_literals;
    if (!app.wait_for_text("Type number for input device:", first)) return "no device question";
    app.send("1");
    if (!app.wait_for_text("Type in the speed you wish to use:", 5s)) return "no speed menu";
    app.send(speed_key);
    if (!app.wait_for_text("Here are the movement keys :", 5s)) return "no key help";
    return {};
}

}  // namespace bench
