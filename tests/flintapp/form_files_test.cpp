// The application files the questionnaires write, from the keys typed to the
// bytes on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "console/conio.h"
#include "console/scripted_terminal.h"
#include "fixtures/form_harness.h"
#include "flintapp/app_file.h"
#include "flintapp/forms.h"
#include "flintapp/session_log.h"
#include "support/scripted_console.h"

using console::ScriptedTerminal;
using formtest::Answers;
using formtest::TempDir;
namespace fs = std::filesystem;

namespace {

// Parameters print as their names in test output.
using formtest::PrintTo;

struct FormRun {
    const char* name;
    void (*form)();
    Answers (*answers)();
    const char* file;
    const char* fixture;
};

class FormFile : public testing::TestWithParam<FormRun>, public support::ScriptedConsole<> {
  protected:
    TempDir dir;
};

TEST_P(FormFile, WritesExactlyTheExpectedBytes) {
    const FormRun& r = GetParam();
    term.keep_log(false);
    formtest::script(term, r.answers());
    ASSERT_FALSE(formtest::ran_out(r.form));
    EXPECT_EQ(term.keys_left(), 0u) << "every key typed was read";
    EXPECT_EQ(dir.entries(), std::set<std::string>{r.file});
    EXPECT_EQ(formtest::read_file(r.file), formtest::fixture(r.fixture));
}

INSTANTIATE_TEST_SUITE_P(
    Questionnaires, FormFile,
    testing::Values(FormRun{"artist_full", flintapp::artist_application, formtest::artist_full,
                            "zc-FLiNT.APP", "artist_full.APP"},
                    FormRun{"artist_empty", flintapp::artist_application, formtest::artist_empty,
                            "ab-FLiNT.APP", "artist_empty.APP"},
                    FormRun{"site_full", flintapp::site_application, formtest::site_full,
                            "St-SiTE.APP", "site_full.APP"},
                    FormRun{"site_empty", flintapp::site_application, formtest::site_empty,
                            "ab-SiTE.APP", "site_empty.APP"},
                    FormRun{"courier_full", flintapp::courier_application, formtest::courier_full,
                            "zc-CoUR.APP", "courier_full.APP"},
                    FormRun{"courier_empty", flintapp::courier_application, formtest::courier_empty,
                            "ab-CoUR.APP", "courier_empty.APP"}),
    [](const auto& info) { return std::string(info.param.name); });

// The abbreviation names the file as typed, made safe; its box shows the two
// keys as the name has them, and the closing screen upper-cased.
struct Abbreviation {
    const char* name;
    console::PcKey typed[4];  // the keys typed at the box, {} for none
    std::string box;          // columns 21 and 22 once both keys are in
    std::string file;
    std::string shown;
};

// The site form's page as it was last shown, the abbreviation's box in it.
const console::Screen* last_page(const ScriptedTerminal& term) {
    const console::Screen* page = nullptr;
    for (const auto& f : term.frames())
        if (f.screen.row_text(5).substr(3, 16) == "2-Letter Abbr.: ") page = &f.screen;
    return page;
}

class FormAbbreviation : public testing::TestWithParam<Abbreviation>,
                         public support::ScriptedConsole<> {
  protected:
    TempDir dir;
};

TEST_P(FormAbbreviation, NamesTheFileAndShowsOnTheClosingScreen) {
    const Abbreviation& a = GetParam();
    Answers answers = formtest::site_empty();
    answers[2].clear();
    for (console::PcKey k : a.typed)
        if (k != console::PcKey{}) answers[2].push_back(k);
    formtest::script(term, answers);
    ASSERT_FALSE(formtest::ran_out(flintapp::site_application));
    EXPECT_EQ(term.keys_left(), 0u);
    EXPECT_EQ(dir.entries(), std::set<std::string>{a.file});
    EXPECT_EQ(formtest::read_file(a.file), formtest::fixture("site_empty.APP"));
    const console::Screen* page = last_page(term);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->row_text(5).substr(19, 4), "<" + a.box + ">");
    // the screen waiting for the closing key
    EXPECT_EQ(term.last_screen().row_text(14).substr(18, 18), "upload " + a.shown + "-SiTE.APP");
}

using console::extended;
using console::plain;
constexpr console::PcKey UP = extended(console::scan::UP), F1 = extended(console::scan::F1),
                         CTRL_LEFT = extended(115), ESC = plain(27), DEL = plain(0x7F),
                         ENTER = plain(13);

