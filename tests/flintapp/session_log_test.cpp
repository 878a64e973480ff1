/*
 * Checks how a session becomes a line of the log: its fields and escaping, the names and exit
 * statuses of endings, the list that note builds, and appending to a file. The line tests pass a
 * fixed instant, so a fixture pins the process's time zone around them. The append tests work on
 * real paths in a temporary directory, and one forks two writers that share a file.
 */
#include "flintapp/session_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

using flintapp::Ending;
using flintapp::Session;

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

// Two doors appending at once: every line arrives whole, none is lost.
TEST(AppendToLog, LinesOfProcessesAtOnceNeverMix) {
    support::TempDir dir;
    const std::string path = (dir.path() / "flintapp.log").string();
    constexpr int LINE_COUNT = 500;
    std::vector<pid_t> children;
    for (char who : {'a', 'b'}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit on both paths, so it never runs the destructor of the
        // parent's TempDir or goes on with the remaining tests.
        if (pid == 0) {
            // A long line, written in one go.
            const std::string line = std::string(3000, who) + "\n";
            for (int i = 0; i < LINE_COUNT; ++i)
                if (flintapp::append_to_log(path, line) != 0) ::_exit(1);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    // Both writers must have finished before the file is read, or the counts could fall short.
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
        // A whole line repeats one letter, so any character unlike the first betrays a piece of
        // the other writer's line.
        ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos) << "a line mixed";
        ++count[line[0]];
    }
    EXPECT_EQ(count['a'], LINE_COUNT);
    EXPECT_EQ(count['b'], LINE_COUNT);
}

TEST(AppendToLog, SaysWhyItCannot) {
    support::TempDir dir;
    // The parent directory is missing and is not created; the result is the errno value itself.
    EXPECT_EQ(flintapp::append_to_log((dir.path() / "no" / "such.log").string(), "x\n"), ENOENT);
    EXPECT_EQ(flintapp::append_to_log(dir.path().string(), "x\n"), EISDIR);
}

}  // namespace
