// The site questionnaire: an introduction, one page, a 23-line file. Every
// line is read with gets.
#include "flintapp/form_engine.h"

namespace flintapp::form {

namespace {
using enum Read;
using enum Tone;
using namespace colour;
}  // namespace

const Questionnaire& site_form() {
    // Designated initialisers must keep the order in which Questionnaire declares its members, or
    // this does not compile. In .file the line break leads each label, so an entry without one
    // continues the line before it: ld_users follows users, and downloads follows uploads. On the
    // page those same pairs share rows 12 and 13, the second of each passing one more number, 39
    // or 42. The runs of .upload_tail spell "-S", "i", "TE.APP", the same text as .file_suffix, so
    // a new suffix has to be changed in both places.
    static const Questionnaire form{
        .tones = {LIGHT_RED, RED},
        .intro =
            {
                {"Thank you for showing an interest", 24},
                {"in being a FLiNT SiTE.", 30},
                {"Fortuanately, there is not quite", 25},
                {"so much talent involved in being", 25},
                {"a FLiNT SiTE as there is in being", 24},
                {"a FLiNT artist.  Obviously, you", 25},
                {"must run a cool board.  That's", 26},
                {"about the end of the definite", 26},
                {"requirements; fill this app out", 25},
                {"to determine if you're qualified.", 24},
            },
        .intro_words = {},
        .pages =
            {
                {"FLiNT Site Application",
                 {
                     line(3, "Handle: ", gets, 63, 10, base, "handle"),
                     line(4, "Real Name: ", gets, 60, 7, bright, "real_name"),
                     abbreviation_field(5, "2-Letter Abbr.: "),
                     line(6, "Age: ", gets, 3, 3, base, "age"),
                     phone(7, "Voice Phone Number: ", gets, bright, "voice"),
                     phone(8, "Data Phone Number: ", gets, base, "data"),
                     line(9, "Name of BBS: ", gets, 58, 5, base, "bbs_name"),
                     phone(10, "Number (if Different From Above): ", gets, bright, "bbs_number"),
                     line(11, "NuP: ", gets, 66, 3, bright, "nup"),
                     line(12, "# of Users: ", gets, 8, 6, bright, "users"),
                     line(12, "# of LD Callers: ", gets, 8, 7, bright, "ld_users", 39),
                     line(13, "Average U/L's Per Day in K: ", gets, 6, 6, base, "uploads"),
                     // no blank before this bracket: it stands right after the colon
                     line(13, "Avg. D/L's per day in K:", gets, 6, 5, base, "downloads", 42),
                     line(14, "Modem Speed, Type: ", gets, 52, 8, bright, "modem"),
                     line(15, "Computer Type: ", gets, 56, 3, bright, "computer"),
                     line(16, "VGA Card Specs: ", gets, 55, 2, base, "vga"),
                     heading(17, "Name 3 SysOps Who'll Vouch For You:"),
                     line(18, "1. ", gets, 68, 5, bright, "sysop1"),
                     line(19, "2. ", gets, 68, 5, base, "sysop2"),
                     line(20, "3. ", gets, 68, 5, bright, "sysop3"),
                     heading(21, "Name 3 Boards You Call (Name/#/NuP):"),
                     line(22, "1. ", gets, 68, 5, bright, "bbs1"),
                     line(23, "2. ", gets, 68, 5, base, "bbs2"),
                     line(24, "3. ", gets, 68, 5, bright, "bbs3"),
                 }},
            },
        .upload_tail = {{"-S", LIGHT_GREY, {}},
                        {"i", WHITE, {}},
                        {"TE.APP along with anything else", LIGHT_GREY, {}}},
        .closing_rows = {{{"you think you should include.", LIGHT_GREY, {}}}},
        .file_suffix = "-SiTE.APP",
        .clear_before_writing = false,
        .file_title_indent = 27,
        .file_title = "FLiNT SiTE APPLiCATiON",
        .file =
            {
                {"\nHandle: ", "handle"},
                {"\nReal Name: ", "real_name"},
                {"\nAge: ", "age"},
                {"\nVoice Number: ", "voice"},
                {"\nData Number: ", "data"},
                {"\nName of BBS: ", "bbs_name"},
                {"\nNumber of BBS: ", "bbs_number"},
                {"\nNuP: ", "nup"},
                {"\nNumber of Users: ", "users"},
                {"                Number of LD users: ", "ld_users"},
                {"\nNumber of U/L's Per Day in K: ", "uploads"},
                {"           Number of D/L's Per Day in K: ", "downloads"},
                {"\nModem Type: ", "modem"},
                {"\nComputer: ", "computer"},
                {"\nVGA Card: ", "vga"},
                {"\nSysop Reference 1: ", "sysop1"},
                {"\nSysop Reference 2: ", "sysop2"},
                {"\nSysop Reference 3: ", "sysop3"},
                {"\nBBS Reference 1: ", "bbs1"},
                {"\nBBS Reference 2: ", "bbs2"},
                {"\nBBS Reference 3: ", "bbs3"},
            },
    };
    // The form is built on the first call, so it does not depend on the order in which other
    // files' statics are initialised. Later calls return the same object, which lives until the
    // process ends and is not the caller's to free.
    return form;
}

}  // namespace flintapp::form
