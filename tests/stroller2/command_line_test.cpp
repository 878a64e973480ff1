// STROLLER2's command line: --graphics and its values, the rest left to the
// console's options.
#include "stroller2/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using stroller2::Graphics;

// One row of the table. args holds the arguments without a program name, so an empty list is a
// plain start. error only says whether a message is expected; its wording is left to a separate
// test.
struct Case {
    const char* name;
    std::vector<const char*> args;
    Graphics graphics;
    bool error;
    std::string unknown;  // what the console's options found unknown
};

class CommandLines : public ::testing::TestWithParam<Case> {};

// Every row checks all three results, so a bad --graphics value must not also be reported as an
// unknown console option, and an unknown console option must not set the error.
TEST_P(CommandLines, Parse) {
    const Case& c = GetParam();
    const stroller2::CommandLine line = stroller2::parse_command_line(c.args);
    EXPECT_EQ(line.graphics, c.graphics);
    EXPECT_EQ(!line.error.empty(), c.error) << line.error;
    EXPECT_EQ(line.console.unknown, c.unknown);
}

// The name becomes the end of the test's name, so it has to be unique and made of letters, digits
// and underscores. In the last row x has no dashes and is not reported, while --graphicsx must not
// be read as --graphics with a value of x: graphics stays automatic and the whole argument comes
// back as unknown.
INSTANTIATE_TEST_SUITE_P(
    Graphics, CommandLines,
    ::testing::Values(
        Case{"none", {}, Graphics::automatic, false, ""},
        Case{"auto", {"--graphics=auto"}, Graphics::automatic, false, ""},
        Case{"window", {"--graphics=window"}, Graphics::window, false, ""},
        Case{"terminal", {"--graphics=terminal"}, Graphics::terminal, false, ""},
        Case{"kitty", {"--graphics=kitty"}, Graphics::kitty, false, ""},
        Case{"sixel", {"--graphics=sixel"}, Graphics::sixel, false, ""},
        Case{"symbols", {"--graphics=symbols"}, Graphics::symbols, false, ""},
        Case{"next_argument", {"--graphics", "sixel"}, Graphics::sixel, false, ""},
        Case{"last_counts", {"--graphics=kitty", "--graphics=window"}, Graphics::window, false, ""},
        Case{"unknown_value", {"--graphics=vga"}, Graphics::automatic, true, ""},
        Case{"empty_value", {"--graphics="}, Graphics::automatic, true, ""},
        Case{"missing_value", {"--graphics"}, Graphics::automatic, true, ""},
        Case{"colours_are_no_option_here",
             {"--colors=16", "--graphics=symbols"},
             Graphics::symbols,
             false,
             "--colors=16"},
        Case{"others_ignored", {"x", "--graphicsx"}, Graphics::automatic, false, "--graphicsx"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(CommandLine, AnUnknownValueIsNamedWithTheChoices) {
    const stroller2::CommandLine line =
        stroller2::parse_command_line(std::vector<const char*>{"--graphics=vga"});
    // The value is looked for with its quotes, the choices as bare words anywhere in the message,
    // so the rest of the wording can change freely.
    EXPECT_NE(line.error.find("\"vga\""), std::string::npos) << line.error;
    for (const char* choice : {"auto", "window", "terminal", "kitty", "sixel", "symbols"})
        EXPECT_NE(line.error.find(choice), std::string::npos) << line.error;
}

TEST(CommandLine, OnlyTheProtocolsAreForced) {
    EXPECT_EQ(stroller2::forced_protocol(Graphics::kitty), pc::term::Protocol::kitty);
    EXPECT_EQ(stroller2::forced_protocol(Graphics::sixel), pc::term::Protocol::sixel);
    EXPECT_EQ(stroller2::forced_protocol(Graphics::symbols), pc::term::Protocol::symbols);
    // These three must give an empty result, which tests as false.
    for (Graphics g : {Graphics::automatic, Graphics::window, Graphics::terminal})
        EXPECT_FALSE(stroller2::forced_protocol(g));
}

}  // namespace
