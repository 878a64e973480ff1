// The drop files a BBS hands a door, of any content and under any name. The
// input: a byte whose value modulo 3 picks the layout (DOOR32.SYS, DOOR.SYS,
// DORINFOn.DEF), the file's name up to the first line feed, then the file.
//
// The name's layout is the one its base name says, in any case; a file read
// has its fields within the bounds the README's table gives (minutes 0 to
// 10080, a node of 0 to 65535, or of the name for DORINFOn.DEF, a socket only
// for a telnet link of DOOR32.SYS); a file refused gets a message naming the
// file and the line; and the same file with CR LF line ends reads the same.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "console/door/drop_file.h"

namespace {

using console::DropFile;
using console::DropFileKind;

// A failed check names its line before the abort that the fuzzer reports.
void check(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "check failed at line %d of %s\n", line, __FILE__);
    std::abort();
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The layout a name has, as the README tells the names: DOOR32.SYS,
// DOOR.SYS, DORINFOn.DEF with n of 1-9 or A-Z, in any case, in any folder.
std::optional<DropFileKind> kind_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string base = upper(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (base == "DOOR32.SYS") return DropFileKind::door32;
    if (base == "DOOR.SYS") return DropFileKind::door_sys;
    if (base.size() == 12 && base.starts_with("DORINFO") && base.ends_with(".DEF") &&
        ((base[7] >= '1' && base[7] <= '9') || (base[7] >= 'A' && base[7] <= 'Z')))
        return DropFileKind::dorinfo;
    return std::nullopt;
}

// DORINFOn.DEF's node: 1-9, then A-Z for 10 to 35; a name that says none is
// node 1.
int dorinfo_node(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string base = upper(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (base.size() != 12) return 1;
    const char n = base[7];
    if (n >= '1' && n <= '9') return n - '0';
    if (n >= 'A' && n <= 'Z') return 10 + (n - 'A');
    return 1;
}

std::string with_crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool blank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto kind = static_cast<DropFileKind>(data[0] % 3);
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t newline = rest.find('\n');
    const std::string_view name = rest.substr(0, newline);
    const std::string_view text =
        newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);

    // The name's layout: its base name's, in any case.
    const std::optional<DropFileKind> named = console::drop_file_kind(name);
    check(named == kind_of(name));
    check(console::drop_file_kind(upper(name)) == named);
    check(console::drop_file_kind(lower(name)) == named);
    check(console::drop_file_kind("/srv/bbs/node1/" + std::string(name)) == named);

    const std::variant<DropFile, std::string> parsed = console::parse_drop_file(kind, text, name);
    if (const std::string* message = std::get_if<std::string>(&parsed)) {
        check(!message->empty());
        check(message->starts_with(std::string(name) + " line "));
    } else {
        const DropFile& d = std::get<DropFile>(parsed);
        check(d.kind == kind);
        check(d.time_left.has_value() && d.time_left->count() >= 0 &&
              d.time_left->count() <= 10080);
        check(d.node >= 0 && d.node <= 65535);
        if (kind == DropFileKind::dorinfo) check(d.node == dorinfo_node(name));
        check(d.telnet == (d.socket >= 0));
        if (d.telnet) check(kind == DropFileKind::door32 && d.socket <= (1 << 20));
        if (!d.telnet) check(d.socket == -1);
        // The name is one line, without the blanks around it.
        check(d.caller.find('\n') == std::string::npos);
        if (!d.caller.empty()) check(!blank(d.caller.front()) && !blank(d.caller.back()));
    }

    // CR LF ends a line as LF does.
    check(console::parse_drop_file(kind, with_crlf(text), name) == parsed);
    return 0;
}
