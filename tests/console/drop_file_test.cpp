/*
 * Writes sample drop files to disk, reads them back through console::read_drop_file and checks
 * either the parsed DropFile or the exact error text. Builder functions give the lines of each
 * format with the values under test left open, lines() turns them into bytes, and door() makes the
 * result to expect. A table pairs the two, and one parameterised test runs its rows, each in a
 * temporary directory of its own. Separate tests cover telling the kind by file name and the
 * messages for paths that give no drop file.
 */
#include "console/door/drop_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using console::DropFile;
using console::DropFileKind;
using std::chrono::minutes;

namespace {

// Lines joined with the given line end, one after the last too.
std::string lines(const std::vector<std::string>& l, const std::string& end = "\n") {
    std::string s;
    for (const auto& line : l) s += line + end;
    return s;
}

// Takes off one character, which is the whole line end for "\n" but would leave a "\r" behind
// after "\r\n". The string must not be empty, since pop_back() on an empty string is undefined.
std::string without_last_end(std::string s) {
    s.pop_back();
    return s;
}

std::vector<std::string> door32(std::string link, std::string handle, std::string left,
                                std::string emulation, std::string node) {
    return {link,  handle, "38400", "Mystic BBS 1.12", "7", "Ann Oak",
            "Zed", "20",   left,    emulation,         node};
}

// A DOOR.SYS of all 52 lines, as GAP wrote it, with its node, time and graphics.
std::vector<std::string> door_sys(std::string node, std::string left, std::string graphics) {
    std::vector<std::string> l = {"COM0:",
                                  "38400",
                                  "8",
                                  node,
                                  "38400",
                                  "Y",
                                  "N",
                                  "Y",
                                  "Y",
                                  "Ann Oak",
                                  "Richmond, VA",
                                  "804 555-1212",
                                  "804 555-3434",
                                  "SECRET",
                                  "20",
                                  "12",
                                  "01/02/94",
                                  "3600",
                                  left,
                                  graphics};
    for (int i = 21; i <= 52; ++i) l.push_back(i == 21 ? "23" : "0");
    return l;
}

std::vector<std::string> dorinfo(std::string graphics, std::string left) {
    return {"The Cave", "Moe", "Howard", "COM0",         "38400 BAUD,N,8,1",
            "0",        "ANN", "OAK",    "Richmond, VA", graphics,
            "20",       left,  "-1"};
}

// Cuts a sample short after n lines. An n above the number of lines would add empty ones instead,
// and an empty number is reported as "not a number" while a lost line "is missing".
std::vector<std::string> first(std::vector<std::string> l, std::size_t n) {
    l.resize(n);
    return l;
}

// Builds the result a sample should parse to. The table passes -1 as the socket wherever telnet is
// false, even for the local DOOR32.SYS samples whose handle line says 0.
DropFile door(DropFileKind kind, bool telnet, int socket, int node, int left, bool ansi) {
    DropFile d;
    d.kind = kind;
    d.telnet = telnet;
    d.socket = socket;
    d.node = node;
    d.time_left = minutes(left);
    d.ansi = ansi;
    // The name each fixture's caller has.
    d.caller = kind == DropFileKind::dorinfo ? "ANN OAK" : "Ann Oak";
    return d;
}

// One sample and its outcome. An empty error means the text must parse to want; otherwise only the
// message is compared, and the DropFile() in those rows is a filler.
struct Case {
    const char* name;
    std::string file_name;
    std::string text;
    DropFile want;      // when it parses
    std::string error;  // the message, when it does not
};

// googletest finds this by argument-dependent lookup, so a failure shows the row's name and not a
// dump of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

constexpr auto D32 = DropFileKind::door32;
constexpr auto DSYS = DropFileKind::door_sys;
constexpr auto DINF = DropFileKind::dorinfo;

// Errors are written from the file name on, as the directory is known only at run time. The last
// character of a DORINFO name gives the node: 1 to 9 stand for themselves and letters go on from
// 10, so DORINFOB.DEF is node 11.
const Case kCases[] = {
    {"door32_telnet", "DOOR32.SYS", lines(door32("2", "5", "42", "1", "3")),
     door(D32, true, 5, 3, 42, true), ""},
    {"door32_local_ascii_crlf", "DOOR32.SYS", lines(door32("0", "0", "10", "0", "1"), "\r\n"),
     door(D32, false, -1, 1, 10, false), ""},
    {"door32_blanks_around_numbers_no_last_line_end", "door32.sys",
     without_last_end(lines(door32(" 2 ", "7\t", " 60", "1 ", "12"))),
     door(D32, true, 7, 12, 60, true), ""},
    {"door32_avatar_and_rip_are_ansi", "DOOR32.SYS", lines(door32("0", "0", "5", "3", "2")),
     door(D32, false, -1, 2, 5, true), ""},
    // ten lines, the node left out: node 1
    {"door32_ten_lines_is_node_1", "DOOR32.SYS", lines(first(door32("2", "5", "42", "1", "3"), 10)),
     door(D32, true, 5, 1, 42, true), ""},
    {"door32_missing_lines", "DOOR32.SYS", lines(first(door32("2", "5", "42", "1", "3"), 9)),
     DropFile(),
     "DOOR32.SYS line 10 (emulation: 0 ASCII, 1 ANSI): is missing (the file has 9 lines)"},
    {"door32_empty", "DOOR32.SYS", "", DropFile(),
     "DOOR32.SYS line 1 (link: 0 local, 1 serial, 2 telnet): is missing (the file has 0 lines)"},
    {"door32_minutes_not_a_number", "DOOR32.SYS", lines(door32("2", "5", "forty", "1", "3")),
     DropFile(), "DOOR32.SYS line 9 (minutes left): \"forty\" is not a number"},
    {"door32_handle_not_a_number", "DOOR32.SYS", lines(door32("2", "5x", "42", "1", "3")),
     DropFile(), "DOOR32.SYS line 2 (socket handle): \"5x\" is not a number"},
    {"door32_negative_minutes", "DOOR32.SYS", lines(door32("2", "5", "-3", "1", "3")), DropFile(),
     "DOOR32.SYS line 9 (minutes left): \"-3\" is not between 0 and 10080"},
    {"door32_unknown_emulation", "DOOR32.SYS", lines(door32("2", "5", "42", "9", "3")), DropFile(),
     "DOOR32.SYS line 10 (emulation: 0 ASCII, 1 ANSI): \"9\" is not between 0 and 4"},
    {"door32_serial", "DOOR32.SYS", lines(door32("1", "1", "42", "1", "3")), DropFile(),
     "DOOR32.SYS line 1 (link: 0 local, 1 serial, 2 telnet): a serial line is not supported; run "
     "the door over telnet or standard I/O"},
    {"door_sys_full", "DOOR.SYS", lines(door_sys("4", "45", "GR"), "\r\n"),
     door(DSYS, false, -1, 4, 45, true), ""},
    {"door_sys_no_graphics", "DOOR.SYS", lines(door_sys("1", "30", "NG")),
     door(DSYS, false, -1, 1, 30, false), ""},
    {"door_sys_seven_bit", "door.sys", lines(door_sys("1", "30", "7E")),
     door(DSYS, false, -1, 1, 30, false), ""},
    {"door_sys_shortened_lower_case", "Door.Sys", lines(first(door_sys("2", "15", "gr"), 20)),
     door(DSYS, false, -1, 2, 15, true), ""},
    {"door_sys_missing_graphics", "DOOR.SYS", lines(first(door_sys("2", "15", "GR"), 19)),
     DropFile(),
     "DOOR.SYS line 20 (graphics: GR ANSI, NG none): is missing (the file has 19 lines)"},
    {"door_sys_unknown_graphics", "DOOR.SYS", lines(door_sys("2", "15", "RIP")), DropFile(),
     "DOOR.SYS line 20 (graphics: GR ANSI, NG none): \"RIP\" is not GR, NG or 7E"},
    {"door_sys_minutes_not_a_number", "DOOR.SYS", lines(door_sys("2", "lots", "GR")), DropFile(),
     "DOOR.SYS line 19 (minutes left): \"lots\" is not a number"},
    {"door_sys_node_not_a_number", "DOOR.SYS", lines(door_sys("", "15", "GR")), DropFile(),
     "DOOR.SYS line 4 (node): \"\" is not a number"},
    {"dorinfo_node_one", "DORINFO1.DEF", lines(dorinfo("1", "25"), "\r\n"),
     door(DINF, false, -1, 1, 25, true), ""},
    {"dorinfo_node_from_the_name", "dorinfo7.def", lines(dorinfo("0", "25")),
     door(DINF, false, -1, 7, 25, false), ""},
    {"dorinfo_node_ten_and_up", "DORINFOB.DEF", lines(dorinfo("1", "25")),
     door(DINF, false, -1, 11, 25, true), ""},
    {"dorinfo_without_the_fossil_line", "DORINFO1.DEF", lines(first(dorinfo("1", "8"), 12)),
     door(DINF, false, -1, 1, 8, true), ""},
    {"dorinfo_missing_minutes", "DORINFO1.DEF", lines(first(dorinfo("1", "25"), 11)), DropFile(),
     "DORINFO1.DEF line 12 (minutes left): is missing (the file has 11 lines)"},
    {"dorinfo_graphics_not_a_number", "DORINFO1.DEF", lines(dorinfo("ANSI", "25")), DropFile(),
     "DORINFO1.DEF line 10 (graphics: 0 ASCII, 1 ANSI): \"ANSI\" is not a number"},
};

class DropFiles : public testing::TestWithParam<Case> {};

// Written to disk under its name and read back as the door reads it.
TEST_P(DropFiles, ReadAsTheBbsWroteThem) {
    const Case& c = GetParam();
    std::string dir = (std::filesystem::temp_directory_path() / "drop-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so dir holds the real name only after this call. A
    // fresh directory lets samples keep their exact file names, which decide how they are parsed,
    // without meeting each other.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const std::string path = dir + "/" + c.file_name;
    // Binary mode keeps "\r\n" and a missing last line end as they are. The temporary stream
    // closes at the end of the statement, so the text is on disk before it is read.
    std::ofstream(path, std::ios::binary) << c.text;
    const auto got = console::read_drop_file(path);
    // Cleaned up ahead of the checks, because a failing ASSERT returns at once and would leave the
    // directory behind.
    std::filesystem::remove_all(dir);
    if (c.error.empty()) {
        // Must come before std::get<DropFile>, which throws if the variant holds the message. The
        // text streamed here is evaluated only on failure, when a string is what got holds.
        ASSERT_TRUE(std::holds_alternative<DropFile>(got)) << std::get<std::string>(got);
        EXPECT_EQ(std::get<DropFile>(got), c.want);
    } else {
        ASSERT_TRUE(std::holds_alternative<std::string>(got));
        EXPECT_EQ(std::get<std::string>(got),
                  path.substr(0, path.size() - c.file_name.size()) + c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DropFiles, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DropFileKinds, AreToldByTheNameInAnyCase) {
    EXPECT_EQ(console::drop_file_kind("/bbs/node3/Door32.Sys"), DropFileKind::door32);
    EXPECT_EQ(console::drop_file_kind("DOOR.SYS"), DropFileKind::door_sys);
    EXPECT_EQ(console::drop_file_kind("dorinfo1.def"), DropFileKind::dorinfo);
    EXPECT_EQ(console::drop_file_kind("DORINFOZ.DEF"), DropFileKind::dorinfo);
    // Near misses: DORINFO takes exactly one character, and 0 is not one of them; nothing may
    // follow the extension; a closing slash leaves no file name at all.
    for (const char* other : {"DOOR33.SYS", "DORINFO0.DEF", "DORINFO10.DEF", "DOOR.SYS.bak",
                              "CHAIN.TXT", "/bbs/DOOR.SYS/", ""})
        EXPECT_EQ(console::drop_file_kind(other), std::nullopt) << other;
}

TEST(DropFileErrors, NameTheFileThatCannotBeRead) {
    std::string dir = (std::filesystem::temp_directory_path() / "drop-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const std::string missing = dir + "/DOOR32.SYS";
    const std::string directory = dir + "/DOOR.SYS";
    // A directory with a valid drop file name gets past the check of the name, so the failure has
    // to come from the reading itself.
    std::filesystem::create_directory(directory);
    const auto a = console::read_drop_file(missing);
    const auto b = console::read_drop_file(directory);
    // Nothing by this name exists either, yet the message expected is about the name: an unknown
    // name is reported ahead of a missing file.
    const auto c = console::read_drop_file(dir + "/CHAIN.TXT");
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(std::holds_alternative<std::string>(a));
    EXPECT_EQ(std::get<std::string>(a), "cannot read " + missing + ": No such file or directory");
    ASSERT_TRUE(std::holds_alternative<std::string>(b));
    EXPECT_EQ(std::get<std::string>(b), "cannot read " + directory + ": Is a directory");
    ASSERT_TRUE(std::holds_alternative<std::string>(c));
    EXPECT_EQ(std::get<std::string>(c),
              dir +
                  "/CHAIN.TXT: not the name of a drop file a door reads (DOOR32.SYS, DOOR.SYS, "
                  "DORINFO1.DEF)");
}

}  // namespace
