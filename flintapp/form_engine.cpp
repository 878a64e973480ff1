#include "flintapp/form_engine.h"

#include <algorithm>
#include <stdexcept>

#include "console/conio.h"
#include "console/keys.h"
#include "flintapp/app_file.h"
#include "flintapp/hq_phone.h"
#include "flintapp/write_failure.h"

namespace flintapp::form {

using namespace colour;

namespace {

constexpr std::string_view FOOTER = "FLiNT Application Generator v1.o";
constexpr int CENTRE = 41;  // titles and footer are centred on this column
constexpr int DOTS_PER_RUN = 10;

// The introduction box: rows 7 to 18, columns 22 to 59.
constexpr int BOX_LEFT = 22;
constexpr int BOX_RIGHT = 59;
constexpr int BOX_TOP = 7;
constexpr int BOX_BOTTOM = 18;
// The characters at columns 22 and 59 of rows 8 to 17, the same in every box.
constexpr uint8_t BOX_SIDES[] = {0xB3, 0xB3, 0x7C, 0x3A, 0xFA, 0xFA, 0x3A, 0x7C, 0xB3, 0xB3};

// Colours of the box's top and bottom borders, as runs from column 22.
struct Span {
    int length;
    int colour;
};
constexpr Span BORDER_COLOURS[] = {
    {3, DARK_GREY},  {1, LIGHT_GREY}, {1, DARK_GREY},  {4, LIGHT_GREY}, {1, WHITE},
    {2, LIGHT_GREY}, {1, WHITE},      {1, LIGHT_GREY}, {9, WHITE},      {1, LIGHT_GREY},
    {1, WHITE},      {2, LIGHT_GREY}, {1, WHITE},      {4, LIGHT_GREY}, {1, DARK_GREY},
    {1, LIGHT_GREY}, {4, DARK_GREY},
};

// The closing screen's rule: columns 15 to 66.
constexpr int RULE_LEFT = 15;
constexpr int RULE_LENGTH = 50;
constexpr int CLOSING_COLUMN = 19;
constexpr int CLOSING_TOP = 9;
constexpr int UPLOAD_ROW = 14;

constexpr int FILE_INDENT = 15;

int tone_colour(Tone t, Tones tones) {
    return t == Tone::bright ? tones.bright : tones.base;
}
Tone other(Tone t) {
    return t == Tone::bright ? Tone::base : Tone::bright;
}

std::string repeat(uint8_t ch, int n) {
    return std::string(static_cast<std::size_t>(n), static_cast<char>(ch));
}

constexpr int REST = -1;  // a span that takes whatever remains of the text

// Cuts text into coloured pieces at the given lengths; pieces past the end of
// the text are dropped.
std::vector<ColourRun> cut(std::string_view text, std::initializer_list<Span> spans) {
    std::vector<ColourRun> runs;
    std::size_t at = 0;
    for (const Span& s : spans) {
        if (at >= text.size()) break;
        const std::size_t n =
            s.length == REST
                ? text.size() - at
                : std::min<std::size_t>(static_cast<std::size_t>(s.length), text.size() - at);
        if (n > 0) runs.push_back({std::string(text.substr(at, n)), s.colour, std::nullopt});
        at += n;
    }
    return runs;
}

// Only a-z change, whatever the locale.
uint8_t upper(uint8_t ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

// Waits for one whole key: an extended key's scan code is read too, so that
// it cannot turn up as a character in the next read.
void wait_key() {
    if (console::getch() == 0) console::getch();
}

// The key of a one-key answer: printable keys only, as the line fields take
// them, since the answer goes into a plain-text file or its name. A control
// key or an extended key is refused: not echoed, its scan code taken with
// it, and the read waits for the next key.
uint8_t printable_key() {
    for (;;) {
        const int ch = console::getch();
        if (ch == 0) {
            console::getch();
            continue;
        }
        const auto key = static_cast<uint8_t>(ch);
        if (console::is_printable(console::plain(key))) return key;
    }
}

void draw_border(int row, uint8_t left, uint8_t right) {
    const std::string border = static_cast<char>(left) +
                               repeat(glyph::LINE, BOX_RIGHT - BOX_LEFT - 1) +
                               static_cast<char>(right);
    console::gotoxy(BOX_LEFT, row);
    std::size_t at = 0;
    for (const Span& s : BORDER_COLOURS) {
        console::textcolor(s.colour);
        console::cputs(border.substr(at, static_cast<std::size_t>(s.length)));
        at += static_cast<std::size_t>(s.length);
    }
}

std::vector<ColourRun> dot_runs(const Field& f, Tones tones) {
    if (f.layout == Layout::phone) {
        const int group = tone_colour(f.first_tone, tones);
        const int last = tone_colour(other(f.first_tone), tones);
        return {{repeat(glyph::DOT, 3), group, {}},
                {".", DARK_GREY, {}},
                {repeat(glyph::DOT, 3), group, {}},
                {".", DARK_GREY, {}},
                {repeat(glyph::DOT, 4), last, {}}};
    }
    std::vector<ColourRun> runs;
    Tone tone = f.first_tone;
    int run = f.first_dots;
    for (int left = f.width; left > 0; left -= run, run = DOTS_PER_RUN, tone = other(tone)) {
        runs.push_back({repeat(glyph::DOT, std::min(run, left)), tone_colour(tone, tones), {}});
    }
    return runs;
}

void draw_field(const Field& f, Tones tones) {
    console::gotoxy(f.column, f.row);
    put_runs(label_runs(f.label, tones));
    if (f.read == Read::none) return;
    const bool angle = f.read == Read::abbreviation;
    put_runs({{angle ? "<" : "[", LIGHT_BLUE, {}}});
    put_runs(dot_runs(f, tones));
    put_runs({{angle ? ">" : "]", LIGHT_BLUE, {}}});
}

void draw_rule(int row) {
    console::gotoxy(RULE_LEFT, row);
    put_runs({{repeat(glyph::LINE, 1), BLUE, {}},
              {repeat(glyph::LINE, RULE_LENGTH), LIGHT_BLUE, {}},
              {repeat(glyph::LINE, 1), BLUE, {}}});
}

std::vector<ColourRun> call_row() {
    std::vector<ColourRun> runs = {{"Now call N", LIGHT_GREY, {}},
                                   {"e", WHITE, {}},
                                   {"X, FL", LIGHT_GREY, {}},
                                   {"i", WHITE, {}},
                                   {"NT's WHQ, at ", LIGHT_GREY, {}}};
    for (char c : hq_phone) runs.push_back({std::string(1, c), c == '.' ? WHITE : LIGHT_GREY, {}});
    runs.push_back({".", LIGHT_GREY, {}});
    return runs;
}

// Replaces the closing screen's prompt row (or an empty one) with the
// reason the file could not be written, the cursor after it.
void show_failure(const std::string& shown_name, int error) {
    // The sysop's log has the same words; here they begin a sentence.
    std::string message = cannot_write(shown_name, error);
    message[0] = 'C';
    constexpr std::size_t ROOM = console::COLUMNS - 1;  // column 80 of the last row would scroll
    if (message.size() > ROOM) message.resize(ROOM);
    const int end = static_cast<int>(message.size()) + 1;
    message.resize(ROOM, ' ');
    console::gotoxy(1, console::ROWS);
    console::textcolor(LIGHT_RED);
    console::cputs(message);
    console::gotoxy(end, console::ROWS);
}

// The file's name as the closing screen and its messages show it.
std::string shown_file_name(const Questionnaire& form, const Answers& answers, int number) {
    const auto [first, second] = answers.abbreviation;
    const std::string shown = {static_cast<char>(safe_key(first)),
                               static_cast<char>(safe_key(second))};
    const std::string name = shown + std::string(form.file_suffix);
    return number > 1 ? numbered_name(name, number) : name;
}

// The upload line's tail with the file's number before its extension, in
// the colour of the letters around it: "-FLiNT-2.APP along with ...".
std::vector<ColourRun> numbered_tail(const Questionnaire& form, int number) {
    std::vector<ColourRun> runs = form.upload_tail;
    const std::string_view suffix = form.file_suffix;
    const std::string extension(suffix.substr(std::min(suffix.rfind('.'), suffix.size())));
    for (ColourRun& run : runs) {
        const auto at = run.text.find(extension);
        if (at == std::string::npos) continue;
        std::string text = run.text.substr(0, at);
        text += '-';
        text += std::to_string(number);
        text.append(run.text, at);
        run.text = std::move(text);
        break;
    }
    return runs;
}

std::string crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

Field heading(int row, std::string_view label) {
    return Field{row, 4, label, Read::none, 0, 0, Tone::base, Layout::dots, {}};
}

Field line(int row, std::string_view label, Read read, int width, int first_dots, Tone tone,
           std::string_view answer, int column) {
    return Field{row, column, label, read, width, first_dots, tone, Layout::dots, answer};
}

Field phone(int row, std::string_view label, Read read, Tone tone, std::string_view answer,
            int column) {
    return Field{row, column, label, read, 12, 3, tone, Layout::phone, answer};
}

Field key(int row, std::string_view label, Tone tone, std::string_view answer) {
    return Field{row, 4, label, Read::getche, 1, 1, tone, Layout::dots, answer};
}

Field abbreviation_field(int row, std::string_view label) {
    return Field{row, 4, label, Read::abbreviation, 2, 2, Tone::base, Layout::dots, {}};
}

std::vector<ColourRun> edge_runs(std::string_view text, Tones tones, int tail_bright) {
    const int middle = std::max(0, static_cast<int>(text.size()) - 5 - (tail_bright + 3));
    return cut(text, {{1, DARK_GREY},
                      {2, tones.base},
                      {2, tones.bright},
                      {middle, WHITE},
                      {tail_bright, tones.bright},
                      {2, tones.base},
                      {1, DARK_GREY}});
}

std::vector<ColourRun> label_runs(std::string_view text, Tones tones) {
    return cut(text, {{1, DARK_GREY}, {2, tones.base}, {2, tones.bright}, {REST, WHITE}});
}

void show_intro(const Questionnaire& form) {
    console::clrscr();
    draw_border(BOX_TOP, glyph::TOP_LEFT, glyph::TOP_RIGHT);
    for (std::size_t i = 0; i < form.intro.size() && i < std::size(BOX_SIDES); ++i) {
        const IntroLine& l = form.intro[i];
        const int row = BOX_TOP + 1 + static_cast<int>(i);
        console::textcolor(DARK_GREY);
        console::gotoxy(BOX_LEFT, row);
        console::putch(BOX_SIDES[i]);
        console::gotoxy(BOX_RIGHT, row);
        console::putch(BOX_SIDES[i]);
        console::gotoxy(l.column, row);
        two_tone(std::string(l.text), form.tones.bright, form.tones.base);
        for (const IntroWord& w : form.intro_words) {
            for (auto at = l.text.find(w.word); at != std::string_view::npos;
                 at = l.text.find(w.word, at + w.word.size())) {
                console::gotoxy(l.column + static_cast<int>(at), row);
                put_runs(w.runs);
            }
        }
    }
    // drawn last, so the cursor waits just after its corner
    draw_border(BOX_BOTTOM, glyph::BOTTOM_LEFT, glyph::BOTTOM_RIGHT);
    wait_key();
}

void draw_page(const Page& page, Tones tones) {
    console::clrscr();
    const std::string title(page.title);
    center_cursor(CENTRE, 1, title);
    put_runs(edge_runs(title, tones, 2));
    const std::string footer(FOOTER);
    center_cursor(CENTRE, console::ROWS, footer);
    put_runs(edge_runs(footer, tones, 4));
    for (const Field& f : page.fields) draw_field(f, tones);
}

void read_page(const Page& page, Answers& answers) {
    for (const Field& f : page.fields) {
        if (f.read == Read::none) continue;
        console::gotoxy(f.box_column(), f.row);
        console::textcolor(DARK_GREY);
        const auto width = static_cast<std::size_t>(f.width);
        switch (f.read) {
            case Read::gets: {
                std::string buf(width + 1, '\0');
                answers.text[f.answer] = console::gets(buf.data(), width);
                break;
            }
            case Read::cgets: {
                std::string buf(width + 3, '\0');
                buf[0] = static_cast<char>(width + 1);
                answers.text[f.answer] = console::cgets(buf.data());
                break;
            }
            case Read::getche: {
                const uint8_t k = printable_key();
                console::putch(k);
                answers.text[f.answer] = std::string(1, static_cast<char>(k));
                break;
            }
            case Read::abbreviation:
                // the box shows each key as the file name will have it
                for (uint8_t& k : answers.abbreviation) {
                    k = printable_key();
                    console::putch(safe_key(k));
                }
                break;
            case Read::none:
                break;
        }
    }
    console::delay(500);
}

void show_closing(const Questionnaire& form, const Answers& answers, int number, int error) {
    console::clrscr();
    draw_rule(CLOSING_TOP);
    const std::vector<ColourRun> rows[] = {
        call_row(),
        {{"Follow all the new user procedures, and call", LIGHT_GREY, {}}},
        {{"back in a couple days to see if you have", LIGHT_GREY, {}}},
        {{"been validated.  When you are validated,", LIGHT_GREY, {}}}};
    int row = CLOSING_TOP + 1;
    for (const auto& runs : rows) {
        console::gotoxy(CLOSING_COLUMN, row++);
        put_runs(runs);
    }
    console::gotoxy(CLOSING_COLUMN, UPLOAD_ROW);
    put_runs({{"upload ", LIGHT_GREY, {}}});
    for (uint8_t k : answers.abbreviation) console::putch(upper(safe_key(k)));
    put_runs(number > 1 ? numbered_tail(form, number) : form.upload_tail);
    row = UPLOAD_ROW + 1;
    for (const auto& runs : form.closing_rows) {
        console::gotoxy(CLOSING_COLUMN, row++);
        put_runs(runs);
    }
    draw_rule(row);
    // A file that cannot be written already is not left for the caller to
    // believe in until after the key: its reason takes the prompt's row at
    // once.
    if (error) show_failure(shown_file_name(form, answers, number), error);
    console::delay(2000);
    if (!error) {
        console::gotoxy(35, console::ROWS);
        put_runs({{"P", WHITE, {}},
                  {"ress ", LIGHT_GREY, {}},
                  {"a K", WHITE, {}},
                  {"ey", LIGHT_GREY, {}}});
    }
    wait_key();
}

std::string application_text(const Questionnaire& form, const Answers& answers) {
    std::string text(static_cast<std::size_t>(form.file_title_indent), ' ');
    const std::string edge_left = {static_cast<char>(glyph::LINE), static_cast<char>(glyph::LINE),
                                   static_cast<char>(glyph::DOUBLE_LINE)};
    const std::string edge_right(edge_left.rbegin(), edge_left.rend());
    text += edge_left;
    text += form.file_title;
    text += edge_right;
    for (const FileItem& item : form.file) {
        text += item.before;
        if (!item.answer.empty()) {
            const auto found = answers.text.find(item.answer);
            if (found == answers.text.end())
                throw std::logic_error("no answer named " + std::string(item.answer));
            text += found->second;
        }
        text += item.after;
    }
    const std::string indent(FILE_INDENT, ' ');
    text +=
        "\n" + indent + "Now Upload this file to NeX, at " + std::string(hq_phone) + ".  Follow";
    text += "\n" + indent + "the usual new user procedures, and call back in 24 hours";
    text += "\n" + indent + "to see if you're validated";
    return crlf(text);
}

void run(const Questionnaire& form, Journal& journal) {
    show_intro(form);
    Answers answers;
    for (const Page& page : form.pages) {
        draw_page(page, form.tones);
        read_page(page, answers);
    }
    // The file's name is settled before the closing screen tells it: a
    // door that keeps earlier files may give it a number.
    const auto [first, second] = answers.abbreviation;
    ApplicationFile file(application_file_name(first, second, form.file_suffix));
    show_closing(form, answers, file.number(), file.error());
    // The closing screen has said why already; the file is not tried again.
    if (const int error = file.error()) {
        journal.file_not_written(file.name(), error);
    } else {
        if (form.clear_before_writing) console::clrscr();
        if (const int write_error = file.write(application_text(form, answers))) {
            journal.file_not_written(file.name(), write_error);
            show_failure(shown_file_name(form, answers, file.number()), write_error);
            wait_key();
        } else {
            journal.file_written(file.name());
        }
    }
    console::textbackground(BLACK);
    console::textcolor(LIGHT_GREY);
    console::clrscr();
}

}  // namespace flintapp::form
