#pragma once
// The application file: its name from the two typed keys, and an atomic
// write into the applications' directory.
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

// The name's n-th form (n from 2) for when the name itself is taken: the
// number before the extension, "ZC-FLiNT.APP" -> "ZC-FLiNT-2.APP".
std::string numbered_name(std::string_view name, int n);

// Where application files go and what becomes of an earlier file of the
// same name: replaced (one applicant on their own machine), or kept, the
// new file taking the next free numbered name (a BBS door, where another
// caller's application must never be lost).
struct FilePolicy {
    std::string directory = ".";
    bool keep_earlier = false;
};
void set_file_policy(FilePolicy policy);

// The low-level write, as write(2): bytes written, or -1 with errno set.
using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

// Replaces the write used for application files until the guard ends (a
// full disk can so be shown without one).
class ScopedWriteFunction {
  public:
    explicit ScopedWriteFunction(WriteFunction f);
    ~ScopedWriteFunction();
    ScopedWriteFunction(const ScopedWriteFunction&) = delete;
    ScopedWriteFunction& operator=(const ScopedWriteFunction&) = delete;

  private:
    WriteFunction previous_;
};

// One application file, from the choice of its name to its write.
//
// The bytes go into a new temporary file beside the target, are flushed to
// disk, and only then take the file's name: an earlier file is never half
// overwritten, a crash never leaves half a file, and a symbolic link of
// that name is replaced, not followed.
//
// When earlier files are kept, the name is chosen as the object is made, so
// that the closing screen can say it: the first of name, name-2, name-3 ...
// that is neither a file nor held by another caller's unfinished
// application. The hold is the temporary file itself (".NAME.new", created
// exclusively), so two callers finishing at once never get the same name;
// it is given up when the object ends unwritten. The complete file takes
// its name with a rename that never replaces: should a file of that name
// have come from elsewhere meanwhile, the next free name is taken, and
// name() says which.
class ApplicationFile {
  public:
    explicit ApplicationFile(std::string name);
    ~ApplicationFile();
    ApplicationFile(const ApplicationFile&) = delete;
    ApplicationFile& operator=(const ApplicationFile&) = delete;

    // The name the file has, or will have, in the directory.
    const std::string& name() const { return name_; }
    // 1 for the name itself, n for its numbered_name(name, n).
    int number() const { return number_; }
    // Why the file cannot be written, known before any byte is (the
    // directory cannot be opened, no name could be held), or 0.
    int error() const { return error_; }

    // Writes the bytes as the file; 0, or the errno of the failure, in which
    // case nothing new is left on disk. Once only.
    int write(std::string_view bytes);

  private:
    int open_directory();
    void release();

    std::string name_;
    std::string wanted_;  // the name before any number
    int number_ = 1;      // of name_: 1 is the plain name
    bool keep_earlier_;
    int dir_ = -1;
    int fd_ = -1;  // the held temporary file, when earlier files are kept
    std::string temp_;
    int error_ = 0;  // why no name could be held
};

// Writes `bytes` as the file `name` under the file policy (ApplicationFile).
int write_application_file(const std::string& name, std::string_view bytes);

}  // namespace flintapp
