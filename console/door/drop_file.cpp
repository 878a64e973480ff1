/*
 * Turns a drop file into a DropFile or a message saying why it cannot be used. The file's name
 * alone picks the format; the content is then read whole, with a size cap, and split into lines.
 * One parser for each format pulls fixed line numbers through a shared Reader, which remembers the
 * first failure and answers nothing from then on. The parsers therefore ask for several values in
 * a row, test failed() once, and only after that dereference the results.
 */
#include "console/door/drop_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

namespace console {

namespace {

// Larger than any drop file a BBS writes (DOOR.SYS is under 2 KiB).
constexpr std::size_t MAX_SIZE = 64 * 1024;

std::string upper(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed: toupper is undefined for a negative char, which a byte
    // above 0x7F can be.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view base_name(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The pieces are views into text, without their line ends, LF or CR LF. Blank lines are kept
// because the formats count lines; a final line end adds none, so "a\r\n\r\nb\n" gives "a", "" and
// "b".
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A line shown in a message: printable, and short.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    // Control bytes and bytes from 0x7F up become '?', so an escape sequence in the file does not
    // reach the terminal showing the message. A text of 45 bytes gives its first 40 and then
    // "...".
    for (char c : s.substr(0, 40)) {
        const auto b = static_cast<unsigned char>(c);
        out += b >= 0x20 && b < 0x7F ? c : '?';
    }
    if (s.size() > 40) out += "...";
    return out + "\"";
}

// Numbered access to the lines, with an error that sticks. Once it is set, line() and number()
// return nothing and leave it alone, so the message names the first value that failed in the order
// of the calls. Lines and name are views: the text and the name passed in must outlive the Reader
// and all it returns.
class Reader {
  public:
    Reader(std::string_view text, std::string_view name) : lines_(split_lines(text)), name_(name) {}

    bool failed() const { return !error_.empty(); }
    bool has(int n) const { return n <= static_cast<int>(lines_.size()); }
    const std::string& error() const { return error_; }

    // Line n (1-based), or nothing with the error set.
    std::optional<std::string_view> line(int n, const char* what) {
        if (failed()) return std::nullopt;
        if (n > static_cast<int>(lines_.size())) {
            fail(n, what, "is missing (the file has " + std::to_string(lines_.size()) + " lines)");
            return std::nullopt;
        }
        return trim(lines_[static_cast<std::size_t>(n - 1)]);
    }

    std::optional<long> number(int n, const char* what, long lowest, long highest) {
        const auto text = line(n, what);
        if (!text) return std::nullopt;
        long value = 0;
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
        // The whole trimmed line must be the number: "60" passes, while "60 min" stops at the
        // space, before the end, and is refused. An empty line and a value too big for a long are
        // refused here too; "-5" parses and is left to the range test below.
        if (text->empty() || ec != std::errc{} || end != text->data() + text->size()) {
            fail(n, what, quoted(*text) + " is not a number");
            return std::nullopt;
        }
        if (value < lowest || value > highest) {
            fail(n, what,
                 quoted(*text) + " is not between " + std::to_string(lowest) + " and " +
                     std::to_string(highest));
            return std::nullopt;
        }
        return value;
    }

    // Replaces any error already there. The first one survives because callers get here only while
    // none is set.
    void fail(int n, const char* what, const std::string& why) {
        error_ = std::string(name_) + " line " + std::to_string(n) + " (" + what + "): " + why;
    }