INSTANTIATE_TEST_SUITE_P(
    Keys, FormAbbreviation,
    testing::Values(
        Abbreviation{"lower_case", {plain('a'), plain('b')}, "ab", "ab-SiTE.APP", "AB"},
        Abbreviation{"mixed_case", {plain('x'), plain('Y')}, "xY", "xY-SiTE.APP", "XY"},
        Abbreviation{"digits", {plain('4'), plain('2')}, "42", "42-SiTE.APP", "42"},
        Abbreviation{"punctuation", {plain('-'), plain('!')}, "-!", "-!-SiTE.APP", "-!"},
        Abbreviation{"dots", {plain('.'), plain('.')}, "..", "..-SiTE.APP", ".."},
        Abbreviation{"slash", {plain('/'), plain('x')}, "_x", "_x-SiTE.APP", "_X"},
        Abbreviation{"cp437", {plain(0x81), plain('q')}, "\x81q", "\xC3\xBCq-SiTE.APP", "\x81Q"},
        // refused keys take no place in the name
        Abbreviation{
            "control_keys_refused", {ESC, plain('c'), DEL, plain('d')}, "cd", "cd-SiTE.APP", "CD"},
        Abbreviation{
            "extended_keys_refused", {UP, plain('e'), F1, plain('f')}, "ef", "ef-SiTE.APP", "EF"},
        Abbreviation{"enter_and_ctrl_arrow_refused",
                     {plain('g'), ENTER, CTRL_LEFT, plain('h')},
                     "gh",
                     "gh-SiTE.APP",
                     "GH"}),
    [](const auto& info) { return std::string(info.param.name); });

class FormFileOnDisk : public testing::Test, public support::ScriptedConsole<> {
  protected:
    TempDir dir;
};

TEST_F(FormFileOnDisk, ReplacesAnEarlierFileOfTheSameName) {
    {
        std::ofstream("ab-CoUR.APP")
            << "an older application that was much longer than the new one\n";
    }
    formtest::script(term, formtest::courier_empty());
    ASSERT_FALSE(formtest::ran_out(flintapp::courier_application));
    EXPECT_EQ(formtest::read_file("ab-CoUR.APP"), formtest::fixture("courier_empty.APP"));
    EXPECT_EQ(dir.entries(), std::set<std::string>{"ab-CoUR.APP"});
}

TEST_F(FormFileOnDisk, ReplacesASymbolicLinkAndLeavesItsTargetAlone) {
    { std::ofstream("elsewhere.txt") << "keep"; }
    fs::create_symlink("elsewhere.txt", "ab-CoUR.APP");
    formtest::script(term, formtest::courier_empty());
    ASSERT_FALSE(formtest::ran_out(flintapp::courier_application));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("ab-CoUR.APP")));
    EXPECT_EQ(formtest::read_file("ab-CoUR.APP"), formtest::fixture("courier_empty.APP"));
    EXPECT_EQ(formtest::read_file("elsewhere.txt"), "keep");
}

// When the file cannot be written: a message in light red on row 25 names the
// file and the reason, a key returns to the menu, and nothing is left behind.
enum class Fault { unwritable_directory, directory_of_that_name, full_disk };

struct Failure {
    const char* name;
    Fault fault;
    void (*form)();
    Answers (*answers)();
    const char* file;
    bool clears_first;  // the artist clears the closing screen before writing
};

class FormFileFailure : public testing::TestWithParam<Failure>, public support::ScriptedConsole<> {
  protected:
    TempDir dir;
};

// Sets the fault up in the current directory: the error the message is to
// name, and what the directory is to hold once the form is done.
void arrange(Fault fault, const fs::path& dir, const char* file, int& expected_error,
             std::set<std::string>& before) {
    switch (fault) {
        case Fault::unwritable_directory:
            ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
            expected_error = EACCES;
            break;
        case Fault::directory_of_that_name:
            fs::create_directory(file);
            fs::create_directory(fs::path(file) / "inside");
            before = {file};
            expected_error = EISDIR;
            break;
        case Fault::full_disk:
            expected_error = ENOSPC;
            break;
    }
}

// The message in light red on row 25, the cursor after it.
void expect_on_row_25(const console::Screen& s, const std::string& message) {
    EXPECT_EQ(s.row_text(25), message + std::string(80 - message.size(), ' '));
    for (int x = 1; x <= static_cast<int>(message.size()); ++x)
        EXPECT_EQ(console::attr_fg(s.at(x, 25).attr), 12) << "column " << x;
    EXPECT_EQ(s.cursor_x(), static_cast<int>(message.size()) + 1);
    EXPECT_EQ(s.cursor_y(), 25);
}

