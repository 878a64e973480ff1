#pragma once
// The drop file a BBS hands a door: what the door needs to know about the
// call. Three layouts are read, told apart by the file's name (any case):
//
//   DOOR32.SYS     line 1 link (0 local, 1 serial, 2 telnet), 2 socket
//                  handle, 6 the caller's name, 9 minutes left, 10
//                  emulation (0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 the most
//                  the caller's terminal has), 11 node (a file of ten lines
//                  is node 1)
//   DOOR.SYS       line 4 node, 10 the caller's name, 19 minutes left, 20
//                  graphics (GR ANSI, NG none, 7E seven-bit text)
//   DORINFOn.DEF   lines 7 and 8 the caller's first and last name, 10
//                  graphics (0 ASCII, 1 ANSI, 2 Avatar), 12 minutes left;
//                  the node is the n of the name (1-9, then A-Z for 10 and
//                  up)
//
// Only these fields are read, and a file needs only as many lines as its
// last one: a shortened DOOR.SYS (many packages write 20 or 31 of its 52
// lines) is fine. Lines end in CR LF or LF; blanks around a number are
// ignored. The name is kept as the file has it (CP437), for the sysop's
// log; the other fields (passwords, paths) are never looked at.
// The contents are data: nothing in them names a file or a command.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace console {

enum class DropFileKind { door32, door_sys, dorinfo };

struct DropFile {
    DropFileKind kind = DropFileKind::door32;
    // The caller's connection: through standard input and output, or, for a
    // telnet link in DOOR32.SYS, through the inherited socket `socket`.
    bool telnet = false;
    int socket = -1;
    int node = 0;
    std::string caller;  // the caller's name, CP437, as the file gives it
    std::optional<std::chrono::minutes> time_left;
    bool ansi = true;  // the caller's terminal draws ANSI graphics
    friend bool operator==(const DropFile&, const DropFile&) = default;
};

// The layout a drop file's name says, or nothing for a name none has.
std::optional<DropFileKind> drop_file_kind(std::string_view path);

// The fields of a drop file's text, or a message naming `name` and the line
// that is missing or wrong.
std::variant<DropFile, std::string> parse_drop_file(DropFileKind kind, std::string_view text,
                                                    std::string_view name);

// Reads and parses the drop file at `path`, or gives the message that says
// why not (a name of no known layout, a file that cannot be read, a line
// missing or wrong).
std::variant<DropFile, std::string> read_drop_file(const std::string& path);

}  // namespace console
