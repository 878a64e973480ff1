#pragma once
// One engine draws, reads and files all three questionnaires. Each
// questionnaire is a table of its texts and fields (artist.cpp, site.cpp,
// courier.cpp); nothing here knows which one it runs.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/colours.h"
#include "flintapp/effects.h"
#include "flintapp/journal.h"

namespace flintapp::form {

namespace colour = console::colour;

// CP437 characters of the forms.
namespace glyph {
inline constexpr uint8_t LINE = 0xC4;
inline constexpr uint8_t DOUBLE_LINE = 0xCD;
inline constexpr uint8_t VERTICAL = 0xB3;
inline constexpr uint8_t DOT = 0xFA;
inline constexpr uint8_t TOP_LEFT = 0xDA;
inline constexpr uint8_t TOP_RIGHT = 0xBF;
inline constexpr uint8_t BOTTOM_LEFT = 0xC0;
inline constexpr uint8_t BOTTOM_RIGHT = 0xD9;
}  // namespace glyph

// Each questionnaire's pair of colours.
struct Tones {
    int bright;
    int base;
};
enum class Tone { bright, base };

// One line of the introduction box (rows 8 to 17, one entry per row).
struct IntroLine {
    std::string_view text;
    int column;
};

// A word of the introduction drawn in its own colours, not in the two tones.
struct IntroWord {
    std::string_view word;
    std::vector<ColourRun> runs;
};

enum class Read {
    none,          // a heading: a label without a box
    gets,          // a line, bounded by the box
    cgets,         // a line, bounded by the box through the capacity byte
    getche,        // one echoed printable key
    abbreviation,  // two echoed printable keys, in a "<" ">" box; they name the file
};

enum class Layout {
    dots,   // runs of dots alternating between the tones
    phone,  // 3 dots "." 3 dots "." 4 dots
};

struct Field {
    int row;
    int column;  // of the label; the box follows it directly
    std::string_view label;
    Read read = Read::none;
    int width = 0;                 // input positions in the box
    int first_dots = 0;            // length of the first run of dots
    Tone first_tone = Tone::base;  // tone of the first run (of the first two groups of a phone box)
    Layout layout = Layout::dots;
    std::string_view answer;  // the name the file table refers to it by

    // The column of the box's first input position.
    int box_column() const { return column + static_cast<int>(label.size()) + 1; }
};

// Table helpers, so that each row of a questionnaire reads like its form.
Field heading(int row, std::string_view label);
Field line(int row, std::string_view label, Read read, int width, int first_dots, Tone tone,
           std::string_view answer, int column = 4);
Field phone(int row, std::string_view label, Read read, Tone tone, std::string_view answer,
            int column = 4);
Field key(int row, std::string_view label, Tone tone, std::string_view answer);
Field abbreviation_field(int row, std::string_view label);

struct Page {
    std::string_view title;  // centred on row 1
    std::vector<Field> fields;
};

// One piece of the application file: text, the named answer (if any), text.
// "\n" is a line break.
struct FileItem {
    std::string_view before;
    std::string_view answer = {};
    std::string_view after = {};
};

// The rows and file lines the artist and courier forms share: the applicant,
// their board and their references (rows 4 to 20 of the first page).
std::vector<Field> applicant_rows();
std::vector<FileItem> applicant_file_lines();

// A shared part of a table followed by a questionnaire's own.
template <class T>
std::vector<T> joined(std::vector<T> shared, std::initializer_list<T> own) {
    shared.insert(shared.end(), own);
    return shared;
}

struct Questionnaire {
    Tones tones;
    std::vector<IntroLine> intro;  // rows 8 to 17
    std::vector<IntroWord> intro_words;
    std::vector<Page> pages;
    // Closing screen: row 14 after the keys, then the rows that follow it.
    std::vector<ColourRun> upload_tail;
    std::vector<std::vector<ColourRun>> closing_rows;
    std::string_view file_suffix;  // "-FLiNT.APP"
    bool clear_before_writing;     // the artist clears first, the others after
    int file_title_indent;
    std::string_view file_title;
    std::vector<FileItem> file;  // between the title line and the closing lines
};

// The answers of one run; they live only as long as the run.
struct Answers {
    std::array<uint8_t, 2> abbreviation{'_', '_'};
    std::map<std::string_view, std::string> text;
};

// Runs the whole questionnaire: introduction, pages, closing screen, file;
// the file written, or why it could not be, goes to the journal.
// Returns with the screen cleared, cursor (1, 1), light grey on black.
void run(const Questionnaire& form, Journal& journal = no_journal());

// The stages, for tests.
void show_intro(const Questionnaire& form);
void draw_page(const Page& page, Tones tones);
void read_page(const Page& page, Answers& answers);
// `number` above 1: the file is the abbreviation's numbered one. `error`:
// why the file cannot be written, known already (no name could be held),
// shown in red on row 25 at once instead of the prompt.
void show_closing(const Questionnaire& form, const Answers& answers, int number = 1, int error = 0);
// The file's bytes: CP437, every line break CR LF, none after the last line.
std::string application_text(const Questionnaire& form, const Answers& answers);

// Colour pieces of a title or footer: first character dark grey, the next
// two base, the next two bright, the middle white, then `tail_bright`
// characters bright, two base and the last dark grey.
std::vector<ColourRun> edge_runs(std::string_view text, Tones tones, int tail_bright);
// Colour pieces of a label: first character dark grey, the second and third
// base, the fourth and fifth bright, the rest white.
std::vector<ColourRun> label_runs(std::string_view text, Tones tones);

// The three questionnaires.
const Questionnaire& artist_form();
const Questionnaire& site_form();
const Questionnaire& courier_form();

}  // namespace flintapp::form
