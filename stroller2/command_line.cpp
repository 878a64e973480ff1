/*
 * Splits the arguments in two: the graphics option is decoded here against one table of names, and
 * the rest goes on to the console's parser. Mistakes are returned as text in the result, so the
 * caller decides what to do with them.
 */
#include "stroller2/command_line.h"

#include <string_view>
#include <vector>

namespace stroller2 {

namespace {

constexpr std::string_view OPTION = "--graphics";

struct Choice {
    std::string_view name;
    Graphics graphics;
};

constexpr Choice CHOICES[] = {
    {"auto", Graphics::automatic}, {"window", Graphics::window}, {"terminal", Graphics::terminal},
    {"kitty", Graphics::kitty},    {"sixel", Graphics::sixel},   {"symbols", Graphics::symbols},
};

// Builds the list for error messages from the table, so a new choice appears there by itself:
// "auto, window, ..., sixel or symbols".
std::string choice_names() {
    std::string names;
    for (const Choice& c : CHOICES) {
        if (!names.empty()) names += &c == &CHOICES[std::size(CHOICES) - 1] ? " or " : ", ";
        names += c.name;
    }
    return names;
}

}  // namespace

CommandLine parse_command_line(std::span<const char* const> args) {
    CommandLine c;
    std::vector<const char*> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == nullptr) continue;
        const std::string_view a(args[i]);
        std::optional<std::string_view> value;
        if (a == OPTION) {
            // The next argument is consumed whatever it is: "--graphics --help" makes "--help" the
            // rejected value.
            if (i + 1 < args.size() && args[i + 1] != nullptr) value = args[++i];
        } else if (a.starts_with(OPTION) && a.size() > OPTION.size() && a[OPTION.size()] == '=') {
            value = a.substr(OPTION.size() + 1);
        } else {
            // A longer word such as "--graphicsx" also ends up here, as the option's name must be
            // followed by '=' or nothing.
            rest.push_back(args[i]);
            continue;
        }
        const Choice* found = nullptr;
        for (const Choice& choice : CHOICES)
            if (value && *value == choice.name) found = &choice;
        if (found) {
            c.graphics = found->graphics;
        } else if (c.error.empty()) {
            c.error = value ? "--graphics takes " + choice_names() + ", not \"" +
                                  std::string(*value) + "\""
                            : "--graphics needs one of " + choice_names();
        }
    }
    c.console = console::parse_options(rest, false);
    return c;
}

std::optional<pc::term::Protocol> forced_protocol(Graphics graphics) {
    switch (graphics) {
        case Graphics::kitty:
            return pc::term::Protocol::kitty;
        case Graphics::sixel:
            return pc::term::Protocol::sixel;
        case Graphics::symbols:
            return pc::term::Protocol::symbols;
        default:
            return std::nullopt;
    }
}

}  // namespace stroller2
