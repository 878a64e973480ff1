#include "flintapp/app_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "console/cp437.h"

namespace flintapp {

namespace {

// Numbered names run this far; beyond, the directory counts as full.
constexpr int MAX_NUMBER = 9999;

WriteFunction& write_function() {
    static WriteFunction f = [](int fd, const void* data, std::size_t size) {
        return ::write(fd, data, size);
    };
    return f;
}

FilePolicy& policy() {
    static FilePolicy p;
    return p;
}

// Writes everything or fails with errno set; a write that makes no progress
// counts as a full disk.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write_function()(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Mode 0666 lets the umask decide, as for any file the program creates.
int create_exclusive(int dir, const std::string& name) {
    return ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// A fresh hidden name beside the target, ours alone.
int create_temporary(int dir, const std::string& name, std::string& temp) {
    for (unsigned attempt = 0;; ++attempt) {
        temp = "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt);
        const int fd = create_exclusive(dir, temp);
        if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
    }
}

// The temporary file that holds a numbered name for a caller.
std::string hold_name(const std::string& name) {
    return "." + name + ".new";
}

bool exists(int dir, const std::string& name) {
    struct stat st {};
    return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// Gives `from` the name `to` unless `to` exists; false with errno set.
bool rename_no_replace(int dir, const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE  // glibc's; a C library without it goes by the link
    if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system without that rename: a hard link never replaces either.
    if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) != 0) return false;
    ::unlinkat(dir, from.c_str(), 0);
    return true;
}

}  // namespace

uint8_t safe_key(uint8_t key) {
    return key == '/' || key < 0x20 || key == 0x7F ? '_' : key;
}

std::string application_file_name(uint8_t first, uint8_t second, std::string_view suffix) {
    std::string name;
    for (uint8_t k : {first, second}) {
        const uint8_t safe = safe_key(k);
        if (safe < 0x80) {
            name += static_cast<char>(safe);
        } else {
            name += console::cp437_to_utf8(safe);
        }
    }
    name += suffix;
    return name;
}

std::string numbered_name(std::string_view name, int n) {
    const auto dot = name.rfind('.');
    const std::size_t at = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
    return std::string(name.substr(0, at)) + "-" + std::to_string(n) + std::string(name.substr(at));
}

void set_file_policy(FilePolicy p) {
    policy() = std::move(p);
}

ScopedWriteFunction::ScopedWriteFunction(WriteFunction f)
    : previous_(std::exchange(write_function(), std::move(f))) {}

ScopedWriteFunction::~ScopedWriteFunction() {
    write_function() = std::move(previous_);
}

int ApplicationFile::open_directory() {
    dir_ = ::open(policy().directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return dir_ >= 0 ? 0 : errno;
}

ApplicationFile::ApplicationFile(std::string name)
    : name_(name), wanted_(std::move(name)), keep_earlier_(policy().keep_earlier) {
    error_ = open_directory();
    if (error_ || !keep_earlier_) return;
    for (int n = 1; n <= MAX_NUMBER; ++n) {
        const std::string candidate = n == 1 ? wanted_ : numbered_name(wanted_, n);
        const std::string hold = hold_name(candidate);
        const int fd = create_exclusive(dir_, hold);
        if (fd < 0) {
            if (errno == EEXIST) continue;  // another caller's, or one left by a crash
            error_ = errno;
            return;
        }
        if (exists(dir_, candidate)) {
            ::close(fd);
            ::unlinkat(dir_, hold.c_str(), 0);
            continue;
        }
        name_ = candidate;
        number_ = n;
        fd_ = fd;
        temp_ = hold;
        return;
    }
    error_ = EEXIST;
}

void ApplicationFile::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlinkat(dir_, temp_.c_str(), 0);
    temp_.clear();
}

ApplicationFile::~ApplicationFile() {
    release();
    if (dir_ >= 0) ::close(dir_);
}

int ApplicationFile::write(std::string_view bytes) {
    if (error_) return error_;
    if (fd_ < 0 && !keep_earlier_) fd_ = create_temporary(dir_, wanted_, temp_);
    if (fd_ < 0) return error_ = errno ? errno : EBADF;

    bool ok = write_all(fd_, bytes) && ::fsync(fd_) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd_) != 0 && ok) {
        ok = false;
        error = errno;
    }
    fd_ = -1;
    if (ok && !keep_earlier_ && ::renameat(dir_, temp_.c_str(), dir_, name_.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (ok && keep_earlier_) {
        // The held name, or, if a file of that name came from elsewhere
        // meanwhile, the next that is neither a file nor held.
        for (int n = number_;; ++n) {
            if (n > MAX_NUMBER) {
                ok = false;
                error = EEXIST;
                break;
            }
            const std::string candidate = n == 1 ? wanted_ : numbered_name(wanted_, n);
            if (n != number_ && exists(dir_, hold_name(candidate))) continue;
            if (rename_no_replace(dir_, temp_, candidate)) {
                name_ = candidate;
                number_ = n;
                break;
            }
            if (errno != EEXIST) {
                ok = false;
                error = errno;
                break;
            }
        }
    }
    if (!ok) {
        release();
        return error_ = error;
    }
    temp_.clear();
    // The new name is durable only once the directory is; failing here
    // loses nothing already written.
    ::fsync(dir_);
    return 0;
}

int write_application_file(const std::string& name, std::string_view bytes) {
    ApplicationFile file(name);
    return file.write(bytes);
}

}  // namespace flintapp
