// The application file's name and its atomic write.
#include "flintapp/app_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <barrier>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "fixtures/form_harness.h"

using formtest::TempDir;
namespace fs = std::filesystem;

namespace {

// Parameters print as their names in test output.
using formtest::PrintTo;

// The two keys are raw bytes as typed, while expected is the UTF-8 name, so one byte above 0x7F
// can become two or three bytes there. The name field becomes part of the test's name, so it must
// be unique and hold only letters, digits and underscores.
struct NameCase {
    const char* name;
    uint8_t first;
    uint8_t second;
    const char* suffix;
    std::string expected;
};

class ApplicationFileName : public testing::TestWithParam<NameCase> {};

// Control bytes, 0x7F and the slash each come out as an underscore, and bytes from the upper half
// of code page 437 as UTF-8. Dots stay, because the suffix that follows turns two of them into an
// ordinary name such as "..-FLiNT.APP" rather than the parent directory.
TEST_P(ApplicationFileName, KeepsTheKeysAsTypedButNeverMakesAPath) {
    const NameCase& c = GetParam();
    EXPECT_EQ(flintapp::application_file_name(c.first, c.second, c.suffix), c.expected);
}

// The last_control case pins both sides of the limit: 0x1F is replaced, while the space right
// after it, 0x20, is kept.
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
    // Made afresh for each test and used as the current directory, so the bare file names below
    // and entries() speak of the same place.
    TempDir dir;
};

TEST_F(ApplicationFileWrite, WritesTheBytesAsGiven) {
    // Carriage returns, bytes that are not valid UTF-8 and a last line without a newline: a
    // text-mode translation, a re-encoding or an added line end would each show in the comparison.
    const std::string bytes = "one\r\ntwo \xC4\xCD\r\nthree";
    ASSERT_EQ(flintapp::write_application_file("ab-FLiNT.APP", bytes), 0);
    EXPECT_EQ(formtest::read_file("ab-FLiNT.APP"), bytes);
    // The exact set of entries also shows that no temporary file stays behind after a successful
    // write.
    EXPECT_EQ(dir.entries(), std::set<std::string>{"ab-FLiNT.APP"});
}

// The earlier text is longer than the new one, so writing over it without truncating would leave
// its tail after "new".
TEST_F(ApplicationFileWrite, ReplacesAnEarlierFile) {
    { std::ofstream("ab-FLiNT.APP") << "a much longer earlier file than the new one"; }
    ASSERT_EQ(flintapp::write_application_file("ab-FLiNT.APP", "new"), 0);
    EXPECT_EQ(formtest::read_file("ab-FLiNT.APP"), "new");
}

TEST_F(ApplicationFileWrite, ReplacesASymbolicLinkInsteadOfFollowingIt) {
    { std::ofstream("target") << "keep"; }
    fs::create_symlink("target", "ab-FLiNT.APP");
    // A link into directories that do not exist: opening the file through it would fail, so a
    // result of 0 needs the link itself to be replaced.
    fs::create_symlink("nowhere/at/all", "cd-FLiNT.APP");
    ASSERT_EQ(flintapp::write_application_file("ab-FLiNT.APP", "new"), 0);
    ASSERT_EQ(flintapp::write_application_file("cd-FLiNT.APP", "other"), 0);
    // symlink_status looks at the entry itself; plain status would follow a surviving link to
    // "target" and report a regular file all the same.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("ab-FLiNT.APP")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("cd-FLiNT.APP")));
    EXPECT_EQ(formtest::read_file("ab-FLiNT.APP"), "new");
    EXPECT_EQ(formtest::read_file("cd-FLiNT.APP"), "other");
    EXPECT_EQ(formtest::read_file("target"), "keep");
}

TEST_F(ApplicationFileWrite, ADirectoryOfThatNameIsLeftAlone) {
    fs::create_directory("ab-FLiNT.APP");
    // Failures come back as the errno value itself, with 0 for success.
    EXPECT_EQ(flintapp::write_application_file("ab-FLiNT.APP", "new"), EISDIR);
    EXPECT_TRUE(fs::is_directory("ab-FLiNT.APP"));
    EXPECT_EQ(dir.entries(), std::set<std::string>{"ab-FLiNT.APP"});
}

