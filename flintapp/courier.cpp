// The courier questionnaire: an introduction, one page (the artist's first
// page with the latest warez in place of the boards), a 22-line file.
#include "flintapp/form_engine.h"

namespace flintapp::form {

namespace {
using enum Read;
using enum Tone;
using namespace colour;
}  // namespace

// The shared rows end at 20, so the warez heading and its three lines continue at 21. Their
// answers are stored as warez1 to warez3, the names the file list looks up, so a rename has to
// change both places. With no intro_words the introduction keeps its plain two-tone colouring.
const Questionnaire& courier_form() {
    // Designated initialisers must follow the order in which the struct declares its members, so
    // moving one stops the build. The runs -C, o and UR.APP must spell the same suffix as
    // file_suffix; keys typed as zc show as ZC on the upload line, while the file's name keeps zc.
    static const Questionnaire form{
        .tones = {LIGHT_CYAN, CYAN},
        .intro =
            {
                {"Thank you for showing an interest", 24},
                {"in being a FLiNT courier.  To be a", 24},
                {"FLiNT courier, you must be able to", 24},
                {"distribute our work far and wide", 25},
                {"in a relatively short amount of", 25},
                {"time, as with any other type of", 25},
                {"courier.  This application will", 25},
                {"help determine if you're the right", 24},
                {"person for that job.  Fill it out,", 24},
                {"don't leave anything blank.", 27},
            },
        .intro_words = {},
        .pages =
            {
                {"FLiNT Courier Application",
                 joined(applicant_rows(),
                        {
                            heading(21, "3 Latest Warez:"),
                            line(22, "1. ", gets, 68, 5, bright, "warez1"),
                            line(23, "2. ", gets, 68, 5, base, "warez2"),
                            line(24, "3. ", gets, 68, 5, bright, "warez3"),
                        })},
            },
        .upload_tail = {{"-C", LIGHT_GREY, {}},
                        {"o", WHITE, {}},
                        {"UR.APP along with anything else", LIGHT_GREY, {}}},
        .closing_rows = {{{"you think you should include.", LIGHT_GREY, {}}}},
        .file_suffix = "-CoUR.APP",
        .clear_before_writing = false,
        .file_title_indent = 24,
        .file_title = "FLiNT COURiER APPLiCATiON",
        .file = joined(applicant_file_lines(),
                       {
                           // the file's spelling, not the screen's
                           {"\nLateast Warez:\n1: ", "warez1"},
                           {"\n2: ", "warez2"},
                           {"\n3: ", "warez3"},
                       }),
    };
    // The first warez item holds two line breaks, for the heading and for its first entry. No item
    // ends with a break, so the upload note starts on the line right after the third entry. The
    // closing screen stays up during the write.
    return form;
}

}  // namespace flintapp::form
