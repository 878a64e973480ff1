/*
 * Checks two steps that turn a command line into a drawing style. Tables of cases drive both: each
 * row holds an input and the whole value expected back, compared with ==, so a field that should
 * have stayed untouched is checked along with the one that changes. The first table and the test
 * after it feed argument lists to the parser, once with the terminal options known and once
 * without. The second table takes options as the parser would leave them, adds a COLORTERM-like
 * string and expects the resulting style. The cases share no state and may run in any order.
 */
#include "console/options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using console::Colours;
using console::Options;
using console::Style;

namespace {

struct ParseCase {
    const char* name;
    std::vector<const char*> args;
    // Compared as a whole, so a row for one option also proves that the others kept their values.
    Options want;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase; without it a failure would print the struct's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

// The two leading flags are help, then version; swapping them still compiles. Leaving out the last
// argument means that no unknown option is expected.
Options with(bool help, bool version, Colours colours, bool cp437, const char* unknown = "") {
    Options o;
    o.help = help;
    o.version = version;
    o.colours = colours;
    o.cp437 = cp437;
    o.unknown = unknown;
    return o;
}

constexpr auto AUTO = Colours::automatic;

class Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Parse, GivesTheOptions) {
    // The lists hold arguments only, with no program name in front, so the first entry is parsed
    // like the rest.
    EXPECT_EQ(console::parse_options(GetParam().args), GetParam().want);
}

// The lambda at the end makes each row's name part of the test's name, so names must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, Parse,
    testing::Values(
        ParseCase{"none", {}, Options{}},
        ParseCase{"help", {"--help"}, with(true, false, AUTO, false)},
        ParseCase{"version", {"--version"}, with(false, true, AUTO, false)},
        ParseCase{"colors_16", {"--colors=16"}, with(false, false, Colours::ansi16, false)},
        ParseCase{"colors_truecolor",
                  {"--colors=truecolor"},
                  with(false, false, Colours::truecolor, false)},
        ParseCase{"cp437", {"--cp437"}, with(false, false, AUTO, true)},
        // an unknown value is an unknown argument: ignored, the choice stays
        ParseCase{"colors_bogus_ignored", {"--colors=bogus"}, Options{}},
        ParseCase{"colors_256", {"--colors=256"}, with(false, false, Colours::palette256, false)},
        ParseCase{"colors_bogus_keeps_earlier",
                  {"--colors=16", "--colors=88"},
                  with(false, false, Colours::ansi16, false)},
        ParseCase{"colors_without_value",
                  {"--colors=", "--colors"},
                  with(false, false, AUTO, false, "--colors")},
        ParseCase{"last_colors_counts",
                  {"--colors=truecolor", "--colors=16"},
                  with(false, false, Colours::ansi16, false)},
        // Arguments that are no "--" option are ignored, as in DOS.
        ParseCase{"others_ignored", {"-h", "help", "-", "--", "/x", ""}, Options{}},
        // The first unknown long option is kept for the refusal.
        ParseCase{"unknown_long_option",
                  {"--cp437", "--CP437", "--frobnicate=1"},
                  with(false, false, AUTO, true, "--CP437")},
        ParseCase{
            "unknown_beside_help", {"--help", "--cp"}, with(true, false, AUTO, false, "--cp")},
        ParseCase{"mixed",
                  {"foo", "--cp437", "--colors=truecolor", "bar"},
                  with(false, false, Colours::truecolor, true)},
        ParseCase{"help_and_version", {"--version", "--help"}, with(true, true, AUTO, false)},
        ParseCase{"null_entry_skipped", {nullptr, "--cp437"}, with(false, false, AUTO, true)}),
    [](const auto& info) { return std::string(info.param.name); });

// A program without terminal styles knows only --help and --version.
TEST(ParseWithoutTerminalOptions, TakesTheStylesForUnknownOptions) {
    // With false as second argument, --cp437 is the first option not known and is the one kept;
    // --colors=16 neither replaces it nor changes the colours, while --help still counts.
    const std::vector<const char*> args{"--help", "--cp437", "--colors=16"};
    EXPECT_EQ(console::parse_options(args, false), with(true, false, AUTO, false, "--cp437"));
    // Neither "1" nor "x" starts with "--", so both are passed over and no unknown option is
    // reported.
    const std::vector<const char*> plain{"--version", "1", "x"};
    EXPECT_EQ(console::parse_options(plain, false), with(false, true, AUTO, false));
}

struct StyleCase {
    const char* name;
    Colours colours;
    bool cp437;
    const char* colorterm;  // null: unset
    Style want;
};

void PrintTo(const StyleCase& c, std::ostream* os) {
    *os << c.name;
}

class StyleFor : public testing::TestWithParam<StyleCase> {};

TEST_P(StyleFor, FollowsTheTerminalUnlessForced) {
    const StyleCase& c = GetParam();
    // Help and version are fixed at false, as the rows vary only the colour choice, the character
    // set and the string.
    EXPECT_EQ(console::style_for(with(false, false, c.colours, c.cp437), c.colorterm), c.want);
}

// Leans on the defaults of Style: the forced_16 row passes only while these are the 16 colours
// without CP437.
constexpr Style k16{};
// The result when nothing settles the colours: the choice is still automatic after style_for.
constexpr Style ASK{.colours = Colours::automatic};
constexpr Style TRUECOLOR{.colours = console::Colours::truecolor, .cp437 = false};

// Only an automatic choice looks at the string, and the match is exact: "24bit" gives truecolor,
// "TrueColor" leaves it automatic, and a forced 16 stays 16 beside "truecolor". The cp437 flag
// passes through on its own, so with "24bit" both are set.
INSTANTIATE_TEST_SUITE_P(
    Terminals, StyleFor,
    testing::Values(StyleCase{"unset", AUTO, false, nullptr, ASK},
                    StyleCase{"truecolor", AUTO, false, "truecolor", TRUECOLOR},
                    StyleCase{"bits24", AUTO, false, "24bit", TRUECOLOR},
                    StyleCase{"empty", AUTO, false, "", ASK},
                    StyleCase{"other_value", AUTO, false, "yes", ASK},
                    StyleCase{"case_matters", AUTO, false, "TrueColor", ASK},
                    StyleCase{"forced_16", Colours::ansi16, false, "truecolor", k16},
                    StyleCase{"forced_truecolor", Colours::truecolor, false, nullptr, TRUECOLOR},
                    StyleCase{"forced_256", Colours::palette256, false, "truecolor",
                              Style{.colours = Colours::palette256}},
                    StyleCase{"cp437", AUTO, true, nullptr,
                              Style{.colours = Colours::automatic, .cp437 = true}},
                    StyleCase{"cp437_truecolor", AUTO, true, "24bit",
                              Style{.colours = console::Colours::truecolor, .cp437 = true}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
