#include "effects.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "console/colours.h"
#include "console/conio.h"

namespace flintapp {

namespace {

using namespace console::colour;

// Every animated step is this long; a flash is nine of them, a fade-in four.
constexpr unsigned step_ms = 150;

constexpr std::array<int, 9> flash_colours{WHITE,      LIGHT_GREY, DARK_GREY,  LIGHT_GREY, WHITE,
                                           LIGHT_GREY, DARK_GREY,  LIGHT_GREY, WHITE};

bool is_capital(char c) {
    return c >= 'A' && c <= 'Z';
}

}  // namespace

void put_runs(const std::vector<ColourRun>& runs) {
    for (const ColourRun& run : runs) {
        if (run.background) console::textbackground(*run.background);
        if (run.foreground) console::textcolor(*run.foreground);
        console::cputs(run.text);
    }
}

void two_tone(const std::string& text, int bright, int base) {
    // Cut the text into pieces of one colour: a piece ends where the colour of
    // the next character differs. Blanks join whatever piece they follow.
    std::size_t start = 0;
    std::optional<int> colour;
    bool word_start = true;
    auto flush = [&](std::size_t end) {
        if (end > start) {
            if (colour) console::textcolor(*colour);
            console::cputs(text.substr(start, end - start));
        }
        start = end;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') {
            word_start = true;
            continue;
        }
        const int wanted = (word_start || is_capital(c)) ? bright : base;
        word_start = false;
        if (colour != wanted) {
            flush(i);
            colour = wanted;
        }
    }
    // A text of blanks only still shows in a colour: the base one.
    if (!colour) colour = base;
    flush(text.size());
}

void center_cursor(int16_t column, int16_t row, const std::string& text) {
    // Only the bytes up to a NUL count, as with a C string.
    const auto length = static_cast<uint16_t>(std::strlen(text.c_str()));
    if (length == 0) return;
    const auto x = static_cast<int16_t>(column - static_cast<int16_t>(length >> 1));
    console::gotoxy(x, row);
}

void flash_text(const std::string& text) {
    const int x = console::wherex();
    const int y = console::wherey();
    console::gotoxy(x, y);
    for (int colour : flash_colours) {
        console::textcolor(colour);
        console::cputs(text);
        console::delay(step_ms);
        console::gotoxy(x, y);
    }
}

void fade_in_text(const std::string& text) {
    const int x = console::wherex();
    const int y = console::wherey();
    for (int colour : {DARK_GREY, LIGHT_GREY, WHITE}) {
        console::delay(step_ms);
        console::gotoxy(x, y);
        console::textcolor(colour);
        console::cputs(text);
    }
    console::delay(step_ms);
}

}  // namespace flintapp
