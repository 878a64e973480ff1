// What the artist and courier forms ask alike: the applicant, their board
// and their references, rows 4 to 20 of the first page, and the file lines
// they give.
#include "flintapp/form_engine.h"

namespace flintapp::form {

namespace {
using enum Read;
using enum Tone;
}  // namespace

// Both forms put these rows first on page one, and read_page asks them in this order. A question's
// name is the slot in Answers::text where its answer lands; the abbreviation has none, since its
// two keys go to Answers::abbreviation for the file name. Handle's 63 dots begin with 10 in the
// base colour and change tone every 10, so six runs of 10 are followed by one of 3.
std::vector<Field> applicant_rows() {
    return {
        line(4, "Handle: ", gets, 63, 10, base, "handle"),
        line(5, "Real Name: ", cgets, 60, 7, bright, "real_name"),
        abbreviation_field(6, "2-Letter Abbr.: "),
        line(7, "Age: ", gets, 3, 3, base, "age"),
        phone(8, "Voice Phone Number: ", cgets, bright, "voice"),
        phone(9, "Data Phone Number: ", gets, base, "data"),
        key(10, "Are you a SysOp: ", bright, "sysop"),
        line(11, "Name  and Number of BBS: ", gets, 46, 3, base, "bbs"),
        line(12, "# of Users: ", gets, 8, 6, base, "users"),
        line(13, "NuP: ", gets, 66, 3, base, "nup"),
        line(14, "Modem Speed, Type: ", gets, 52, 8, bright, "modem"),
        line(15, "Computer Type: ", gets, 56, 3, bright, "computer"),
        line(16, "VGA Card Specs: ", gets, 55, 2, base, "vga"),
        heading(17, "Name 3 People Who'll Vouch For You:"),
        line(18, "1. ", gets, 68, 5, bright, "user1"),
        line(19, "2. ", gets, 68, 5, base, "user2"),
        line(20, "3. ", gets, 68, 5, bright, "user3"),
    };
}

// Each name must be one that a page has stored, or application_text throws, and that only after
// every question has been answered. A blank answer is stored too, so it does not throw. Each item
// opens with a line break and ends without one, so what follows must bring its own.
std::vector<FileItem> applicant_file_lines() {
    return {
        {"\nHandle: ", "handle"},
        {"\nReal Name: ", "real_name"},
        {"\nAge: ", "age"},
        {"\nVoice Number: ", "voice"},
        {"\nData Number: ", "data"},
        {"\nSysOp: ", "sysop"},
        {"\nName & Number of BBS: ", "bbs"},
        {"\nNumber of Users: ", "users"},
        {"\nNuP: ", "nup"},
        {"\nComputer: ", "computer"},
        {"\nVGA Card: ", "vga"},
        {"\nUser Reference 1: ", "user1"},
        {"\nUser Reference 2: ", "user2"},
        {"\nUser Reference 3: ", "user3"},
    };
}

}  // namespace flintapp::form
