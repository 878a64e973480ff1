// The application file's name and its atomic write.
#include "flintapp/app_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "fixtures/form_harness.h"

using formtest::TempDir;
namespace fs = std::filesystem;

namespace {

// Parameters print as their names in test output.
using formtest::PrintTo;

struct NameCase {
    const char* name;
    uint8_t first;
    uint8_t second;
    const char* suffix;
    std::string expected;
};

class ApplicationFileName : public testing::TestWithParam<NameCase> {};

TEST_P(ApplicationFileName, KeepsTheKeysAsTypedButNeverMakesAPath) {
    const NameCase& c = GetParam();
    EXPECT_EQ(flintapp::application_file_name(c.first, c.second, c.suffix), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ApplicationFileName,
    testing::Values(NameCase{"letters", 'Z', 'c', "-FLiNT.APP", "Zc-FLiNT.APP"},
                    NameCase{"digits", '1', '9', "-SiTE.APP", "19-SiTE.APP"},
                    NameCase{"dots", '.', '.', "-FLiNT.APP", "..-FLiNT.APP"},
                    NameCase{"slash", '/', '/', "-CoUR.APP", "__-CoUR.APP"},
                    NameCase{"nul", 0, 'a', "-CoUR.APP", "_a-CoUR.APP"},
                    NameCase{"escape_and_delete", 0x1B, 0x7F, "-SiTE.APP", "__-SiTE.APP"},
                    NameCase{"last_control", 0x1F, ' ', "-SiTE.APP", "_ -SiTE.APP"},
                    NameCase{"cp437_letters", 0x81, 0x9B, "-FLiNT.APP",
                             "\xC3\xBC\xC2\xA2-FLiNT.APP"},  // u umlaut, cent sign
                    NameCase{"cp437_block", 0xDB, 'x', "-FLiNT.APP", "\xE2\x96\x88x-FLiNT.APP"}),
    [](const auto& info) { return std::string(info.param.name); });

class ApplicationFileWrite : public testing::Test {
  protected:
    TempDir dir;
};

TEST_F(ApplicationFileWrite, WritesTheBytesAsGiven) {
    const std::string bytes = "one\r\ntwo \xC4\xCD\r\nthree";
    ASSERT_EQ(flintapp::write_application_file("ab-FLiNT.APP", bytes), 0);
    EXPECT_EQ(formtest::read_file("ab-FLiNT.APP"), bytes);
    EXPECT_EQ(dir.entries(), std::set<std::string>{"ab-FLiNT.APP"});
}

TEST_F(ApplicationFileWrite, ReplacesAnEarlierFile) {
    { std::ofstream("ab-FLiNT.APP") << "a much longer earlier file than the new one"; }
    ASSERT_EQ(flintapp::write_application_file("ab-FLiNT.APP", "new"), 0);
    EXPECT_EQ(formtest::read_file("ab-FLiNT.APP"), "new");
}

TEST_F(ApplicationFileWrite, ReplacesASymbolicLinkInsteadOfFollowingIt) {
    { std::ofstream("target") << "keep"; }
    fs::create_symlink("target", "ab-FLiNT.APP");
    fs::create_symlink("nowhere/at/all", "cd-FLiNT.APP");
    ASSERT_EQ(flintapp::write_application_file("ab-FLiNT.APP", "new"), 0);
    ASSERT_EQ(flintapp::write_application_file("cd-FLiNT.APP", "other"), 0);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("ab-FLiNT.APP")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("cd-FLiNT.APP")));
    EXPECT_EQ(formtest::read_file("ab-FLiNT.APP"), "new");
    EXPECT_EQ(formtest::read_file("cd-FLiNT.APP"), "other");
    EXPECT_EQ(formtest::read_file("target"), "keep");
}

