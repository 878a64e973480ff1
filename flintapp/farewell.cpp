// The farewell screen: name and credit, then the greetings, each line fading
// in from blue on the left and out to blue on the right.
#include "flintapp/farewell.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/colours.h"
#include "console/conio.h"
#include "flintapp/effects.h"

namespace flintapp {

namespace {

using namespace console::colour;

constexpr std::string_view CREDIT = "Razorquill 95";
constexpr std::string_view HEADING = "Greets N' Stuff: (Had to do it!)";

// The greetings as they stand on rows 10 to 18, at most 37 characters each.
constexpr std::array<std::string_view, 8> GREETINGS = {
    "Glasswing (for the fonts), Tarsier,",   "all of DRiFT, KoBALT (keep it up!),",
    "Nullpunk, Mr. Oblong (got my disk?),",  "ViNYL, Hexmoth, all the SPiNDLE crew,",
    "Quiver, Lumen and whoever else thinks", "they deserve it (if you need a list,",
    "just open up the Yellow Pages and let", "your fingers do the walking.)",
};

// Groups spelt in the mixed-case style; their lower-case letters are set off
// in light grey.
constexpr std::array<std::string_view, 4> MIXED_CASE_NAMES = {"DRiFT", "KoBALT", "ViNYL",
                                                              "SPiNDLE"};

constexpr std::array<int, 6> OPENING_RAMP = {BLUE,       BLUE,       LIGHT_BLUE,
                                             LIGHT_BLUE, LIGHT_CYAN, LIGHT_CYAN};
constexpr std::array<int, 6> CLOSING_RAMP = {LIGHT_CYAN, LIGHT_CYAN, LIGHT_BLUE,
                                             LIGHT_BLUE, BLUE,       BLUE};

// Turns one colour per character into runs, one per change of colour.
std::vector<ColourRun> runs_of(std::string_view text, const std::vector<int>& colours) {
    std::vector<ColourRun> runs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (runs.empty() || runs.back().foreground != colours[i])
            runs.push_back({"", colours[i], std::nullopt});
        runs.back().text.push_back(text[i]);
    }
    return runs;
}

// Which characters of the line belong to a mixed-case name.
std::vector<bool> in_mixed_case_name(std::string_view line) {
    std::vector<bool> marked(line.size(), false);
    for (std::string_view name : MIXED_CASE_NAMES)
        for (auto at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1))
            std::fill_n(marked.begin() + static_cast<std::ptrdiff_t>(at), name.size(), true);
    return marked;
}

std::vector<ColourRun> greeting_runs(std::string_view line, bool last) {
    std::vector<int> colours(line.size(), WHITE);
    const std::vector<bool> named = in_mixed_case_name(line);
    for (std::size_t i = 0; i < line.size(); ++i)
        if (named[i] && std::islower(static_cast<unsigned char>(line[i]))) colours[i] = LIGHT_GREY;
    for (std::size_t i = 0; i < OPENING_RAMP.size() && i < line.size(); ++i)
        colours[i] = OPENING_RAMP[i];
    // The paragraph's last line fades in only.
    if (!last && line.size() >= OPENING_RAMP.size() + CLOSING_RAMP.size()) {
        const std::size_t from = line.size() - CLOSING_RAMP.size();
        for (std::size_t i = 0; i < CLOSING_RAMP.size(); ++i) colours[from + i] = CLOSING_RAMP[i];
    }
    return runs_of(line, colours);
}

// The credit as a symmetric ramp: white at both ends, then light magenta,
// magenta in between.
std::vector<ColourRun> credit_runs(std::string_view credit) {
    std::vector<int> colours(credit.size(), MAGENTA);
    const std::size_t n = credit.size();
    if (n >= 4) {
        colours[1] = colours[n - 2] = LIGHT_MAGENTA;
    }
    if (n >= 2) colours[0] = colours[n - 1] = WHITE;
    return runs_of(credit, colours);
}

}  // namespace

void show_farewell() {
    console::clrscr();

    console::gotoxy(28, 6);
    std::vector<ColourRun> name = {
        {"FL", WHITE, {}}, {"i", LIGHT_GREY, {}}, {"NTAPP.EXE ", WHITE, {}}, {"/ ", YELLOW, {}}};
    const std::vector<ColourRun> credit = credit_runs(CREDIT);
    name.insert(name.end(), credit.begin(), credit.end());
    put_runs(name);

    // No colour of its own: the credit's last character left white current.
    console::gotoxy(25, 8);
    console::cputs(std::string(HEADING));

    for (std::size_t i = 0; i < GREETINGS.size(); ++i) {
        console::gotoxy(22, 10 + static_cast<int>(i));
        put_runs(greeting_runs(GREETINGS[i], i + 1 == GREETINGS.size()));
    }

    // Below the greetings, so the prompt after the program does not cover them.
    console::gotoxy(1, 24);
}

}  // namespace flintapp