TEST_F(ApplicationFileWrite, AnUnwritableDirectoryGetsNothing) {
    // Root passes the permission bits, so a read-only directory would not stop the write there;
    // each branch therefore provokes a failure that its user can really meet.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
        EXPECT_EQ(flintapp::write_application_file("ab-FLiNT.APP", "new"), EACCES);
        ::chmod(dir.path().c_str(), 0700);
        EXPECT_TRUE(dir.entries().empty());
    } else {
        // root may write into a read-only directory, but not into one that is gone
        ASSERT_EQ(::rmdir(dir.path().c_str()), 0);
        // The process still stands in the removed directory, where no new name can be created,
        // hence ENOENT.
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
    // The umask belongs to the whole process, so it is put back before the first assertion, which
    // could leave the test early and pass the changed mask on to later tests.
    const mode_t previous = ::umask(GetParam());
    const int error = flintapp::write_application_file("ab-SiTE.APP", "x");
    ::umask(previous);
    ASSERT_EQ(error, 0);
    struct stat st {};
    ASSERT_EQ(::stat("ab-SiTE.APP", &st), 0);
    // With 022 this expects 0644, with 077 it expects 0600. A temporary file created as 0600 and
    // merely renamed would fail for the other masks.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~GetParam());
}

INSTANTIATE_TEST_SUITE_P(Umasks, ApplicationFileMode, testing::Values(022, 077, 002, 0));

// The low-level write misbehaving as real disks and signals make it.
struct WriteCase {
    const char* name;
    // Stands in for write(2) and keeps its contract: the count of bytes taken, which may be short,
    // or -1 with errno set.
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
        // The replacement lasts only for this block, so the checks below run after it has been
        // taken out again.
        flintapp::ScopedWriteFunction hook(c.write);
        result = flintapp::write_application_file("ab-CoUR.APP", bytes);
    }
    EXPECT_EQ(result, c.error);
    // Nothing in between is accepted: either all 5000 bytes or the untouched earlier text, even
    // when some bytes had been written before the error.
    EXPECT_EQ(formtest::read_file("ab-CoUR.APP"), c.error == 0 ? bytes : "earlier");
    EXPECT_EQ(dir.entries(), std::set<std::string>{"ab-CoUR.APP"});
}

ssize_t fail_with(int error) {
    errno = error;
    return -1;
}

// Short counts and EINTR must be carried on from, the other errors handed back. A write that
// returns 0 sets no errno and would keep a plain retry loop turning forever, so it is expected to
// end as ENOSPC.
INSTANTIATE_TEST_SUITE_P(
    Writes, ApplicationFileWriter,
    testing::Values(
        WriteCase{"one_byte_at_a_time",
                  [](int fd, const void* p, std::size_t) { return ::write(fd, p, 1); }, 0},
        WriteCase{"interrupted_then_fine",
                  [n = 0](int fd, const void* p, std::size_t size) mutable -> ssize_t {
                      // Calls 0, 2, 4 and so on are interrupted and the odd ones write, so the
                      // same bytes must be offered again after each EINTR.
                      return n++ % 2 == 0 ? fail_with(EINTR) : ::write(fd, p, size);
                  },
                  0},
        WriteCase{"disk_full_at_once",
                  [](int, const void*, std::size_t) { return fail_with(ENOSPC); }, ENOSPC},
        WriteCase{"disk_full_half_way",
                  [n = 0](int fd, const void* p, std::size_t size) mutable -> ssize_t {
                      // Handed all 5000 bytes, the first call takes 2500 and the next one fails,
                      // leaving a partial file to be discarded.
                      return n++ == 0 ? ::write(fd, p, size / 2) : fail_with(ENOSPC);
                  },
                  ENOSPC},
        WriteCase{"no_progress", [](int, const void*, std::size_t) -> ssize_t { return 0; },
                  ENOSPC},
        WriteCase{"io_error", [](int, const void*, std::size_t) { return fail_with(EIO); }, EIO}),
    [](const auto& info) { return std::string(info.param.name); });