  private:
    std::vector<std::string_view> lines_;
    std::string_view name_;
    std::string error_;
};

// Generous bounds: a day of time left, a socket handle a process can have.
constexpr long MAX_MINUTES = 24 * 60 * 7;
constexpr long MAX_NODE = 65535;
constexpr long MAX_HANDLE = 1 << 20;

void parse_door32(Reader& r, DropFile& d) {
    const auto link = r.number(1, "link: 0 local, 1 serial, 2 telnet", 0, 2);
    if (link && *link == 1) {
        r.fail(1, "link: 0 local, 1 serial, 2 telnet",
               "a serial line is not supported; run the door over telnet or standard I/O");
        return;
    }
    const auto handle = r.number(2, "socket handle", 0, MAX_HANDLE);
    const auto minutes = r.number(9, "minutes left", 0, MAX_MINUTES);
    const auto emulation = r.number(10, "emulation: 0 ASCII, 1 ANSI", 0, 4);
    // Packages that write the ten lines of the first form leave the node
    // out: node 1, as for a board of one line.
    const auto node = r.has(11) ? r.number(11, "node", 0, MAX_NODE) : std::optional<long>(1);
    const auto caller = r.line(6, "the caller's name");
    if (r.failed()) return;
    d.caller = *caller;
    d.telnet = *link == 2;
    d.socket = d.telnet ? static_cast<int>(*handle) : -1;
    d.time_left = std::chrono::minutes(*minutes);
    d.ansi = *emulation != 0;
    d.node = static_cast<int>(*node);
}

void parse_door_sys(Reader& r, DropFile& d) {
    const auto node = r.number(4, "node", 0, MAX_NODE);
    const auto minutes = r.number(19, "minutes left", 0, MAX_MINUTES);
    const auto graphics = r.line(20, "graphics: GR ANSI, NG none");
    const auto caller = r.line(10, "the caller's name");
    if (r.failed()) return;
    d.caller = *caller;
    const std::string g = upper(*graphics);
    // Case does not matter here. 7E is accepted but, like NG, leaves ansi false.
    if (g != "GR" && g != "NG" && g != "7E") {
        r.fail(20, "graphics: GR ANSI, NG none", quoted(*graphics) + " is not GR, NG or 7E");
        return;
    }
    d.node = static_cast<int>(*node);
    d.time_left = std::chrono::minutes(*minutes);
    d.ansi = g == "GR";
}

void parse_dorinfo(Reader& r, DropFile& d, std::string_view name) {
    const auto graphics = r.number(10, "graphics: 0 ASCII, 1 ANSI", 0, 2);
    const auto minutes = r.number(12, "minutes left", 0, MAX_MINUTES);
    const auto first = r.line(7, "the caller's first name");
    const auto last = r.line(8, "the caller's last name");
    if (r.failed()) return;
    d.caller.assign(first->data(), first->size());
    // Either name may be blank: the space goes in only between two names that are both there, so a
    // lone last name has none before it.
    if (!last->empty()) {
        if (!d.caller.empty()) d.caller += ' ';
        d.caller.append(last->data(), last->size());
    }
    d.ansi = *graphics != 0;
    d.time_left = std::chrono::minutes(*minutes);
    // DORINFO1.DEF is node 1; DORINFOA.DEF node 10. A name that does not
    // say counts as node 1.
    const std::string base = upper(base_name(name));
    // A name of 12 characters is DORINFO, one character and .DEF, which puts the node at index 7:
    // '3' gives 3, 'A' gives 10 and 'Z' gives 10 + 25 = 35.
    const char n = base.size() == 12 ? base[7] : '1';
    d.node = n >= '1' && n <= '9' ? n - '0' : n >= 'A' && n <= 'Z' ? 10 + (n - 'A') : 1;
}

}  // namespace

std::optional<DropFileKind> drop_file_kind(std::string_view path) {
    const std::string base = upper(base_name(path));
    if (base == "DOOR32.SYS") return DropFileKind::door32;
    if (base == "DOOR.SYS") return DropFileKind::door_sys;
    // The character after DORINFO may be a letter or 1 to 9; '0' is refused, so DORINFO0.DEF has
    // no kind. Directories before the name and its case are ignored.
    if (base.size() == 12 && base.starts_with("DORINFO") && base.ends_with(".DEF") &&
        std::isalnum(static_cast<unsigned char>(base[7])) && base[7] != '0')
        return DropFileKind::dorinfo;
    return std::nullopt;
}

std::variant<DropFile, std::string> parse_drop_file(DropFileKind kind, std::string_view text,
                                                    std::string_view name) {
    Reader r(text, name);
    DropFile d;
    d.kind = kind;
    switch (kind) {
        case DropFileKind::door32:
            parse_door32(r, d);
            break;
        case DropFileKind::door_sys:
            parse_door_sys(r, d);
            break;
        case DropFileKind::dorinfo:
            parse_dorinfo(r, d, name);
            break;
    }
    // A parser may have filled part of d before failing, so the error is tested first and d is
    // then dropped.
    if (r.failed()) return r.error();
    return d;
}

std::variant<DropFile, std::string> read_drop_file(const std::string& path) {
    const auto kind = drop_file_kind(path);
    if (!kind)
        return path +
               ": not the name of a drop file a door reads (DOOR32.SYS, DOOR.SYS, DORINFO1.DEF)";
    // Without O_NONBLOCK a FIFO would hold the door at the open for ever,
    // waiting for a writer; anything but a plain file is refused before a
    // byte is read from it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return "cannot read " + path + ": " + std::strerror(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // close() may change errno, so the cause is saved before the call.
        const int saved = errno;
        ::close(fd);
        return "cannot read " + path + ": " + std::strerror(saved);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return "cannot read " + path + ": " +
               (S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    }
    std::string text;
    char buf[4096];
    int error = 0;
    // Reading goes on until the text passes MAX_SIZE, so a file of exactly 65536 bytes is accepted
    // and one byte more is refused below. A bigger file costs at most one extra buffer, not its
    // full length.
    while (text.size() <= MAX_SIZE) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A read interrupted by a signal is tried again; it is neither an error nor the end of the
        // file.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // An error partway through discards what was read, so a cut-off file is not parsed as if it
    // were whole.
    if (error != 0) return "cannot read " + path + ": " + std::strerror(error);
    if (text.size() > MAX_SIZE) return path + ": too large for a drop file";
    return parse_drop_file(*kind, text, path);
}

}  // namespace console