TEST_P(FormFileFailure, ReportsOnRow25AndReturnsToTheMenu) {
    const Failure& f = GetParam();
    Fault fault = f.fault;
    // a read-only directory stays writable for root: show the fault another way
    if (fault == Fault::unwritable_directory && ::geteuid() == 0)
        fault = Fault::directory_of_that_name;

    int expected_error = 0;
    std::set<std::string> before;
    ASSERT_NO_FATAL_FAILURE(arrange(fault, dir.path(), f.file, expected_error, before));
    std::optional<flintapp::ScopedWriteFunction> disk;
    if (fault == Fault::full_disk)
        disk.emplace([first = true](int fd, const void* data, std::size_t size) mutable -> ssize_t {
            // half of the file goes out, then the disk is full
            if (first && size > 1) {
                first = false;
                return ::write(fd, data, size / 2);
            }
            errno = ENOSPC;
            return -1;
        });

    formtest::script(term, f.answers(), 2);  // the closing key, then the key after the message
    ASSERT_FALSE(formtest::ran_out(f.form));
    EXPECT_EQ(term.keys_left(), 0u);

    // the screen that waited for the key after the message
    const console::Screen& s = term.last_screen();
    expect_on_row_25(s,
                     std::string("Cannot write ") + f.file + ": " + std::strerror(expected_error));
    // the closing screen is still up behind the message unless it was cleared first
    EXPECT_EQ(s.row_text(11).substr(18, 6) == "Follow", !f.clears_first);

    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(dir.entries(), before);
    if (fault == Fault::directory_of_that_name) {
        EXPECT_TRUE(fs::is_directory(fs::path(f.file) / "inside"));
    }

    // back at the menu's starting point
    const console::Screen& now = console::screen();
    EXPECT_EQ(now, console::Screen());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FormFileFailure,
    testing::Values(Failure{"artist_unwritable_directory", Fault::unwritable_directory,
                            flintapp::artist_application, formtest::artist_empty, "ab-FLiNT.APP",
                            true},
                    Failure{"site_directory_of_that_name", Fault::directory_of_that_name,
                            flintapp::site_application, formtest::site_empty, "ab-SiTE.APP", false},
                    Failure{"courier_full_disk", Fault::full_disk, flintapp::courier_application,
                            formtest::courier_empty, "ab-CoUR.APP", false},
                    Failure{"artist_full_disk", Fault::full_disk, flintapp::artist_application,
                            formtest::artist_empty, "ab-FLiNT.APP", true}),
    [](const auto& info) { return std::string(info.param.name); });

// An arrow is one key wherever a key is awaited, taken or refused: its scan
// code never turns up as a character in a later read.
TEST_F(FormFileOnDisk, ArrowKeysCountAsOneKeyEach) {
    formtest::Answers answers = formtest::site_empty();
    answers[2] = {console::extended(console::scan::LEFT), console::plain('a'),
                  console::extended(console::scan::RIGHT), console::plain('b')};
    term.push(console::extended(console::scan::DOWN));  // the introduction's key
    for (const auto& k : answers)
        for (auto key : k) term.push(key);
    term.push(console::extended(console::scan::UP));  // the closing key
    ASSERT_FALSE(formtest::ran_out(flintapp::site_application));
    EXPECT_EQ(term.keys_left(), 0u);
    EXPECT_EQ(dir.entries(), std::set<std::string>{"ab-SiTE.APP"});
    EXPECT_EQ(formtest::read_file("ab-SiTE.APP"), formtest::fixture("site_empty.APP"));
}

// ... and the sysop's log is told why, with no file written.
TEST_F(FormFileOnDisk, AFailedWriteKeepsTheEarlierFileWhole) {
    flintapp::Session session;
    flintapp::SessionRecorder recorder(session);
    { std::ofstream("ab-SiTE.APP") << "earlier"; }
    flintapp::ScopedWriteFunction full_disk([](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    formtest::script(term, formtest::site_empty(), 2);
    ASSERT_NO_THROW(flintapp::site_application(recorder));
    EXPECT_EQ(formtest::read_file("ab-SiTE.APP"), "earlier");
    EXPECT_EQ(dir.entries(), std::set<std::string>{"ab-SiTE.APP"});
    EXPECT_EQ(session.message, std::string("cannot write ab-SiTE.APP: ") + std::strerror(ENOSPC));
    EXPECT_EQ(session.file, "none");
}

}  // namespace