// The last dot marks the extension, so the leading dots of "..-SiTE.APP" stay where they are;
// without a dot the number goes at the end.
TEST(NumberedName, PutsTheNumberBeforeTheExtension) {
    EXPECT_EQ(flintapp::numbered_name("ZC-FLiNT.APP", 2), "ZC-FLiNT-2.APP");
    EXPECT_EQ(flintapp::numbered_name("..-SiTE.APP", 17), "..-SiTE-17.APP");
    EXPECT_EQ(flintapp::numbered_name("noext", 3), "noext-3");
}

// The door's rule: an earlier file is never replaced.
class KeptApplications : public testing::Test {
  protected:
    // The policy is shared by the whole process. It is set once the directory exists, since
    // members are built before this body runs, and the destructor resets it so that later tests
    // start from the default.
    KeptApplications() { flintapp::set_file_policy({".", true}); }
    ~KeptApplications() override { flintapp::set_file_policy({}); }
    TempDir dir;
};

TEST_F(KeptApplications, TheNameIsChosenBeforeTheWriteAndKept) {
    { std::ofstream("ZC-FLiNT.APP") << "another caller's"; }
    { std::ofstream("ZC-FLiNT-3.APP") << "and another's"; }
    fs::create_directory("ZC-FLiNT-2.APP");
    flintapp::ApplicationFile file("ZC-FLiNT.APP");
    // The plain name and 3 are taken by files and 2 by a directory, which counts as taken too;
    // numbering starts at 2, so 4 is the first one free.
    EXPECT_EQ(file.name(), "ZC-FLiNT-4.APP");
    ASSERT_EQ(file.write("mine"), 0);
    EXPECT_EQ(file.name(), "ZC-FLiNT-4.APP");
    EXPECT_EQ(formtest::read_file("ZC-FLiNT.APP"), "another caller's");
    EXPECT_EQ(formtest::read_file("ZC-FLiNT-3.APP"), "and another's");
    EXPECT_EQ(formtest::read_file("ZC-FLiNT-4.APP"), "mine");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"ZC-FLiNT.APP", "ZC-FLiNT-2.APP",
                                                    "ZC-FLiNT-3.APP", "ZC-FLiNT-4.APP"}));
}

// The first object has written nothing when the second is made, so holding a name alone must keep
// others off it. Writing in the opposite order shows that each name stays with its holder.
TEST_F(KeptApplications, TwoUnfinishedApplicationsHoldTwoNames) {
    flintapp::ApplicationFile first("ab-SiTE.APP");
    flintapp::ApplicationFile second("ab-SiTE.APP");
    EXPECT_EQ(first.name(), "ab-SiTE.APP");
    EXPECT_EQ(second.name(), "ab-SiTE-2.APP");
    ASSERT_EQ(second.write("second"), 0);
    ASSERT_EQ(first.write("first"), 0);
    EXPECT_EQ(formtest::read_file("ab-SiTE.APP"), "first");
    EXPECT_EQ(formtest::read_file("ab-SiTE-2.APP"), "second");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"ab-SiTE.APP", "ab-SiTE-2.APP"}));
}

TEST_F(KeptApplications, AnApplicationGivenUpLeavesNothingAndFreesItsName) {
    { flintapp::ApplicationFile abandoned("ab-CoUR.APP"); }
    // Destroying an object that was never written removes whatever held its name.
    EXPECT_TRUE(dir.entries().empty());
    flintapp::ApplicationFile next("ab-CoUR.APP");
    EXPECT_EQ(next.name(), "ab-CoUR.APP");
}

