// The artist questionnaire: an introduction, two pages, a 42-line file.
#include "flintapp/form_engine.h"

namespace flintapp::form {

namespace {
using enum Read;
using enum Tone;
using namespace colour;
}  // namespace

// Of the introduction, show_intro draws at most ten lines, one for each row inside the box, so an
// eleventh would not appear. The number beside a line is its starting column: 30 characters at 26
// end at 55, three blanks from either side. The word uRN is painted over text already drawn, in
// the fourth line at column 24 + 22 = 46, so its runs must cover exactly the word's length. On
// page two, Years doing VGA has width 3 and a first run of 1: one dot in the base tone, then two
// in the bright.
const Questionnaire& artist_form() {
    // The upload line and the file name are spelt separately and must agree, so the runs of
    // upload_tail have to begin with the text of file_suffix. The extension must stay whole within
    // one run, because numbered_tail searches run by run: for a second file NT.APP becomes
    // NT-2.APP, while an extension split over two runs would get no number. The title line is 29
    // blanks, 17 characters of title and 3 edge characters on both sides, 52 in all, which centres
    // it in 80 columns. The screen is cleared after the closing key and before the write.
    static const Questionnaire form{
        .tones = {LIGHT_MAGENTA, MAGENTA},
        .intro =
            {
                {"Thank you for showing an interest", 24},
                {"in joining FLiNT.  FLiNT is an", 26},
                {"ANSi artist group dedicated to", 26},
                {"preparing artists for uRN.  Your", 24},
                {"art will be evaluated by uRN, and", 24},
                {"they will give you advice on how", 25},
                {"to improve.  If you are the type", 25},
                {"of artist who relies on other", 26},
                {"artists' drawings to make your", 26},
                {"ANSi's, then don't waste our time.", 24},
            },
        // the other group's name keeps its own colours
        .intro_words = {{"uRN", {{"u", WHITE, {}}, {"R", LIGHT_CYAN, {}}, {"N", CYAN, {}}}}},
        .pages =
            {
                {"FLiNT Artist Application",
                 joined(applicant_rows(),
                        {
                            heading(21, "Name 3 Boards You Call (Name/#/NuP):"),
                            line(22, "1. ", gets, 68, 5, bright, "bbs1"),
                            line(23, "2. ", gets, 68, 5, base, "bbs2"),
                            line(24, "3. ", gets, 68, 5, bright, "bbs3"),
                        })},
                {"FLiNT Artist Application pg. 2",
                 {
                     line(4, "Years doing ANSi: ", gets, 3, 3, bright, "years_ansi"),
                     line(5, "Total Number of ANSi's Made: ", gets, 4, 4, bright, "ansis"),
                     line(6, "Years doing VGA: ", gets, 3, 1, base, "years_vga"),
                     line(7, "Total Number of VGA's Made: ", gets, 4, 4, bright, "vgas"),
                     line(8, "Years Coding: ", cgets, 3, 3, base, "years_coding"),
                     line(9, "Total Number of Programs Made: ", gets, 4, 4, bright, "programs"),
                     line(10, "Total Years Doing Any Other Type of Art: ", gets, 3, 3, bright,
                          "years_other"),
                     heading(11, "5 Lines Describing Yourself: "),
                     line(12, "", gets, 71, 8, bright, "self1"),
                     line(13, "", gets, 71, 8, base, "self2"),
                     line(14, "", gets, 71, 8, bright, "self3"),
                     line(15, "", gets, 71, 8, base, "self4"),
                     line(16, "", gets, 71, 8, bright, "self5"),
                     heading(17, "5 Lines Describing Why You're Going to be Valuable to FLiNT: "),
                     line(18, "", gets, 71, 8, bright, "why1"),
                     line(19, "", gets, 71, 8, base, "why2"),
                     line(20, "", gets, 71, 8, bright, "why3"),
                     line(21, "", gets, 71, 8, base, "why4"),
                     line(22, "", gets, 71, 8, bright, "why5"),
                 }},
            },
        .upload_tail = {{"-FL", LIGHT_GREY, {}},
                        {"i", WHITE, {}},
                        {"NT.APP along with at least 2 of", LIGHT_GREY, {}}},
        .closing_rows =
            {
                {{"your best ANS", LIGHT_GREY, {}},
                 {"i", WHITE, {}},
                 {"'s, and any VGA, coding, or", LIGHT_GREY, {}}},
                {{"whatever else you wish to include.", LIGHT_GREY, {}}},
            },
        .file_suffix = "-FLiNT.APP",
        .clear_before_writing = true,
        .file_title_indent = 29,
        .file_title = "FLiNT APPLiCATiON",
        .file = joined(applicant_file_lines(),
                       {
                           {"\nBBS Reference 1: ", "bbs1"},
                           {"\nBBS Reference 2: ", "bbs2"},
                           {"\nBBS Reference 3: ", "bbs3"},
                           {"\nYears Doing ANSi: ", "years_ansi"},
                           {"\nNumber of ANSi's Made: ", "ansis"},
                           {"\nYears Doing VGA: ", "years_vga"},
                           {"\nNumber of VGA's Made: ", "vgas"},
                           {"\nYears Coding: ", "years_coding"},
                           {"\nNumber of Programs Written: ", "programs"},
                           {"\nTotal Years Doing Any Other Type of Art: ", "years_other"},
                           {"\n5 Lines Describing Yourself:\n"},
                           {"", "self1", "\n"},
                           {"", "self2", "\n"},
                           {"", "self3", "\n"},
                           {"", "self4", "\n"},
                           {"", "self5", "\n"},
                           {"\n5 Lines Describing Why You're Going to be Valuable to FLiNT:\n"},
                           {"", "why1", "\n"},
                           {"", "why2", "\n"},
                           {"", "why3", "\n"},
                           {"", "why4", "\n"},
                           {"", "why5", "\n"},
                       }),
    };
    // In the file list, an item without an answer adds only its text. The self and why answers
    // carry their line break behind them, so the break that opens the next heading leaves an empty
    // line after self5, and the one before the upload note does the same after why5. The object is
    // static because the caller gets a reference, which must stay valid through the whole run.
    return form;
}

}  // namespace flintapp::form