TEST_F(ApplicationFileWrite, ADirectoryOfThatNameIsLeftAlone) {
    fs::create_directory("ab-FLiNT.APP");
    EXPECT_EQ(flintapp::write_application_file("ab-FLiNT.APP", "new"), EISDIR);
    EXPECT_TRUE(fs::is_directory("ab-FLiNT.APP"));
    EXPECT_EQ(dir.entries(), std::set<std::string>{"ab-FLiNT.APP"});
}

TEST_F(ApplicationFileWrite, AnUnwritableDirectoryGetsNothing) {
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
        EXPECT_EQ(flintapp::write_application_file("ab-FLiNT.APP", "new"), EACCES);
        ::chmod(dir.path().c_str(), 0700);
        EXPECT_TRUE(dir.entries().empty());
    } else {
        // root may write into a read-only directory, but not into one that is gone
        ASSERT_EQ(::rmdir(dir.path().c_str()), 0);
        EXPECT_EQ(flintapp::write_application_file("ab-FLiNT.APP", "new"), ENOENT);
        EXPECT_FALSE(fs::exists(dir.path()));
    }
}

// The file's permissions are those any newly created file gets.
class ApplicationFileMode : public testing::TestWithParam<mode_t> {
  protected:
    TempDir dir;
};

TEST_P(ApplicationFileMode, FollowsTheUmask) {
    const mode_t previous = ::umask(GetParam());
    const int error = flintapp::write_application_file("ab-SiTE.APP", "x");
    ::umask(previous);
    ASSERT_EQ(error, 0);
    struct stat st {};
    ASSERT_EQ(::stat("ab-SiTE.APP", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~GetParam());
}

INSTANTIATE_TEST_SUITE_P(Umasks, ApplicationFileMode, testing::Values(022, 077, 002, 0));

// The low-level write misbehaving as real disks and signals make it.
struct WriteCase {
    const char* name;
    flintapp::WriteFunction write;
    int error;  // 0: the file must come out whole
};

class ApplicationFileWriter : public testing::TestWithParam<WriteCase> {
  protected:
    TempDir dir;
};

TEST_P(ApplicationFileWriter, WritesWholeOrLeavesTheEarlierFile) {
    const WriteCase& c = GetParam();
    { std::ofstream("ab-CoUR.APP") << "earlier"; }
    const std::string bytes(5000, 'x');
    int result;
    {
        flintapp::ScopedWriteFunction hook(c.write);
        result = flintapp::write_application_file("ab-CoUR.APP", bytes);
    }
    EXPECT_EQ(result, c.error);
    EXPECT_EQ(formtest::read_file("ab-CoUR.APP"), c.error == 0 ? bytes : "earlier");
    EXPECT_EQ(dir.entries(), std::set<std::string>{"ab-CoUR.APP"});
}

ssize_t fail_with(int error) {
    errno = error;
    return -1;
}

INSTANTIATE_TEST_SUITE_P(
    Writes, ApplicationFileWriter,
    testing::Values(
        WriteCase{"one_byte_at_a_time",
                  [](int fd, const void* p, std::size_t) { return ::write(fd, p, 1); }, 0},
        WriteCase{"interrupted_then_fine",
                  [n = 0](int fd, const void* p, std::size_t size) mutable -> ssize_t {
                      return n++ % 2 == 0 ? fail_with(EINTR) : ::write(fd, p, size);
                  },
                  0},
        WriteCase{"disk_full_at_once",
                  [](int, const void*, std::size_t) { return fail_with(ENOSPC); }, ENOSPC},
        WriteCase{"disk_full_half_way",
                  [n = 0](int fd, const void* p, std::size_t size) mutable -> ssize_t {
                      return n++ == 0 ? ::write(fd, p, size / 2) : fail_with(ENOSPC);
                  },
                  ENOSPC},
        WriteCase{"no_progress", [](int, const void*, std::size_t) -> ssize_t { return 0; },
                  ENOSPC},
        WriteCase{"io_error", [](int, const void*, std::size_t) { return fail_with(EIO); }, EIO}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