// A file of the held name made meanwhile by something that holds nothing
// (a run outside the door, the sysop) is not replaced either.
TEST_F(KeptApplications, AFileThatAppearsMeanwhileIsKept) {
    flintapp::ApplicationFile file("ab-FLiNT.APP");
    ASSERT_EQ(file.name(), "ab-FLiNT.APP");
    { std::ofstream("ab-FLiNT.APP") << "came meanwhile"; }
    ASSERT_EQ(file.write("mine"), 0);
    // The name can still change during write, so a caller that reports it must ask again
    // afterwards.
    EXPECT_EQ(file.name(), "ab-FLiNT-2.APP");
    EXPECT_EQ(formtest::read_file("ab-FLiNT.APP"), "came meanwhile");
    EXPECT_EQ(formtest::read_file("ab-FLiNT-2.APP"), "mine");
}

TEST_F(KeptApplications, AFailedWriteLeavesNothingNew) {
    { std::ofstream("ab-FLiNT.APP") << "earlier"; }
    int result;
    {
        flintapp::ScopedWriteFunction hook([](int, const void*, std::size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        });
        // Declared after the hook and so destroyed before it; both are gone when the directory is
        // checked. Neither the numbered name it held nor a partial file may remain.
        flintapp::ApplicationFile file("ab-FLiNT.APP");
        result = file.write(std::string(5000, 'x'));
    }
    EXPECT_EQ(result, ENOSPC);
    EXPECT_EQ(formtest::read_file("ab-FLiNT.APP"), "earlier");
    EXPECT_EQ(dir.entries(), std::set<std::string>{"ab-FLiNT.APP"});
}

// Many callers finishing the same form with the same keys at the same
// moment: every file is there, each whole and one caller's alone.
TEST_F(KeptApplications, CallersFinishingTogetherAllKeepTheirFiles) {
    constexpr int CALLERS = 16;
    // Used twice by each thread: first to make the callers choose their names together, then to
    // hold back every write until all sixteen names are held.
    std::barrier start(CALLERS);
    std::vector<std::thread> callers;
    // Each thread writes only its own slot, so no lock is needed, and the -1 would expose a slot
    // left unset.
    std::vector<int> results(CALLERS, -1);
    for (int i = 0; i < CALLERS; ++i) {
        callers.emplace_back([&, i] {
            start.arrive_and_wait();
            flintapp::ApplicationFile file("zz-FLiNT.APP");
            start.arrive_and_wait();
            results[static_cast<std::size_t>(i)] =
                file.write(std::string(200000, static_cast<char>('A' + i)));
        });
    }
    for (auto& t : callers) t.join();
    for (int r : results) EXPECT_EQ(r, 0);
    std::map<char, int> owners;
    for (const std::string& name : dir.entries()) {
        const std::string text = formtest::read_file(name);
        // The size is asserted first, which also keeps text[0] below from reading an empty string.
        ASSERT_EQ(text.size(), 200000u) << name;
        EXPECT_EQ(text.find_first_not_of(text[0]), std::string::npos) << name << " is mixed";
        ++owners[text[0]];
    }
    // Sixteen different letters in sixteen files leave exactly one file for each caller: none
    // lost, none written twice.
    EXPECT_EQ(owners.size(), static_cast<std::size_t>(CALLERS));
    EXPECT_EQ(dir.entries().size(), static_cast<std::size_t>(CALLERS));
}

// Without the door, the earlier file is replaced in the policy's directory.
TEST(ApplicationDirectory, TakesTheFilesInsteadOfTheCurrentOne) {
    TempDir here;  // the current directory
    const fs::path there = here.path() / "applications";
    fs::create_directory(there);
    flintapp::set_file_policy({there.string(), false});
    { std::ofstream(there / "ab-SiTE.APP") << "earlier"; }
    const int result = flintapp::write_application_file("ab-SiTE.APP", "new");
    // Reset before the assertions, so that a failing one cannot leave this directory in force for
    // later tests.
    flintapp::set_file_policy({});
    ASSERT_EQ(result, 0);
    EXPECT_EQ(here.entries(), std::set<std::string>{"applications"});
    EXPECT_EQ(formtest::read_file(there / "ab-SiTE.APP"), "new");
    // Counts the entries of the target directory, where a leftover temporary file would make it
    // two.
    EXPECT_EQ(std::distance(fs::directory_iterator(there), fs::directory_iterator()), 1);
}

}  // namespace
