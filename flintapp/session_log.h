#pragma once
// The sysop's log of door sessions: one line per session, appended to a
// file that the doors of many nodes may share.
//
// A line holds, separated by tabs: the time the session ended (ISO 8601,
// local time with its offset), the node ("local" for --local), the
// caller's name as the drop file gives it (as UTF-8), the questionnaire
// chosen ("none" when none was finished or begun), the application file
// written ("none" when none was; a caller who answered several lists them
// with commas), how the session ended, and, when there
// is one, the message meant for the sysop (a drop file that cannot be
// used, an application that could not be written).
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "flintapp/ending.h"
#include "flintapp/journal.h"

namespace flintapp {

const char* ending_name(Ending ending);

struct Session {
    std::string node = "-";  // the drop file's node, "local", or "-" when unknown
    std::string caller;      // CP437, as the drop file gives it
    std::string questionnaire = "none";
    std::string file = "none";
    Ending ending = Ending::farewell;
    std::string message;  // for the sysop, if anything went wrong
};

// Adds a questionnaire or a file to its field: a caller may choose more than
// one in a session, and the field then lists them, separated by commas.
void note(std::string& field, std::string_view value);

// Keeps a run's journal in a session: the questionnaires chosen and the
// files written are noted, a file that could not be written becomes the
// message for the sysop, and the ending is kept. The session's node and
// caller are left as the door set them.
class SessionRecorder final : public Journal {
  public:
    explicit SessionRecorder(Session& session) : session_(session) {}

    void questionnaire_chosen(std::string_view log_name) override;
    void file_written(std::string_view name) override;
    void file_not_written(std::string_view name, int error) override;
    void ended(Ending ending) override;

  private:
    Session& session_;
};

// The session's line, ended by '\n'. Control characters and tabs in the
// texts are shown as '?', so that every line stays one line of six or
// seven fields.
std::string log_line(const Session& s, std::time_t when);

// Appends the line to the log at `path` in one write to a file opened for
// appending, so that the lines of doors finishing at the same moment never
// mix. The log is a regular file, or a name that names nothing yet (it is
// then created); a symbolic link is followed. Anything else is never
// opened for writing (a FIFO that nobody reads would hold the door for
// ever, a device may do what writing to it does), except the null device,
// the sysop's way of keeping no log, which is taken as one without a word.
// Nothing when the line went where it should; otherwise the message for
// the sysop, such as "cannot write to the log /bbs/flintapp.log: not a
// regular file".
std::optional<std::string> append_to_log(const std::string& path, std::string_view line);

}  // namespace flintapp
