#pragma once
// The CPU time a process (or one of its threads) has used so far, from its
// /proc stat file: what the CPU benchmarks compare over a stretch of walking.
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace bench {

// User + system time so far, in seconds, from a /proc stat file: a
// process's (all its threads) or one thread's.
inline std::optional<double> cpu_seconds(const std::filesystem::path& stat) {
    std::ifstream f(stat);
    std::string line;
    if (!std::getline(f, line)) return std::nullopt;
    // The command name may hold spaces; the fields start after its ")".
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // state is field 3; utime and stime are fields 14 and 15
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

inline std::optional<double> cpu_seconds(pid_t pid) {
    return cpu_seconds(std::filesystem::path("/proc") / std::to_string(pid) / "stat");
}

}  // namespace bench
