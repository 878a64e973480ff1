/*
 * Checks flintapp::parse_command_line against two tables, where a row pairs an argument list with
 * the result it must give. One parameterised test covers the drop file, the directory, the idle
 * limit and the character set; the other covers local runs and the log path. Both compare the
 * error text first and stop there when the row expects an error, so the remaining values of such a
 * row are never looked at. Bad input is expected back as text in the result, not as an exception.
 */
#include "flintapp/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Case {
    const char* name;
    // The arguments without the program's name in front; the first row passes an empty list.
    std::vector<const char*> args;
    std::optional<std::string> door;
    std::string directory;
    // No value means no limit. A door alone gets 5 minutes, "--idle 12" makes that 12, and
    // "--idle=0" takes the limit away, so a typed zero comes back as no value rather than as 0min.
    std::optional<std::chrono::minutes> idle;
    bool cp437;
    // Empty for a row that must parse, otherwise the exact message.
    std::string error;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// Case. Without it a failure would print the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The names end up in test names, so they must be unique here and keep to letters, digits and
// underscores. A value may follow as the next argument or after an equals sign, and the next
// argument is taken whatever it looks like: "--dir --cp437" gives the directory "--cp437" and
// leaves cp437 false.
const Case kCases[] = {
    {"none", {}, std::nullopt, ".", std::nullopt, false, ""},
    {"door_implies_cp437_and_idle",
     {"--door", "/bbs/node1/DOOR32.SYS"},
     "/bbs/node1/DOOR32.SYS",
     ".",
     5min,
     true,
     ""},
    {"door_with_equals",
     {"--door=DOOR.SYS", "--dir=/bbs/apps"},
     "DOOR.SYS",
     "/bbs/apps",
     5min,
     true,
     ""},
    {"idle_of_its_own", {"--door", "DOOR.SYS", "--idle", "12"}, "DOOR.SYS", ".", 12min, true, ""},
    {"idle_zero_is_never",
     {"--door", "DOOR.SYS", "--idle=0"},
     "DOOR.SYS",
     ".",
     std::nullopt,
     true,
     ""},
    {"idle_without_a_door", {"--idle", "3", "--cp437"}, std::nullopt, ".", 3min, true, ""},
    {"dir_without_a_door", {"--dir", "apps"}, std::nullopt, "apps", std::nullopt, false, ""},
    {"a_value_that_looks_like_an_option",
     {"--dir", "--cp437"},
     std::nullopt,
     "--cp437",
     std::nullopt,
     false,
     ""},
    {"others_left_to_the_console",
     {"--colors=16", "--whatever", "--door", "x/DOOR32.SYS"},
     "x/DOOR32.SYS",
     ".",
     5min,
     true,
     ""},
    {"door_without_a_path",
     {"--door"},
     std::nullopt,
     ".",
     std::nullopt,
     false,
     "--door needs the path of the BBS's drop file"},
    {"dir_without_a_directory",
     {"--cp437", "--dir"},
     std::nullopt,
     ".",
     std::nullopt,
     false,
     "--dir needs the directory for application files"},
    {"dir_empty",
     {"--dir="},
     std::nullopt,
     "",
     std::nullopt,
     false,
     "--dir needs the directory for application files"},
    {"idle_not_a_number",
     {"--idle", "five"},
     std::nullopt,
     ".",
     std::nullopt,
     false,
     "--idle needs a number of minutes from 0 to 1440, not \"five\""},
    {"idle_negative",
     {"--idle=-1"},
     std::nullopt,
     ".",
     std::nullopt,
     false,
     "--idle needs a number of minutes from 0 to 1440, not \"-1\""},
};

class CommandLines : public testing::TestWithParam<Case> {};

TEST_P(CommandLines, Parse) {
    const Case& c = GetParam();
    const flintapp::CommandLine got = flintapp::parse_command_line(c.args);
    EXPECT_EQ(got.error, c.error);
    // The dir_empty row, for one, lists an empty directory that is not compared.
    if (!c.error.empty()) return;
    EXPECT_EQ(got.door, c.door);
    EXPECT_EQ(got.directory, c.directory);
    EXPECT_EQ(got.idle, c.idle);
    EXPECT_EQ(got.console.cp437, c.cp437);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLines, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Door sessions, with a drop file or local, keep a log by default.
struct SessionCase {
    const char* name;
    std::vector<const char*> args;
    bool local;
    // No value means no log is kept, as for a plain run without --log.
    std::optional<std::string> log;
    std::optional<std::chrono::minutes> idle;
    bool cp437;
    std::string error;
};

void PrintTo(const SessionCase& c, std::ostream* os) {
    *os << c.name;
}

class Sessions : public testing::TestWithParam<SessionCase> {};

TEST_P(Sessions, Parse) {
    const SessionCase& c = GetParam();
    const flintapp::CommandLine got = flintapp::parse_command_line(c.args);
    EXPECT_EQ(got.error, c.error);
    if (!c.error.empty()) return;
    // The door path and the directory are not compared here; the directory shows only through the
    // log path derived from it.
    EXPECT_EQ(got.local, c.local);
    EXPECT_EQ(got.log, c.log);
    EXPECT_EQ(got.idle, c.idle);
    EXPECT_EQ(got.console.cp437, c.cp437);
}

// The default log goes in the parent of the application directory: "/bbs/apps" gives
// "/bbs/flintapp.log", a trailing slash changes nothing, "." gives "../flintapp.log", and "/" has
// no parent, so the log stays in "/". A local run shares the door's 5 minute limit but not its
// cp437 output.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sessions,
    testing::Values(
        SessionCase{"plain_has_no_log", {}, false, std::nullopt, std::nullopt, false, ""},
        SessionCase{
            "log_of_a_plain_run", {"--log", "a.log"}, false, "a.log", std::nullopt, false, ""},
        SessionCase{"local_logs_beside_dir_and_has_the_idle_limit",
                    {"--local", "--dir", "/bbs/apps"},
                    true,
                    "/bbs/flintapp.log",
                    5min,
                    false,
                    ""},
        SessionCase{"local_dir_with_slash",
                    {"--local", "--dir=bbs/apps/"},
                    true,
                    "bbs/flintapp.log",
                    5min,
                    false,
                    ""},
        SessionCase{"door_logs_beside_the_current_directory",
                    {"--door", "DOOR.SYS"},
                    false,
                    "../flintapp.log",
                    5min,
                    true,
                    ""},
        SessionCase{"door_log_of_its_own",
                    {"--door", "DOOR.SYS", "--log=/var/log/flint.log"},
                    false,
                    "/var/log/flint.log",
                    5min,
                    true,
                    ""},
        SessionCase{"local_idle_of_its_own",
                    {"--local", "--idle", "0", "--dir", "/"},
                    true,
                    "/flintapp.log",
                    std::nullopt,
                    false,
                    ""},
        SessionCase{"log_without_a_path",
                    {"--log"},
                    false,
                    std::nullopt,
                    std::nullopt,
                    false,
                    "--log needs the path of the log file"},
        SessionCase{"log_empty",
                    {"--log="},
                    false,
                    std::nullopt,
                    std::nullopt,
                    false,
                    "--log needs the path of the log file"},
        SessionCase{"local_and_door",
                    {"--local", "--door", "DOOR.SYS"},
                    false,
                    std::nullopt,
                    std::nullopt,
                    false,
                    "--local runs without a drop file: give --local or --door, not both"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
