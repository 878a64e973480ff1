#pragma once
// The building blocks every FLiNTAPP screen is drawn with: coloured pieces of
// text and the animated effects. They change the console's current colours
// and cursor and never restore them; what they leave current is part of
// their contract.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace flintapp {

// One piece of screen text with its colours; a colour left out keeps the
// current one.
struct ColourRun {
    std::string text;
    std::optional<int> foreground;
    std::optional<int> background;
};

// For each run: background if given, foreground if given, then the text.
void put_runs(const std::vector<ColourRun>& runs);

// The text at the cursor, the first character of every word and every
// capital letter in the bright colour, everything else in the base colour.
void two_tone(const std::string& text, int bright, int base);

// Places the cursor so that the text, written next, is centred on the column.
void center_cursor(int16_t column, int16_t row, const std::string& text);

// Shimmers the text in place (1350 ms); cursor back on its first character,
// foreground white.
void flash_text(const std::string& text);

// Brings the text up from dark grey to white (600 ms); cursor after the
// text, foreground white.
void fade_in_text(const std::string& text);

}  // namespace flintapp
