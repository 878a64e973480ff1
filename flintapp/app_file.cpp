#include "flintapp/app_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "console/cp437.h"

namespace flintapp {

namespace {

WriteFunction& write_function() {
    static WriteFunction f = [](int fd, const void* data, std::size_t size) {
        return ::write(fd, data, size);
    };
    return f;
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

// A fresh hidden name beside the target. O_EXCL makes it ours alone; mode
// 0666 lets the umask decide, as for any file the program creates.
int create_temporary(const std::string& name, std::string& temp) {
    for (unsigned attempt = 0;; ++attempt) {
        temp = "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
    }
}

void sync_directory() {
    // The rename is durable only once the directory is; failing here loses
    // nothing already written.
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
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

ScopedWriteFunction::ScopedWriteFunction(WriteFunction f)
    : previous_(std::exchange(write_function(), std::move(f))) {}

ScopedWriteFunction::~ScopedWriteFunction() {
    write_function() = std::move(previous_);
}

int write_application_file(const std::string& name, std::string_view bytes) {
    std::string temp;
    const int fd = create_temporary(name, temp);
    if (fd < 0) return errno;

    bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temp.c_str(), name.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return error;
    }
    sync_directory();
    return 0;
}

}  // namespace flintapp
