#pragma once
// The application file: its name from the two typed keys, and an atomic
// write into the current directory.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace flintapp {

// A key as it may stand in the file name and on the closing screen: a path
// separator or a control character becomes "_", everything else stays.
uint8_t safe_key(uint8_t key);

// The file name: both keys as typed (made safe, CP437 above 0x7F as UTF-8),
// then the suffix.
std::string application_file_name(uint8_t first, uint8_t second, std::string_view suffix);

// The low-level write, as write(2): bytes written, or -1 with errno set.
using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

// Replaces the write used by write_application_file until the guard ends
// (a full disk can so be shown without one).
class ScopedWriteFunction {
  public:
    explicit ScopedWriteFunction(WriteFunction f);
    ~ScopedWriteFunction();
    ScopedWriteFunction(const ScopedWriteFunction&) = delete;
    ScopedWriteFunction& operator=(const ScopedWriteFunction&) = delete;

  private:
    WriteFunction previous_;
};

// Writes the bytes to `name` in the current directory: into a new temporary
// file beside it, flushed to disk, then renamed over the name, so an earlier
// file is only ever replaced by a complete one and a symbolic link of that
// name is replaced, not followed. Returns 0, or the errno of the failure;
// on failure nothing new is left on disk.
int write_application_file(const std::string& name, std::string_view bytes);

}  // namespace flintapp
