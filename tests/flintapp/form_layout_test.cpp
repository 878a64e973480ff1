// Every row of every questionnaire as its table gives it: the introduction's
// lines, every label and box of every page (and nothing else on those rows),
// and every answer's width and reader.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/conio.h"
#include "console/scripted_terminal.h"
#include "fixtures/form_harness.h"
#include "flintapp/forms.h"
#include "support/scripted_console.h"

using console::Screen;
using console::ScriptedTerminal;
using formtest::Answers;
using formtest::Keys;

namespace {

constexpr int CYAN = 3, LIGHT_CYAN = 11, WHITE = 15, DARK_GREY = 8, LIGHT_BLUE = 9;
constexpr uint8_t DOT = 0xFA;
// The other group's name in its own colours.
constexpr int URN[] = {WHITE, LIGHT_CYAN, CYAN};

// Columns and rows count from 1, as they do in the tables below.
int fg(const Screen& s, int x, int y) {
    return console::attr_fg(s.at(x, y).attr);
}

// How a box is read decides what the width test types and expects. gets and cgets boxes end with
// Enter and differ on Left arrow; key takes one key and abbreviation two, both without Enter; none
// marks a heading, which takes no answer.
enum class Reader { none, gets, cgets, key, abbreviation };
// Names the tone the box starts in. The plain kinds alternate in runs along the box; the phone
// kinds are split by their separators, with the last group in the other tone.
enum class Dots { base, bright, phone_bright, phone_base };

// One row of a page table. A heading has no box (first 0); an unlabelled
// box has an empty label and its bracket at the label's column.
struct Field {
    // The tables below are braced lists in this parameter order. The defaults let a heading stop
    // after its label and let a row whose answer is not looked up in the file leave out its line.
    Field(int row_, int column_, std::string label_, int first_ = 0, int last_ = 0,
          int first_run_ = 0, Dots dots_ = Dots::base, Reader reader_ = Reader::none, int line_ = 0,
          std::string after_ = {})
        : row(row_),
          column(column_),
          label(std::move(label_)),
          first(first_),
          last(last_),
          first_run(first_run_),
          dots(dots_),
          reader(reader_),
          line(line_),
          after(std::move(after_)) {}
    // Screen positions count from 1, so string indexes into a row are one less.
    int row;
    int column;  // of the label
    std::string label;
    int first;  // the box's first and last positions
    int last;
    // Length of the first run of dots; later runs are ten long. The phone kinds are coloured by
    // position instead, so the 3 in their rows has no effect on the checks.
    int first_run;
    Dots dots;
    Reader reader;
    // Counts from 1, so it is reduced by one before it indexes the list of file lines.
    int line;           // the file line that holds the answer, 0 for none
    std::string after;  // the answer follows this text there; empty: the line's end
};

// Leaves the first position at 0 and the reader at none, so the page test stops after the label
// and the width test types nothing for it.
Field heading(int row, std::string label) {
    return {row, 4, std::move(label)};
}

struct Page {
    // Counts answers, not table rows: headings are left out and an abbreviation is one answer
    // although it takes two keys. The artist's first page has 13 answers in the shared rows and
    // two groups of three, which makes 19 before page two.
    std::size_t answered;  // answers given before the page appears
    std::vector<Field> fields;
};

// One questionnaire as data. The same tables drive all three Layout tests, so a changed row has to
// be right in position, tone, reader and file line together.
struct Form {
    const char* name;
    void (*run)();
    int bright, base;
    std::vector<std::string> intro;  // rows 8 to 17
    // Runs parallel to the text lines: entry i is the starting column of line i.
    std::vector<int> intro_columns;
    std::vector<Page> pages;
};

// GoogleTest finds this overload by the parameter's type and prints the short name in place of the
// object's contents.
void PrintTo(const Form& f, std::ostream* os) {
    *os << f.name;
}

using enum Reader;
using enum Dots;

// Rows 4 to 20 of the artist's first page and of the courier's page.
std::vector<Field> applicant_rows() {
    return {
        {4, 4, "Handle: ", 13, 75, 10, base, gets, 2},
        {5, 4, "Real Name: ", 16, 75, 7, bright, cgets, 3},
        {6, 4, "2-Letter Abbr.: ", 21, 22, 2, base, abbreviation},
        {7, 4, "Age: ", 10, 12, 3, base, gets, 4},
        {8, 4, "Voice Phone Number: ", 25, 36, 3, phone_bright, cgets, 5},
        {9, 4, "Data Phone Number: ", 24, 35, 3, phone_base, gets, 6},
        {10, 4, "Are you a SysOp: ", 22, 22, 1, bright, key},
        {11, 4, "Name  and Number of BBS: ", 30, 75, 3, base, gets, 8},
        {12, 4, "# of Users: ", 17, 24, 6, base, gets, 9},
        {13, 4, "NuP: ", 10, 75, 3, base, gets, 10},
        {14, 4, "Modem Speed, Type: ", 24, 75, 8, bright, gets},
        {15, 4, "Computer Type: ", 20, 75, 3, bright, gets, 11},
        {16, 4, "VGA Card Specs: ", 21, 75, 2, base, gets, 12},
        heading(17, "Name 3 People Who'll Vouch For You:"),
        {18, 4, "1. ", 8, 75, 5, bright, gets, 13},
        {19, 4, "2. ", 8, 75, 5, base, gets, 14},
        {20, 4, "3. ", 8, 75, 5, bright, gets, 15},
    };
}

// The first list is taken by value, so the caller's list stays unchanged and calls can be nested
// to build a page in screen order. That order matters, because answers are typed in the order of
// the fields.
std::vector<Field> with(std::vector<Field> a, const std::vector<Field>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A heading and three numbered boxes whose answers fill file lines from `line`.
std::vector<Field> three_lines(int heading_row, std::string title, int line) {
    return {heading(heading_row, std::move(title)),
            {heading_row + 1, 4, "1. ", 8, 75, 5, bright, gets, line},
            {heading_row + 2, 4, "2. ", 8, 75, 5, base, gets, line + 1},
            {heading_row + 3, 4, "3. ", 8, 75, 5, bright, gets, line + 2}};
}

// An empty label at column 4 puts the bracket itself at column 4 and leaves positions 5 to 75, 71
// in all. The starting tone alternates from row to row: from row 12, rows 12, 14 and 16 start
// bright and 13 and 15 start in the base tone.
std::vector<Field> five_unlabelled(int first_row, int line) {
    std::vector<Field> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back(
            {first_row + i, 4, "", 5, 75, 8, i % 2 == 0 ? bright : base, gets, line + i});
    return rows;
}

// A local static is built on the first call, so the table is ready when the test parameters are
// set up before main, whatever the order of other globals.
const Form& artist() {
    static const Form f{
        "artist",
        flintapp::artist_application,
        13,
        5,
        {"Thank you for showing an interest", "in joining FLiNT.  FLiNT is an",
         "ANSi artist group dedicated to", "preparing artists for uRN.  Your",
         "art will be evaluated by uRN, and", "they will give you advice on how",
         "to improve.  If you are the type", "of artist who relies on other",
         "artists' drawings to make your", "ANSi's, then don't waste our time."},
        {24, 26, 26, 24, 24, 25, 25, 26, 26, 24},
        {{0, with(applicant_rows(), three_lines(21, "Name 3 Boards You Call (Name/#/NuP):", 16))},
         {19, with(with({{4, 4, "Years doing ANSi: ", 23, 25, 3, bright, gets, 19},
                         {5, 4, "Total Number of ANSi's Made: ", 34, 37, 4, bright, gets, 20},
                         {6, 4, "Years doing VGA: ", 22, 24, 1, base, gets, 21},
                         {7, 4, "Total Number of VGA's Made: ", 33, 36, 4, bright, gets, 22},
                         {8, 4, "Years Coding: ", 19, 21, 3, base, cgets, 23},
                         {9, 4, "Total Number of Programs Made: ", 36, 39, 4, bright, gets, 24},
                         {10, 4, "Total Years Doing Any Other Type of Art: ", 46, 48, 3, bright,
                          gets, 25},
                         heading(11, "5 Lines Describing Yourself: ")},
                        five_unlabelled(12, 27)),
                   with({heading(17,
                                 "5 Lines Describing Why You're Going to be Valuable to "
                                 "FLiNT: ")},
                        five_unlabelled(18, 34)))}}};
    return f;
}

const Form& site() {
    static const Form f{
        "site",
        flintapp::site_application,
        12,
        4,
        {"Thank you for showing an interest", "in being a FLiNT SiTE.",
         "Fortuanately, there is not quite", "so much talent involved in being",
         "a FLiNT SiTE as there is in being", "a FLiNT artist.  Obviously, you",
         "must run a cool board.  That's", "about the end of the definite",
         "requirements; fill this app out", "to determine if you're qualified."},
        {24, 30, 25, 25, 24, 25, 26, 26, 25, 24},
        {{0, with(with({{3, 4, "Handle: ", 13, 75, 10, base, gets, 2},
                        {4, 4, "Real Name: ", 16, 75, 7, bright, gets, 3},
                        {5, 4, "2-Letter Abbr.: ", 21, 22, 2, base, abbreviation},
                        {6, 4, "Age: ", 10, 12, 3, base, gets, 4},
                        {7, 4, "Voice Phone Number: ", 25, 36, 3, phone_bright, gets, 5},
                        {8, 4, "Data Phone Number: ", 24, 35, 3, phone_base, gets, 6},
                        {9, 4, "Name of BBS: ", 18, 75, 5, base, gets, 7},
                        {10, 4, "Number (if Different From Above): ", 39, 50, 3, phone_bright, gets,
                         8},
                        {11, 4, "NuP: ", 10, 75, 3, bright, gets, 9},
                        {12, 4, "# of Users: ", 17, 24, 6, bright, gets, 10, "Number of Users: "},
                        {12, 39, "# of LD Callers: ", 57, 64, 7, bright, gets, 10},
                        {13, 4, "Average U/L's Per Day in K: ", 33, 38, 6, base, gets, 11,
                         "Number of U/L's Per Day in K: "},
                        {13, 42, "Avg. D/L's per day in K:", 67, 72, 5, base, gets, 11},
                        {14, 4, "Modem Speed, Type: ", 24, 75, 8, bright, gets, 12},
                        {15, 4, "Computer Type: ", 20, 75, 3, bright, gets, 13},
                        {16, 4, "VGA Card Specs: ", 21, 75, 2, base, gets, 14}},
                       three_lines(17, "Name 3 SysOps Who'll Vouch For You:", 15)),
                  three_lines(21, "Name 3 Boards You Call (Name/#/NuP):", 18))}}};
    return f;
}

const Form& courier() {
    static const Form f{"courier",
                        flintapp::courier_application,
                        11,
                        3,
                        {"Thank you for showing an interest", "in being a FLiNT courier.  To be a",
                         "FLiNT courier, you must be able to", "distribute our work far and wide",
                         "in a relatively short amount of", "time, as with any other type of",
                         "courier.  This application will", "help determine if you're the right",
                         "person for that job.  Fill it out,", "don't leave anything blank."},
                        {24, 24, 24, 25, 25, 25, 25, 24, 24, 27},
                        {{0, with(applicant_rows(), three_lines(21, "3 Latest Warez:", 17))}}};
    return f;
}

// The answers that bring a form to the page, whatever they are.
Answers answers_before(const Form& f, std::size_t n) {
    // The name is a C string, so it is compared through std::string; comparing the pointers would
    // not compare the text.
    const Answers all = f.name == std::string("artist") ? formtest::artist_full()
                        : f.name == std::string("site") ? formtest::site_full()
                                                        : formtest::courier_full();
    // n must not exceed the number of answers, or the end iterator would lie past the list.
    return Answers(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
}

class Layout : public testing::TestWithParam<Form>, public support::ScriptedConsole<> {
  protected:
    // The screen the form waits on after the intro key and the answers.
    Screen waiting_on(const Answers& a, bool intro_key) {
        // A terminal of its own for each call lets one test run the form again for each page,
        // starting from no keys and no earlier output. The screen is returned as a copy because
        // this terminal ends with the call.
        ScriptedTerminal own;
        const auto bound = console::bind(own);
        if (intro_key) own.push(console::plain(' '));
        for (const Keys& k : a)
            for (auto key : k) own.push(key);
        // Running out is the goal here: it is what stops the form on the page to be examined. A
        // fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(formtest::ran_out(GetParam().run));
        return own.last_screen();
    }
    formtest::TempDir dir;
};

// Each line at its column in two tones (the artist's "uRN" in its own
// colours), and nothing else between the box's sides.
TEST_P(Layout, IntroductionLinesAtTheirColumns) {
    const Form& f = GetParam();
    const Screen s = waiting_on({}, false);
    // Fatal, since the loop below indexes ten entries without further checks.
    ASSERT_EQ(f.intro.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const int row = 8 + i;
        const std::string& text = f.intro[static_cast<std::size_t>(i)];
        const int at = f.intro_columns[static_cast<std::size_t>(i)];
        // The 36 cells between the sides are columns 23 to 58. A line at column 24 goes in at
        // offset 1; the 33 characters of the first line then leave two blanks behind them. A
        // column below 23 would make the offset wrap.
        std::string inside(36, ' ');
        inside.replace(static_cast<std::size_t>(at - 23), text.size(), text);
        EXPECT_EQ(s.row_text(row).substr(22, 36), inside) << "row " << row;
        for (std::size_t k = 0; k < text.size(); ++k) {
            if (text[k] == ' ') continue;
            // Only a blank starts a new word, so the t of "don't" stays in the base tone, as does
            // the lower-case i within a group's name.
            const bool word_start = k == 0 || text[k - 1] == ' ';
            const bool capital = text[k] >= 'A' && text[k] <= 'Z';
            int want = word_start || capital ? f.bright : f.base;
            const std::size_t urn = text.find("uRN");
            // Applied after the two-tone rule because it overrides it for these three letters; a
            // full stop or comma behind them keeps the base tone.
            if (f.name == std::string("artist") && urn != std::string::npos && k >= urn &&
                k < urn + 3)
                want = URN[k - urn];
            EXPECT_EQ(fg(s, at + static_cast<int>(k), row), want)
                << "'" << text[k] << "' of row " << row;
        }
    }
}

// Every label, bracket and dot of every page; every other cell of rows 2 to
// 24 blank.
TEST_P(Layout, EveryRowOfEveryPage) {
    const Form& f = GetParam();
    for (const Page& page : f.pages) {
        SCOPED_TRACE("page with " + std::to_string(page.answered) + " answers before it");
        const Screen s = waiting_on(answers_before(f, page.answered), true);
        // Each row starts as 80 blanks and the fields are laid over it, so two boxes on one row
        // add up to one expected text. Rows 1 and 25 carry the title and footer and are left out
        // here.
        std::map<int, std::string> drawn;  // what each row must show from column 1
        for (int row = 2; row <= 24; ++row) drawn[row] = std::string(80, ' ');
        for (const Field& fl : page.fields) {
            std::string& line = drawn[fl.row];
            line.replace(static_cast<std::size_t>(fl.column - 1), fl.label.size(), fl.label);
            for (std::size_t i = 0; i < fl.label.size(); ++i) {
                // The tone goes by position in the label: in "Handle: " the H is dark grey, "an"
                // base, "dl" bright and the rest white. Blanks are checked as well, so their
                // attributes count.
                const int want = i == 0 ? DARK_GREY : i < 3 ? f.base : i < 5 ? f.bright : WHITE;
                EXPECT_EQ(fg(s, fl.column + static_cast<int>(i), fl.row), want)
                    << "label of row " << fl.row << " character " << i;
            }
            if (fl.first == 0) continue;
            const int open = fl.first - 1, close = fl.last + 1;
            // Ties the table's two ways of giving the bracket's place together, so a wrong label
            // length or first position is reported as such.
            EXPECT_EQ(open, fl.column + static_cast<int>(fl.label.size())) << "row " << fl.row;
            const bool angle = fl.reader == abbreviation;
            line[static_cast<std::size_t>(open - 1)] = angle ? '<' : '[';
            line[static_cast<std::size_t>(close - 1)] = angle ? '>' : ']';
            EXPECT_EQ(fg(s, open, fl.row), LIGHT_BLUE) << "row " << fl.row;
            EXPECT_EQ(fg(s, close, fl.row), LIGHT_BLUE) << "row " << fl.row;

            const bool phone = fl.dots == phone_bright || fl.dots == phone_base;
            const bool bright_first = fl.dots == bright || fl.dots == phone_bright;
            for (int x = fl.first; x <= fl.last; ++x) {
                const int i = x - fl.first;
                int want;
                if (phone) {
                    // The separator positions below hold for a number written as 3, 3 and 4
                    // digits, 12 cells with its dots.
                    ASSERT_EQ(fl.last - fl.first + 1, 12) << "row " << fl.row;
                    const bool separator = i == 3 || i == 7;
                    line[static_cast<std::size_t>(x - 1)] = separator ? '.' : char(DOT);
                    // With phone_bright the first two groups are bright and the last four cells
                    // base; phone_base swaps the two.
                    want = separator ? DARK_GREY : (i < 7) == bright_first ? f.bright : f.base;
                } else {
                    line[static_cast<std::size_t>(x - 1)] = char(DOT);
                    // the first run, then runs of ten, alternating tones
                    const int run = i < fl.first_run ? 0 : 1 + (i - fl.first_run) / 10;
                    want = (run % 2 == 0) == bright_first ? f.bright : f.base;
                }
                EXPECT_EQ(fg(s, x, fl.row), want) << "row " << fl.row << " position " << i;
            }
        }
        // Compared only after the whole page has been laid out, so a stray character anywhere on
        // these rows shows up as a difference.
        for (const auto& [row, text] : drawn) EXPECT_EQ(s.row_text(row), text) << "row " << row;
    }
}

// Every answer typed one key past its box and then Left arrow: a gets box
// keeps its width (Left arrow is no key for it), a cgets box its width less
// the erased character. The file, line by line, shows each row's width and
// reader, and that the artist's and courier's modem answer goes nowhere.
TEST_P(Layout, EveryAnswerKeepsItsWidthWithItsReader) {
    const Form& f = GetParam();
    // The "ab" matches the abbreviation typed further down, which names the file.
    const std::string file = std::string("ab") + (f.name == std::string("artist") ? "-FLiNT.APP"
                                                  : f.name == std::string("site") ? "-SiTE.APP"
                                                                                  : "-CoUR.APP");
    std::vector<std::string> lines;  // the empty form's file, filled in below
    {
        const std::string empty = formtest::fixture(std::string(f.name) + "_empty.APP");
        std::size_t from = 0;
        for (std::size_t at; (at = empty.find("\r\n", from)) != std::string::npos; from = at + 2)
            lines.push_back(empty.substr(from, at - from));
        // The rest after the last CR LF is kept, even if empty, so that joining the lines again
        // gives back the same bytes.
        lines.push_back(empty.substr(from));
    }
    Answers answers;
    int n = 0;
    for (const Page& page : f.pages) {
        for (const Field& fl : page.fields) {
            if (fl.reader == none) continue;
            if (fl.reader == abbreviation) {
                answers.push_back(formtest::keys("ab"));
                continue;
            }
            if (fl.reader == key) {
                answers.push_back(formtest::keys("n"));  // as in the empty form
                continue;
            }
            const int width = fl.last - fl.first + 1;
            std::string typed;
            // Counting up to and including the width makes one key too many. Each answer starts 7
            // letters further on, so neighbours differ and an answer in the wrong place is
            // noticed; a starting letter comes back only after 26 answers.
            for (int i = 0; i <= width; ++i) typed += static_cast<char>('A' + (i + 7 * n) % 26);
            ++n;
            Keys k = formtest::keys(typed);
            k.push_back(console::extended(console::scan::LEFT));
            k.push_back(console::plain('\r'));
            answers.push_back(k);
            // The artist's "Years Coding" answer is number 21, so its letters start at R: RSTU is
            // typed, the 3-wide box holds RST, and Left arrow erases the T. A gets box of that
            // width would keep RST.
            const std::string kept =
                typed.substr(0, static_cast<std::size_t>(fl.reader == gets ? width : width - 1));
            // Skipped only after the keys were added, so the form still receives the modem answer
            // while the expected file stays without it.
            if (fl.line == 0) continue;
            std::string& line = lines.at(static_cast<std::size_t>(fl.line - 1));
            // Where a text is given it must occur in that line. Inserting behind it or at the end
            // leaves the other answer's place intact when two share the line.
            const std::size_t at =
                fl.after.empty() ? line.size() : line.find(fl.after) + fl.after.size();
            line.insert(at, kept);
        }
    }
    std::string expected;
    // CR LF goes between lines and not after the last, the exact reverse of the split above.
    for (std::size_t i = 0; i < lines.size(); ++i) expected += (i ? "\r\n" : "") + lines[i];

    formtest::script(term, answers);
    ASSERT_FALSE(formtest::ran_out(f.run));
    EXPECT_EQ(term.keys_left(), 0u);
    // The one file is all the form may leave in the directory.
    EXPECT_EQ(dir.entries(), std::set<std::string>{file});
    EXPECT_EQ(formtest::read_file(file), expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, Layout, testing::Values(artist(), site(), courier()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
