/*
 * Checks the path from command line to terminal style, and the scanner and help text that a
 * program's own option table goes through. The parser and style checks are tables of cases: each
 * case carries its input and the expected result, one parameterised test compares them, and with()
 * builds the Options for both. The scanner checks share kRows and flatten each reported option
 * into a string, so that one comparison covers ids, values, texts and their order. The help check
 * compares the full text for a table of its own.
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

// The name becomes part of the test's name, so it must be unique within the suite and hold only
// letters, digits and underscores; GoogleTest stops at start-up otherwise.
struct ParseCase {
    const char* name;
    // There is no program name in front: the first entry is already read as an argument. Entries
    // may be null.
    std::vector<const char*> args;
    Options want;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

// The flags go by position and the compiler cannot catch a swap: with(false, true, AUTO, false) is
// what "--version" must give.
Options with(bool help, bool version, Colours colours, bool cp437, const char* unknown = "") {
    Options o;
    o.help = help;
    o.version = version;
    o.colours = colours;
    o.cp437 = cp437;
    o.unknown = unknown;
    return o;
}

// What the parser must leave when no usable "--colors=" value is given, and what lets the
// colorterm string decide in the StyleFor cases.
constexpr auto AUTO = Colours::automatic;

class Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Parse, GivesTheOptions) {
    // The second argument is left to its default here, under which the terminal style options are
    // known; ParseWithoutTerminalOptions passes false instead.
    EXPECT_EQ(console::parse_options(GetParam().args), GetParam().want);
}

// An unknown option is recorded whole, with its value, and reading goes on after it. "--colors="
// and "--colors" differ: the first is a known option with a useless value and is passed over, the
// second is unknown. So {"--colors=", "--colors"} must record "--colors", though it comes second.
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
        ParseCase{"null_entry_skipped", {nullptr, "--cp437"}, with(false, false, AUTO, true)},
        // A name is given whole: what getopt_long would take as an
        // abbreviation is unknown here.
        ParseCase{"abbreviation_is_unknown", {"--hel"}, with(false, false, AUTO, false, "--hel")},
        ParseCase{"abbreviation_with_a_value",
                  {"--colo=16", "--cp437"},
                  with(false, false, AUTO, true, "--colo=16")},
        ParseCase{"a_value_where_none_is_taken",
                  {"--help=1", "--cp437=yes"},
                  with(false, false, AUTO, false, "--help=1")},
        ParseCase{"three_dashes", {"---help"}, with(false, false, AUTO, false, "---help")},
        // "--" ends nothing: the options after it are read too.
        ParseCase{"options_after_double_dash",
                  {"x", "--", "y", "--cp437", "--", "--colors=256"},
                  with(false, false, Colours::palette256, true)},
        ParseCase{"unknown_after_double_dash",
                  {"--", "--frob", "--help"},
                  with(true, false, AUTO, false, "--frob")},
        ParseCase{"short_options_ignored",
                  {"-hv", "-", "-x", "--version"},
                  with(false, true, AUTO, false)}),
    [](const auto& info) { return std::string(info.param.name); });

// A program without terminal styles knows only --help and --version.
TEST(ParseWithoutTerminalOptions, TakesTheStylesForUnknownOptions) {
    // With the styles off, "--cp437" is the first unknown option and is the one recorded.
    // "--colors=16" comes too late to be recorded and must not change the colours either, while
    // "--help" still counts.
    const std::vector<const char*> args{"--help", "--cp437", "--colors=16"};
    EXPECT_EQ(console::parse_options(args, false), with(true, false, AUTO, false, "--cp437"));
    const std::vector<const char*> plain{"--version", "1", "x"};
    EXPECT_EQ(console::parse_options(plain, false), with(false, true, AUTO, false));
}

// A program's own options, read with the console's.
enum : int { DIR = console::PROGRAM_OPTION, DOOR, LOCAL };

// Names stand without their dashes. The fourth column is what the help prints straight after the
// name, so it brings its own space or equals sign. "help" is listed like any other row, under the
// console's own id.
constexpr console::OptionRow kRows[] = {
    {"dir", console::Argument::required, DIR, " DIR", "where files go"},
    {"door", console::Argument::required, DOOR, " FILE", "a door"},
    {"local", console::Argument::none, LOCAL, "", "local"},
    {"help", console::Argument::none, console::HELP_OPTION, "", "show this text"},
};

// Each option found, as "id value text" ("-" for no value).
std::vector<std::string> found_in(std::vector<const char*> args) {
    std::vector<std::string> found;
    // The callback runs once for each option, unknown ones included, in command-line order.
    console::scan_options(args, kRows, [&](const console::FoundOption& f) {
        // The null check is needed because adding a null pointer to a std::string is undefined. A
        // real value of "-" would look like a missing one, so the cases must not use it.
        found.push_back(std::to_string(f.id) + " " + (f.value ? f.value : "-") + " " +
                        std::string(f.text));
    });
    return found;
}

// Must build exactly the layout found_in builds; change the two together.
std::string row(int id, const char* value, const char* text) {
    return std::to_string(id) + " " + value + " " + text;
}

TEST(ScanOptions, ValuesComeAfterAnEqualsSignOrAsTheNextArgument) {
    // Four arguments give three options: "b" is used up as the value of "--door", and the reported
    // text is "--door" alone.
    EXPECT_EQ(found_in({"--dir=a", "--door", "b", "--local"}),
              (std::vector<std::string>{row(DIR, "a", "--dir=a"), row(DOOR, "b", "--door"),
                                        row(LOCAL, "-", "--local")}));
    // The next argument is the value whatever it looks like.
    EXPECT_EQ(found_in({"--dir", "--local"}),
              (std::vector<std::string>{row(DIR, "--local", "--dir")}));
    // Nothing after the equals sign is an empty value, not a missing one: it leaves two spaces in
    // a row where a missing value would show "-".
    EXPECT_EQ(found_in({"--dir="}), (std::vector<std::string>{row(DIR, "", "--dir=")}));
}

TEST(ScanOptions, AMissingValueComesAsNone) {
    // "--door" is last, so there is nothing to take. It still comes under its own id with a null
    // value, not as UNKNOWN_OPTION, which lets the caller tell the two mistakes apart.
    EXPECT_EQ(found_in({"--local", "--door"}),
              (std::vector<std::string>{row(LOCAL, "-", "--local"), row(DOOR, "-", "--door")}));
}

// "--door" right after "--di" shows that an unknown option does not swallow the next argument.
// "--d" would fit two rows.
TEST(ScanOptions, AnAbbreviationIsUnknownAndTakesNoValue) {
    // "--di" names "--dir" alone, which getopt_long would take, with the
    // next argument as its value; "--do" is "--door"'s alone too.
    EXPECT_EQ(found_in({"--di", "--door", "x", "--do=y", "--d"}),
              (std::vector<std::string>{row(console::UNKNOWN_OPTION, "-", "--di"),
                                        row(DOOR, "x", "--door"),
                                        row(console::UNKNOWN_OPTION, "-", "--do=y"),
                                        row(console::UNKNOWN_OPTION, "-", "--d")}));
}

TEST(ScanOptions, ReadsOnPastOtherArgumentsInTheirOrder) {
    // "a", "-q", "--" and "c" are passed over without a report, and "b" goes to "--dir".
    // "--help=x" is unknown because its row takes no value, yet the plain "--help" after it is
    // still found.
    EXPECT_EQ(found_in({"a", "--local", "-q", "--", "--dir", "b", "c", "--help=x", "--help"}),
              (std::vector<std::string>{row(LOCAL, "-", "--local"), row(DIR, "b", "--dir"),
                                        row(console::UNKNOWN_OPTION, "-", "--help=x"),
                                        row(console::HELP_OPTION, "-", "--help")}));
    // Read twice, the same: nothing of the first reading is left over.
    EXPECT_EQ(found_in({"--door", "x", "--"}), found_in({"--door", "x", "--"}));
    EXPECT_EQ(found_in({"--", "--local"}), (std::vector<std::string>{row(LOCAL, "-", "--local")}));
}

TEST(OptionHelp, ListsEachRowWithItsHelpInAColumn) {
    // A null help text joins the row to the next one, so "=bb" and "=ccc" share a line and the
    // text "both". The ids play no part in the expected output.
    constexpr console::OptionRow rows[] = {
        {"mode", console::Argument::required, DIR, "=a", "the first\nsecond line"},
        {"mode", console::Argument::required, DIR, "=bb", nullptr},
        {"mode", console::Argument::required, DIR, "=ccc", "both"},
        {"quiet", console::Argument::none, LOCAL, "", "say less"},
        {"longer-than-the-column", console::Argument::none, DOOR, "", "below"},
    };
    // Help starts after 12 characters: "  --mode=a" is 10 long and gets two spaces, "  --quiet" is
    // 9 and gets three. The joined modes take 23, so their help moves to a line of its own,
    // indented by 12, as does the second line of a help text.
    EXPECT_EQ(console::option_help(rows, 12),
              "  --mode=a  the first\n"
              "            second line\n"
              "  --mode=bb, --mode=ccc\n"
              "            both\n"
              "  --quiet   say less\n"
              "  --longer-than-the-column\n"
              "            below\n");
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
    // The colorterm value is passed in by the case, so the result does not depend on the
    // environment the tests run in.
    EXPECT_EQ(console::style_for(with(false, false, c.colours, c.cp437), c.colorterm), c.want);
}

// A default Style stands for the 16 colours without CP437, as the forced_16 case expects.
constexpr Style k16{};
// Automatic in the result means that neither the options nor colorterm settled the colours.
constexpr Style ASK{.colours = Colours::automatic};
constexpr Style TRUECOLOR{.colours = console::Colours::truecolor, .cp437 = false};

// Only the exact strings "truecolor" and "24bit" settle an automatic choice, and a forced choice
// wins over them: palette256 stays although colorterm says "truecolor". The cp437 flag is carried
// over on its own, so with "24bit" the result has both truecolor and cp437.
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
