#pragma once
// How a run of FLiNTAPP ended, and the exit status that says so.
namespace flintapp {

// How a session ended.
enum class Ending { farewell, hangup, time_limit, idle, no_ansi, error, killed };

// The exit status that tells a BBS's door menu how the session ended:
// farewell 0 (and a caller without ANSI, who got a line saying so), hangup
// 1 (also a caller who stopped taking output), a command line, drop file
// or terminal that cannot be used 2, the time limit 3, the idle limit 4. A
// session ended by a signal has the status a shell shows for it, 128 + the
// signal.
inline constexpr int STATUS_TIME_LIMIT = 3;
inline constexpr int STATUS_IDLE = 4;
int exit_status(Ending ending);
// How a session that ended with `status` ended (the statuses above).
Ending ending_of(int status);

}  // namespace flintapp
