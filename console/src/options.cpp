#include "console/options.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/colour_probe.h"

namespace console {

namespace {

// The options every program has, for a program that reads no others.
constexpr OptionRow CONSOLE_OPTIONS[] = {
    {"colors", Argument::optional, COLORS_OPTION, "=16", nullptr},
    {"colors", Argument::optional, COLORS_OPTION, "=256", nullptr},
    {"colors", Argument::optional, COLORS_OPTION, "=truecolor", "the colours sent"},
    {"cp437", Argument::none, CP437_OPTION, "", "CP437 bytes instead of UTF-8"},
    {"help", Argument::none, HELP_OPTION, "", "print usage and leave"},
    {"version", Argument::none, VERSION_OPTION, "", "print the version and leave"},
};

// getopt_long's table: each name once, then the row of zeros that ends it.
std::vector<::option> long_options(std::span<const OptionRow> rows) {
    std::vector<::option> table;
    for (const OptionRow& row : rows) {
        if (std::any_of(table.begin(), table.end(),
                        [&](const ::option& o) { return std::strcmp(o.name, row.name) == 0; }))
            continue;
        const int has_arg = row.argument == Argument::required   ? required_argument
                            : row.argument == Argument::optional ? optional_argument
                                                                 : no_argument;
        table.push_back({row.name, has_arg, nullptr, row.id});
    }
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

const char* name_of(std::span<const OptionRow> rows, int id) {
    for (const OptionRow& row : rows)
        if (row.id == id) return row.name;
    return nullptr;
}

// Whether "--name" or "--name=value" spells `name` whole: getopt_long also
// takes an abbreviation no other name shares.
bool spelt_whole(std::string_view text, std::string_view name) {
    text.remove_prefix(2);
    return text.substr(0, text.find('=')) == name;
}

// What getopt_long reads as an option, short or long ("-" alone is not).
bool looks_like_option(const char* arg) {
    return arg[0] == '-' && arg[1] != '\0';
}

}  // namespace

namespace {

// Reads options from the first of `given` on, up to an argument that is no
// option or past "--", and gives how many arguments it read. getopt_long
// starts afresh for each such run: its own bookkeeping of arguments that are
// no options is for moving them to the end, which is not wanted here.
std::size_t read_run(std::span<char* const> given, std::span<const OptionRow> rows,
                     const std::vector<::option>& table,
                     const std::function<void(const FoundOption&)>& take) {
    // getopt_long reads from argv[1] on.
    std::vector<char*> argv{const_cast<char*>("")};
    argv.insert(argv.end(), given.begin(), given.end());
    const int argc = static_cast<int>(given.size()) + 1;
    argv.push_back(nullptr);
    optind = 0;  // glibc's full reset
    for (;;) {
        const int at = std::max(optind, 1);
        // '+': in the order given, stopping at an argument that is no option;
        // ':' (and opterr): getopt_long says nothing, the program says what
        // is wrong.
        const int c = ::getopt_long(argc, argv.data(), "+:", table.data(), nullptr);
        if (c == -1) return static_cast<std::size_t>(optind - 1);
        const std::string_view text = argv[at];
        // A short option, as "-h": ignored, as every argument not "--".
        if (!text.starts_with("--")) continue;
        const int id = c == '?' || c == ':' ? optopt : c;
        const char* name = name_of(rows, id);
        if (name == nullptr || !spelt_whole(text, name)) {
            // The next argument, which an abbreviation may have taken for
            // its value, is read for itself.
            optind = at + 1;
            take({UNKNOWN_OPTION, nullptr, text});
        } else if (c == '?') {
            take({UNKNOWN_OPTION, nullptr, text});  // a value to an option that takes none
        } else {
            take({id, c == ':' ? nullptr : optarg, text});
        }
    }
}

}  // namespace

void scan_options(std::span<const char* const> args, std::span<const OptionRow> rows,
                  const std::function<void(const FoundOption&)>& take) {
    // getopt_long may reorder the array it is given (never the strings).
    std::vector<char*> given;
    for (const char* arg : args)
        if (arg != nullptr) given.push_back(const_cast<char*>(arg));
    const std::vector<::option> table = long_options(rows);
    opterr = 0;
    for (std::size_t next = 0; next < given.size();) {
        next += read_run(std::span(given).subspan(next), rows, table, take);
        // Stopped at an argument of its own, which is passed over, or past
        // "--", after which options are still read.
        if (next < given.size() && !looks_like_option(given[next])) ++next;
    }
}

bool take_shared_option(const FoundOption& found, Options& options) {
    switch (found.id) {
        case HELP_OPTION:
            options.help = true;
            return true;
        case VERSION_OPTION:
            options.version = true;
            return true;
        case COLORS_OPTION:
            if (found.value == nullptr) {
                // "--colors" alone: the value goes after "=".
                take_shared_option({UNKNOWN_OPTION, nullptr, found.text}, options);
                return true;
            }
            // A value it does not know: ignored, the colours stay as they are.
            for (const Named<Colours>& c : COLOURS_NAMED)
                if (c.name == found.value) options.colours = c.value;
            return true;
        case CP437_OPTION:
            options.cp437 = true;
            return true;
        case UNKNOWN_OPTION:
            if (options.unknown.empty()) options.unknown = found.text;
            return true;
        default:
            return false;
    }
}

Options parse_options(std::span<const char* const> args, bool terminal_options) {
    const std::span<const OptionRow> rows =
        terminal_options ? std::span(CONSOLE_OPTIONS) : std::span(CONSOLE_OPTIONS).last(2);
    Options o;
    scan_options(args, rows, [&](const FoundOption& found) { take_shared_option(found, o); });
    return o;
}

std::string option_help(std::span<const OptionRow> rows, std::size_t column) {
    std::string out;
    std::string label;
    for (const OptionRow& row : rows) {
        label += label.empty() ? "  --" : ", --";
        label += row.name;
        label += row.shown;
        if (row.help == nullptr) continue;
        out += label;
        // Two spaces at least between an option and its help.
        std::size_t at = label.size();
        if (at + 2 > column) {
            out += '\n';
            at = 0;
        }
        for (std::string_view help = row.help; !help.empty();) {
            const std::size_t end = std::min(help.find('\n'), help.size());
            out.append(column - at, ' ');
            out += help.substr(0, end);
            out += '\n';
            at = 0;
            help.remove_prefix(std::min(end + 1, help.size()));
        }
        label.clear();
    }
    return out;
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
