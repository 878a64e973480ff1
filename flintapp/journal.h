#pragma once
// What a run tells whoever keeps its record: each questionnaire chosen, each
// application file written or not, and how the run ended. The menu, the
// questionnaires and the spine report here and know nothing of where it
// goes: a door keeps a line of it in the sysop's log (session_log.h), a
// plain run keeps nothing.
//
// A keeper overrides the calls it wants; each call does nothing here.
#include <string_view>

#include "flintapp/ending.h"

namespace flintapp {

class Journal {
  public:
    virtual ~Journal() = default;

    // The menu's entry was taken; `log_name` is the questionnaire's name in
    // the log ("Artist").
    virtual void questionnaire_chosen(std::string_view /*log_name*/) {}
    // The application file was written whole under `name`.
    virtual void file_written(std::string_view /*name*/) {}
    // The application file `name` could not be written, for the reason
    // `error` (an errno); the caller has been shown it.
    virtual void file_not_written(std::string_view /*name*/, int /*error*/) {}
    // How the run ends: Esc or "Exit to DOS", or a call limit reached; told
    // before the farewell screen.
    virtual void ended(Ending /*ending*/) {}
};

// The keeper of a run nobody keeps a record of.
inline Journal& no_journal() {
    static Journal none;
    return none;
}

}  // namespace flintapp
