#include "flintapp/session_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

using flintapp::Ending;
using flintapp::Session;
namespace fs = std::filesystem;

namespace {

// 2026-12-24 22:40:05 UTC.
constexpr std::time_t WHEN = 1798152005;

class LogLine : public testing::Test {
  protected:
    void SetUp() override {
        // The value is copied before setenv runs, since the pointer from getenv may not outlive a
        // change to the environment.
        const char* tz = std::getenv("TZ");
        if (tz) saved_ = tz;
        had_ = tz != nullptr;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        if (had_) {
            ::setenv("TZ", saved_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    std::string saved_;
    // Tells an unset TZ from an empty one, so that TearDown can remove the variable instead of
    // setting it to nothing.
    bool had_ = false;
};

TEST_F(LogLine, HoldsTheSessionsFieldsBetweenTabs) {
    Session s;
    s.node = "2";
    s.caller = "Ann Oak";
    s.questionnaire = "Artist";
    s.file = "ZC-FLiNT-2.APP";
    s.ending = Ending::farewell;
    EXPECT_EQ(flintapp::log_line(s, WHEN),
              "2026-12-24T22:40:05+00:00\t2\tAnn Oak\tArtist\tZC-FLiNT-2.APP\tfarewell\n");
}

TEST_F(LogLine, GivesTheNameAsUtf8AndNoTabOrControlOfItsOwn) {
    Session s;
    s.node = "local";
    s.caller = "J\x81rgen\tK\x1b[2J";  // CP437 u-umlaut, a tab, an escape
    s.ending = Ending::error;
    // The tab and the newline must each come out as a question mark, or one record would split
    // into more fields or lines.
    s.message = "DOOR32.SYS line 9 (minutes left):\t\"x\" is not a number\n";
    EXPECT_EQ(flintapp::log_line(s, WHEN),
              "2026-12-24T22:40:05+00:00\tlocal\tJ\xc3\xbcrgen?K?[2J\tnone\tnone\terror\t"
              "DOOR32.SYS line 9 (minutes left):?\"x\" is not a number?\n");
}

TEST_F(LogLine, KeepsTheOffsetOfLocalTime) {
    ::setenv("TZ", "EST5", 1);
    ::tzset();
    // EST5 lies five hours behind UTC, so 22:40:05 becomes 17:40:05. A Session with no node set
    // shows "-" in that field.
    EXPECT_TRUE(flintapp::log_line(Session{}, WHEN).starts_with("2026-12-24T17:40:05-05:00\t-\t"));
}

// Each ending has its status, and the status tells the ending back.
TEST(Endings, HaveTheirStatus) {
    const std::map<Ending, std::pair<int, const char*>> table = {
        {Ending::farewell, {0, "farewell"}}, {Ending::hangup, {1, "hangup"}},
        {Ending::error, {2, "error"}},       {Ending::time_limit, {3, "time limit"}},
        {Ending::idle, {4, "idle"}},         {Ending::no_ansi, {0, "no ANSI"}},
    };
    for (const auto& [ending, want] : table) {
        EXPECT_EQ(flintapp::exit_status(ending), want.first) << want.second;
        EXPECT_STREQ(flintapp::ending_name(ending), want.second);
        // no_ansi shares status 0 with farewell, so the way back from 0 can give only one of them,
        // and that is farewell.
        if (ending != Ending::no_ansi) {
            EXPECT_EQ(flintapp::ending_of(want.first), ending);
        }
    }
    // By shell convention a process ended by a signal has status 128 plus the signal's number; 15
    // is SIGTERM.
    EXPECT_EQ(flintapp::ending_of(128 + 15), Ending::killed);
}

TEST(Note, ListsWhatASessionDid) {
    // "none" stands for an empty list: the first note replaces it, later ones are joined with a
    // comma.
    std::string field = "none";
    flintapp::note(field, "Artist");
    EXPECT_EQ(field, "Artist");
    flintapp::note(field, "SiTE");
    EXPECT_EQ(field, "Artist,SiTE");
}

// What a run tells its journal becomes the session's fields and its line;
// the node and the caller stay as the door set them.
TEST_F(LogLine, TheRecorderKeepsWhatTheRunTold) {
    Session s;
    s.node = "2";
    s.caller = "Ann Oak";
    flintapp::SessionRecorder recorder(s);
    flintapp::Journal& journal = recorder;
    journal.questionnaire_chosen("Artist");
    journal.file_not_written("ab-FLiNT.APP", ENOSPC);
    journal.questionnaire_chosen("SiTE");
    journal.file_written("ab-SiTE.APP");
    journal.ended(Ending::idle);
    EXPECT_EQ(s.node, "2");
    EXPECT_EQ(s.caller, "Ann Oak");
    EXPECT_EQ(flintapp::log_line(s, WHEN),
              "2026-12-24T22:40:05+00:00\t2\tAnn Oak\tArtist,SiTE\t"
              "ab-SiTE.APP\tidle\tcannot write ab-FLiNT.APP: " +
                  std::string(std::strerror(ENOSPC)) + "\n");
}

// Two doors appending at once: every line arrives whole, none is lost.
TEST(AppendToLog, LinesOfProcessesAtOnceNeverMix) {
    support::TempDir dir;
    const std::string path = (dir.path() / "flintapp.log").string();
    constexpr int LINE_COUNT = 500;
    std::vector<pid_t> children;
    for (char who : {'a', 'b'}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A long line, written in one go.
            const std::string line = std::string(3000, who) + "\n";
            for (int i = 0; i < LINE_COUNT; ++i)
                if (flintapp::append_to_log(path, line)) ::_exit(1);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::ifstream in(path);
    std::map<char, int> count;
    std::string line;
    while (std::getline(in, line)) {
        ASSERT_EQ(line.size(), 3000u);
        ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos) << "a line mixed";
        ++count[line[0]];
    }
    EXPECT_EQ(count['a'], LINE_COUNT);
    EXPECT_EQ(count['b'], LINE_COUNT);
}

// Where the log's name leads.
enum class Leads {
    nothing,         // no such name yet
    file,            // a regular file with a line in it
    link_to_file,    // a symbolic link to such a file
    fifo_unread,     // a FIFO that nobody reads
    fifo_read,       // a FIFO with a reader
    directory,       // a directory
    null_device,     // /dev/null itself
    link_to_null,    // a symbolic link to /dev/null
    missing_folder,  // a name in a directory that is not there
};

struct LogCase {
    const char* name;
    Leads leads;
    // After "cannot write to the log PATH: "; null: the call says nothing.
    const char* why;
};

void PrintTo(const LogCase& c, std::ostream* os) {
    *os << c.name;
}

// What the call said, from a child process that an alarm ends should the
// call block, so that such a call fails its case instead of holding the
// suite.
struct Said {
    bool returned = false;  // the call came back and the child ended by itself
    std::optional<std::string> problem;
};

Said append_in_a_child(const std::string& path, std::string_view line) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        ::close(pipe_fds[0]);
        ::alarm(30);
        const auto problem = flintapp::append_to_log(path, line);
        const std::string out = problem ? "problem:" + *problem : "written";
        ::_exit(::write(pipe_fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size())
                    ? 0
                    : 1);
    }
    ::close(pipe_fds[1]);
    std::string got;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            got.append(buffer, static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(pipe_fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return {};
    Said said;
    said.returned = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (got.starts_with("problem:")) said.problem = got.substr(8);
    return said;
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LogNames : public testing::TestWithParam<LogCase> {};

// What stands at the log's place before the line is written. `log` may be
// moved (to the null device, or a folder that does not exist); `reader`
// gets the read end of a FIFO that is being read.
void lay_out(Leads leads, const fs::path& file, fs::path& log, int& reader) {
    switch (leads) {
        case Leads::nothing:
            break;
        case Leads::file:
            std::ofstream(log, std::ios::binary) << "earlier\n";
            break;
        case Leads::link_to_file:
            std::ofstream(file, std::ios::binary) << "earlier\n";
            fs::create_symlink(file, log);
            break;
        case Leads::fifo_unread:
        case Leads::fifo_read:
            ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
            if (leads == Leads::fifo_read) {
                reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                ASSERT_GE(reader, 0);
            }
            break;
        case Leads::directory:
            fs::create_directory(log);
            break;
        case Leads::null_device:
            log = "/dev/null";
            break;
        case Leads::link_to_null:
            fs::create_symlink("/dev/null", log);
            break;
        case Leads::missing_folder:
            log = log.parent_path() / "no" / "such.log";
            break;
    }
}

// What the log's place holds after the line was written, or refused.
void expect_left(Leads leads, const fs::path& file, const fs::path& log, int reader,
                 const std::string& line) {
    switch (leads) {
        case Leads::nothing:
            EXPECT_EQ(read_all(log), line);
            break;
        case Leads::file:
            EXPECT_EQ(read_all(log), "earlier\n" + line);
            break;
        case Leads::link_to_file:
            EXPECT_TRUE(fs::is_symlink(log));
            EXPECT_EQ(read_all(file), "earlier\n" + line);
            break;
        case Leads::fifo_unread:
        case Leads::fifo_read:
            EXPECT_TRUE(fs::is_fifo(log));
            if (reader >= 0) {
                // Nothing went into the FIFO: the read finds no byte.
                char byte;
                EXPECT_LE(::read(reader, &byte, 1), 0);
                ::close(reader);
            }
            break;
        case Leads::directory:
            EXPECT_TRUE(fs::is_empty(log));
            break;
        case Leads::null_device:
        case Leads::link_to_null:
            EXPECT_TRUE(fs::is_character_file("/dev/null"));
            break;
        case Leads::missing_folder:
            EXPECT_FALSE(fs::exists(log.parent_path()));
            break;
    }
}

// The log is a regular file, or a name that names nothing yet, reached
// through a link too; anything else is refused without being written to or
// waited on, except the null device, which is no log and no complaint.
TEST_P(LogNames, OnlyARegularFileIsWritten) {
    const LogCase& c = GetParam();
    support::TempDir dir("log");
    const fs::path file = dir.path() / "shared.log";
    fs::path log = dir.path() / "flintapp.log";
    int reader = -1;
    ASSERT_NO_FATAL_FAILURE(lay_out(c.leads, file, log, reader));
    const std::string line = "2026-12-24T22:40:05+00:00\t1\tAnn Oak\tnone\tnone\tfarewell\n";
    const Said said = append_in_a_child(log.string(), line);
    ASSERT_TRUE(said.returned) << "the call did not come back";
    if (c.why) {
        EXPECT_EQ(said.problem, "cannot write to the log " + log.string() + ": " + c.why);
    } else {
        EXPECT_EQ(said.problem, std::nullopt);
    }
    expect_left(c.leads, file, log, reader, line);
}

INSTANTIATE_TEST_SUITE_P(
    AppendToLog, LogNames,
    testing::Values(LogCase{"nothing_yet", Leads::nothing, nullptr},
                    LogCase{"regular_file", Leads::file, nullptr},
                    LogCase{"link_to_a_file", Leads::link_to_file, nullptr},
                    LogCase{"fifo_nobody_reads", Leads::fifo_unread, "not a regular file"},
                    LogCase{"fifo_with_a_reader", Leads::fifo_read, "not a regular file"},
                    LogCase{"directory", Leads::directory, "Is a directory"},
                    LogCase{"null_device", Leads::null_device, nullptr},
                    LogCase{"link_to_the_null_device", Leads::link_to_null, nullptr},
                    LogCase{"missing_folder", Leads::missing_folder, "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
