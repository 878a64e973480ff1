#pragma once
// A program started from an interactive shell with job control in the
// pseudo-terminal, as a user starts it: stopped, the shell prints its job
// line over the program's screen and takes the terminal; `fg` gives it back
// and continues the program.
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_session.h"

namespace e2e {

// bash, interactive, without start-up files, its prompt "$ ".
inline PtyOptions interactive_shell(std::string cwd, std::vector<std::string> env = {}) {
    PtyOptions o;
    o.program = "/bin/bash";
    o.args = {"--norc", "--noprofile", "-i"};
    o.cwd = std::move(cwd);
    o.env = std::move(env);
    o.env.push_back("PS1=$ ");
    o.env.push_back("HISTFILE=/dev/null");
    return o;
}

// The state letter of /proc/PID/stat ('T' stopped, 'S' sleeping ...), or 0
// once the process is gone.
inline char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// The first child of a process (the job a shell started), once there is one.
inline std::optional<pid_t> child_of(pid_t parent, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    const std::string path =
        "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream children(path);
        pid_t pid = 0;
        if (children >> pid && pid > 0) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

// A job the shell started, killed when the test is done with it, however
// the test ended.
class Job {
  public:
    explicit Job(pid_t pid = -1) : pid_(pid) {}
    ~Job() {
        if (pid_ > 0 && process_state(pid_) != 0) {
            ::kill(pid_, SIGKILL);
            ::kill(pid_, SIGCONT);
        }
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    pid_t pid() const { return pid_; }
    void signal(int signo) const { ::kill(pid_, signo); }
    bool stopped() const { return process_state(pid_) == 'T'; }
    bool gone() const {
        const char s = process_state(pid_);
        return s == 0 || s == 'Z';
    }

  private:
    pid_t pid_;
};

}  // namespace e2e
