/*
 * Turns the command line into an Options value, answers --help and --version from it, and derives
 * from it the Style for drawing.
 */
#include "console/options.h"

#include <cstdio>
#include <string_view>

#include "console/colour_probe.h"

namespace console {

// The last known --colors= value wins: after --colors=256, --colors=16 gives ansi16, while an
// unknown value changes nothing.
Options parse_options(std::span<const char* const> args, bool terminal_options) {
    Options o;
    for (const char* arg : args) {
        if (arg == nullptr) continue;
        const std::string_view a(arg);
        if (a == "--help") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (terminal_options && a == "--colors=16") {
            o.colours = Colours::ansi16;
        } else if (terminal_options && a == "--colors=256") {
            o.colours = Colours::palette256;
        } else if (terminal_options && a == "--colors=truecolor") {
            o.colours = Colours::truecolor;
        } else if (terminal_options && a == "--cp437") {
            o.cp437 = true;
        } else if (terminal_options && a.starts_with("--colors=")) {
            // A value it does not know: ignored, the colours stay automatic.
        } else if (a.starts_with("--") && a.size() > 2 && o.unknown.empty()) {
            // Only the first unknown option is kept. Without terminal_options, --cp437 and
            // --colors= land here too; a bare "--" and words without dashes are passed over.
            o.unknown = a;
        }
    }
    return o;
}

std::optional<int> print_info(const Options& options, std::string_view usage,
                              std::string_view version) {
    // No value means nothing was asked for; with both flags set, help wins.
    if (!options.help && !options.version) return std::nullopt;
    const std::string_view text = options.help ? usage : version;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // The flush brings out write errors that buffering would hide, so a full disk gives 1.
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

// An explicit colour choice outranks COLORTERM. What stays automatic is drawn in 16 colours by the
// renderer.
Style style_for(const Options& options, const char* colorterm) {
    Style s;
    s.cp437 = options.cp437;
    s.colours = options.colours;
    // Only COLORTERM is looked at here: the terminal's answers come later.
    if (s.colours == Colours::automatic &&
        choose_colours(Colours::automatic, colorterm, 0, nullptr) == Colours::truecolor)
        s.colours = Colours::truecolor;
    return s;
}

}  // namespace console
