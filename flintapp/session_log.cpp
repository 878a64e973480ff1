#include "flintapp/session_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/cp437.h"
#include "flintapp/write_failure.h"

namespace flintapp {

const char* ending_name(Ending ending) {
    switch (ending) {
        case Ending::farewell:
            return "farewell";
        case Ending::hangup:
            return "hangup";
        case Ending::time_limit:
            return "time limit";
        case Ending::idle:
            return "idle";
        case Ending::no_ansi:
            return "no ANSI";
        case Ending::error:
            return "error";
        case Ending::killed:
            return "killed";
    }
    return "error";
}

void note(std::string& field, std::string_view value) {
    // The placeholder gives way to the first value: "none" becomes "A", and a second note makes it
    // "A,B". Repeated values are kept.
    if (field == "none") field.clear();
    if (!field.empty()) field += ',';
    field += value;
}

void SessionRecorder::questionnaire_chosen(std::string_view log_name) {
    note(session_.questionnaire, log_name);
}

void SessionRecorder::file_written(std::string_view name) {
    note(session_.file, name);
}

void SessionRecorder::file_not_written(std::string_view name, int error) {
    session_.message = cannot_write(name, error);
}

void SessionRecorder::ended(Ending ending) {
    session_.ending = ending;
}

namespace {

// ASCII text, tabs and controls shown as '?'.
void append_field(std::string& out, std::string_view text) {
    out += '\t';
    for (char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control;
        // unsigned, it goes through unchanged.
        const auto b = static_cast<unsigned char>(c);
        out += b < 0x20 || b == 0x7F ? '?' : c;
    }
}

// A CP437 name as UTF-8, its controls and tabs shown as '?'.
void append_cp437_field(std::string& out, std::string_view cp437) {
    out += '\t';
    for (char c : cp437) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            out += '?';
        } else {
            console::append_utf8(out, console::cp437_to_unicode(b));
        }
    }
}

}  // namespace

std::string log_line(const Session& s, std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    char zone[16];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    std::strftime(zone, sizeof zone, "%z", &local);
    std::string out = stamp;
    // ISO 8601's offset has a colon: +01:00.
    const std::string_view z(zone);
    // "+0100" becomes "+01:00"; a zone of another length is left out.
    if (z.size() == 5) {
        out.append(z.substr(0, 3));
        out += ':';
        out.append(z.substr(3));
    }
    append_field(out, s.node);
    append_cp437_field(out, s.caller);
    append_field(out, s.questionnaire);
    append_field(out, s.file);
    append_field(out, ending_name(s.ending));
    if (!s.message.empty()) append_field(out, s.message);
    return out + '\n';
}

namespace {

// The null device (character device 1,3), known by its device number
// whatever name or link leads to it.
bool is_null_device(const struct stat& st) {
    struct stat null {};
    return S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
           st.st_rdev == null.st_rdev;
}

}  // namespace

std::optional<std::string> append_to_log(const std::string& path, std::string_view line) {
    static constexpr std::string_view NOT_A_FILE = "not a regular file";
    const auto cannot = [&](std::string_view why) {
        return cannot_write("to the log " + path, why);
    };
    // A look first, which follows a link as the open does: what is not a
    // regular file is not opened at all, since opening a FIFO or a device
    // can block or have effects of its own.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (is_null_device(st)) return std::nullopt;
        if (S_ISDIR(st.st_mode)) return cannot(std::strerror(EISDIR));
        if (!S_ISREG(st.st_mode)) return cannot(NOT_A_FILE);
    } else if (errno != ENOENT) {
        return cannot(std::strerror(errno));
    }
    // Without waiting, for a name that became a FIFO since the look: with
    // no reader the open fails (ENXIO), with one the check below closes it
    // before anything is written. A directory put there fails as one.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        const int error = errno;
        return cannot(error == ENXIO ? NOT_A_FILE : std::strerror(error));
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const int error = errno;
        ::close(fd);
        return cannot(std::strerror(error));
    }
    if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        return cannot(NOT_A_FILE);
    }
    ssize_t n;
    do {
        n = ::write(fd, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
    int error = n < 0 ? errno : static_cast<std::size_t>(n) != line.size() ? EIO : 0;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return cannot(std::strerror(error));
    return std::nullopt;
}

}  // namespace flintapp
