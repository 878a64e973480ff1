// STROLLER2's command line: --graphics and its values, the rest left to the
// console's options.
#include "stroller2/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/print_name.h"

namespace {

// The cases below print as their names.
using support::PrintTo;

using stroller2::Graphics;

// One command line and what parsing it must give. The colours come last and have a default, so a
// row that says nothing of them can leave them out and still has them checked as automatic.
struct Case {
    const char* name;
    // The arguments alone, with no program name in front: in the row kitty the first element is
    // already the option.
    std::vector<const char*> args;
    Graphics graphics;
    // Whether there is a message at all; what the message says is looked at in the tests of their
    // own further down.
    bool error;
    std::string unknown;  // what the console's options found unknown
    console::Colours colours = console::Colours::automatic;
};

class CommandLines : public ::testing::TestWithParam<Case> {};

// All four fields are compared for each row, so a row that expects an error also pins what is left
// in the others: --graphics=vga must give a message and still leave graphics automatic. EXPECT
// goes on after a failure, so one run shows all the fields that differ.
TEST_P(CommandLines, Parse) {
    const Case& c = GetParam();
    const stroller2::CommandLine line = stroller2::parse_command_line(c.args);
    EXPECT_EQ(line.graphics, c.graphics);
    EXPECT_EQ(!line.error.empty(), c.error) << line.error;
    EXPECT_EQ(line.console.unknown, c.unknown);
    EXPECT_EQ(line.console.colours, c.colours);
}

using console::Colours;

// Both spellings are covered, the value after an equals sign and the value as the next argument,
// and of two values the later one stands. In others_ignored the bare x is not reported, while
// --graphicsx comes back as unknown without an error, so matching the option by its prefix alone
// would fail there. GoogleTest builds test names from the name field, which must therefore be
// unique and hold only letters, digits and underscores.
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
        Case{"others_ignored", {"x", "--graphicsx"}, Graphics::automatic, false, "--graphicsx"},
        // The colours, as FLiNTAPP takes them.
        Case{"colours_16",
             {"--colors=16", "--graphics=symbols"},
             Graphics::symbols,
             false,
             "",
             Colours::ansi16},
        Case{"colours_256", {"--colors=256"}, Graphics::automatic, false, "", Colours::palette256},
        Case{"colours_truecolor",
             {"--colors", "truecolor"},
             Graphics::automatic,
             false,
             "",
             Colours::truecolor},
        Case{"colours_last_counts",
             {"--colors=16", "--colors=256"},
             Graphics::automatic,
             false,
             "",
             Colours::palette256},
        Case{"colours_unknown", {"--colors=88"}, Graphics::automatic, true, ""},
        Case{"colours_missing", {"--colors"}, Graphics::automatic, true, ""},
        // A BBS terminal's CP437 is FLiNTAPP's: no pictures go that way.
        Case{"cp437_is_no_option_here", {"--cp437"}, Graphics::automatic, false, "--cp437"}),
    [](const auto& i) { return std::string(i.param.name); });

// Looks for parts of the message rather than the whole, so its wording may change as long as the
// option, the value given and the choices stay in it.
TEST(CommandLine, AnUnknownColourIsNamedWithTheChoices) {
    const stroller2::CommandLine line =
        stroller2::parse_command_line(std::vector<const char*>{"--colors=88"});
    EXPECT_NE(line.error.find("--colors"), std::string::npos) << line.error;
    // The quotation marks are part of what is sought: a message with a bare 88 in it fails.
    EXPECT_NE(line.error.find("\"88\""), std::string::npos) << line.error;
    for (const char* choice : {"16", "256", "truecolor"})
        EXPECT_NE(line.error.find(choice), std::string::npos) << line.error;
}

// One choice of graphics on one desktop. The rows name just the desktop fields they set, and the
// others keep their defaults.
struct WindowCase {
    const char* name;
    Graphics graphics;
    stroller2::Desktop desktop;
    bool tries;
};

class Windows : public ::testing::TestWithParam<WindowCase> {};

// The answer hangs on both inputs: with x11 set, automatic tries a window but terminal does not,
// and with nothing set, window does but automatic does not.
TEST_P(Windows, AreTriedOnlyWhereOneMayOpen) {
    EXPECT_EQ(stroller2::tries_window(GetParam().graphics, GetParam().desktop), GetParam().tries);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, Windows,
    ::testing::Values(WindowCase{"nothing", Graphics::automatic, {}, false},
                      WindowCase{"x11", Graphics::automatic, {.x11 = true}, true},
                      WindowCase{"wayland", Graphics::automatic, {.wayland = true}, true},
                      WindowCase{
                          "driver_chosen", Graphics::automatic, {.video_driver = true}, true},
                      // Asked for, it is tried and says why it cannot open.
                      WindowCase{"window_asked", Graphics::window, {}, true},
                      WindowCase{"terminal", Graphics::terminal, {.x11 = true}, false},
                      WindowCase{"symbols", Graphics::symbols, {.x11 = true}, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(CommandLine, AnUnknownValueIsNamedWithTheChoices) {
    const stroller2::CommandLine line =
        stroller2::parse_command_line(std::vector<const char*>{"--graphics=vga"});
    EXPECT_NE(line.error.find("\"vga\""), std::string::npos) << line.error;
    for (const char* choice : {"auto", "window", "terminal", "kitty", "sixel", "symbols"})
        EXPECT_NE(line.error.find(choice), std::string::npos) << line.error;
}

// Comparing an optional with a value fails when the optional is empty, so the first three lines
// also prove that a protocol is there. The loop wants an empty optional for the choices that name
// no protocol.
TEST(CommandLine, OnlyTheProtocolsAreForced) {
    EXPECT_EQ(stroller2::forced_protocol(Graphics::kitty), pc::term::Protocol::kitty);
    EXPECT_EQ(stroller2::forced_protocol(Graphics::sixel), pc::term::Protocol::sixel);
    EXPECT_EQ(stroller2::forced_protocol(Graphics::symbols), pc::term::Protocol::symbols);
    for (Graphics g : {Graphics::automatic, Graphics::window, Graphics::terminal})
        EXPECT_FALSE(stroller2::forced_protocol(g));
}

}  // namespace
