#include "stroller2/command_line.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace stroller2 {

namespace {

template <typename Value>
struct Choice {
    std::string_view name;
    Value value;
};

constexpr Choice<Graphics> GRAPHICS[] = {
    {"auto", Graphics::automatic}, {"window", Graphics::window}, {"terminal", Graphics::terminal},
    {"kitty", Graphics::kitty},    {"sixel", Graphics::sixel},   {"symbols", Graphics::symbols},
};

constexpr Choice<console::Colours> COLOURS[] = {
    {"16", console::Colours::ansi16},
    {"256", console::Colours::palette256},
    {"truecolor", console::Colours::truecolor},
};

template <typename Value>
std::string choice_names(std::span<const Choice<Value>> choices) {
    std::string names;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) names += i + 1 == choices.size() ? " or " : ", ";
        names += choices[i].name;
    }
    return names;
}

// An option with one of `choices` as its value, "--name=value" or
// "--name value". Sets `error` for a missing or unknown value, unless an
// earlier error is there.
template <typename Value>
struct ValueOption {
    std::string_view name;
    std::span<const Choice<Value>> choices;

    // Whether args[i] is this option; if so, its value goes into `into`
    // and i past it.
    bool take(std::span<const char* const> args, std::size_t& i, Value& into,
              std::string& error) const {
        const std::string_view a(args[i]);
        std::optional<std::string_view> value;
        if (a == name) {
            if (i + 1 < args.size() && args[i + 1] != nullptr) value = args[++i];
        } else if (a.starts_with(name) && a.size() > name.size() && a[name.size()] == '=') {
            value = a.substr(name.size() + 1);
        } else {
            return false;
        }
        for (const Choice<Value>& c : choices)
            if (value && *value == c.name) {
                into = c.value;
                return true;
            }
        if (error.empty())
            error = value ? std::string(name) + " takes " + choice_names(choices) + ", not \"" +
                                std::string(*value) + "\""
                          : std::string(name) + " needs one of " + choice_names(choices);
        return true;
    }
};

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

}  // namespace

CommandLine parse_command_line(std::span<const char* const> args) {
    CommandLine c;
    const ValueOption<Graphics> graphics{"--graphics", GRAPHICS};
    const ValueOption<console::Colours> colours{"--colors", COLOURS};
    console::Colours chosen = console::Colours::automatic;
    std::vector<const char*> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == nullptr) continue;
        if (graphics.take(args, i, c.graphics, c.error)) continue;
        if (colours.take(args, i, chosen, c.error)) continue;
        rest.push_back(args[i]);
    }
    c.console = console::parse_options(rest, false);
    c.console.colours = chosen;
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

Desktop Desktop::of_process() {
    return Desktop{.x11 = set("DISPLAY"),
                   .wayland = set("WAYLAND_DISPLAY"),
                   .video_driver = set("SDL_VIDEODRIVER")};
}

bool tries_window(Graphics graphics, const Desktop& desktop) {
    if (graphics == Graphics::window) return true;
    if (graphics != Graphics::automatic) return false;
    return desktop.x11 || desktop.wayland || desktop.video_driver;
}

}  // namespace stroller2
