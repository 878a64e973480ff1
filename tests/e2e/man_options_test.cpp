// The man pages' lists of options against the programs' tables of options,
// from which --help is printed and the command line read: the same options,
// each with the same value or the same argument.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>

#include "console/options.h"
#include "flintapp/command_line.h"
#ifdef STROLLER2_MAN
#include "stroller2/command_line.h"
#endif

namespace {

std::string read_text(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// roff's "\\-" as the "-" it prints.
std::string plain_dashes(std::string_view roff) {
    std::string text;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] == '\\' && i + 1 < roff.size() && roff[i + 1] == '-') ++i;
        text += roff[i];
    }
    return text;
}

// The tags of the man page's OPTIONS section, each option in it as --help
// shows it: "--colors=16", "--door DROPFILE" (roff's italic argument, in
// capitals). A tag is the line after ".TP": ".B \-\-cp437", ".BI \-\-dir
// " dir"", or ".BR" with options between roman commas.
std::set<std::string> man_options(const std::string& man) {
    std::set<std::string> found;
    std::istringstream lines(man);
    bool in_options = false;
    bool tag_next = false;
    const std::regex word(R"("([^"]*)\"|(\S+))");
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(".SH")) in_options = line == ".SH OPTIONS";
        if (!in_options) continue;
        const bool tag = tag_next;
        tag_next = line == ".TP";
        if (!tag) continue;
        std::istringstream fields(plain_dashes(line));
        std::string macro;
        fields >> macro;
        std::vector<std::string> words;
        std::string rest((std::istreambuf_iterator<char>(fields)), {});
        for (auto i = std::sregex_iterator(rest.begin(), rest.end(), word);
             i != std::sregex_iterator(); ++i)
            words.push_back((*i)[1].matched ? (*i)[1].str() : (*i)[2].str());
        if (macro == ".BI" && words.size() == 2) {
            std::string argument = words[1];
            argument.erase(0, argument.find_first_not_of(' '));
            found.insert(words[0] + " " + upper(argument));
        } else {
            // .B: the option alone; .BR: the options at the even places.
            for (std::size_t i = 0; i < words.size(); i += macro == ".BR" ? 2 : 1)
                found.insert(words[i]);
        }
    }
    return found;
}

std::set<std::string> table_options(std::span<const console::OptionRow> rows) {
    std::set<std::string> found;
    for (const console::OptionRow& row : rows)
        found.insert(std::string("--") + row.name + row.shown);
    return found;
}

struct ManCase {
    const char* name;
    std::span<const console::OptionRow> (*rows)();
    const char* man_page;
};

void PrintTo(const ManCase& c, std::ostream* os) {
    *os << c.name;
}

class ManPage : public testing::TestWithParam<ManCase> {};

TEST_P(ManPage, ListsTheOptionsOfTheTable) {
    const std::string man = read_text(GetParam().man_page);
    ASSERT_NE(man.find(".SH OPTIONS"), std::string::npos) << GetParam().man_page;
    EXPECT_EQ(man_options(man), table_options(GetParam().rows()));
}

// The reading of the man page itself, on a fixture of each kind of tag.
TEST(ManOptions, ReadsEachKindOfTag) {
    const std::string man =
        ".SH SYNOPSIS\n.TP\n.B \\-\\-synopsis\n"
        ".SH OPTIONS\n.TP\n.B \\-\\-cp437\nsends CP437.\n"
        ".TP\n.BI \\-\\-door \" path\"\nruns as a door, see\n.B \\-\\-local\n"
        ".TP\n.BR \\-\\-graphics=kitty \", \" \\-\\-graphics=sixel\n"
        ".SH ENVIRONMENT\n.TP\n.B COLORTERM\n";
    EXPECT_EQ(man_options(man), (std::set<std::string>{"--cp437", "--door PATH", "--graphics=kitty",
                                                       "--graphics=sixel"}));
}

std::vector<ManCase> man_cases() {
    std::vector<ManCase> cases = {{"flintapp", flintapp::option_rows, FLINTAPP_MAN}};
#ifdef STROLLER2_MAN
    cases.push_back({"stroller2", stroller2::option_rows, STROLLER2_MAN});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, ManPage, testing::ValuesIn(man_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
