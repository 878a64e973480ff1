// Line input under any key sequence: never more than the field's width is
// kept, and nothing on the screen outside the field's box changes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/conio.h"
#include "console/scripted_terminal.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const bool use_cgets = data[0] & 1;
    // A box is followed by its closing bracket, so it ends by column 79 and
    // the echo never wraps.
    const int width = 1 + data[1] % 78;
    const int x0 = 1 + data[2] % (80 - width);
    const int y0 = 1 + (data[0] >> 1) % 25;
    data += 3;
    size -= 3;

    console::ScriptedTerminal term;
    term.keep_log(false);
    // Keys: pairs of (character, scan code); a character of 0 is an extended key.
    for (size_t i = 0; i + 1 < size; i += 2) term.push(console::PcKey{data[i], data[i + 1]});
    term.push(console::plain(13));
    const auto bound = console::bind(term);

    // A patterned screen, so any stray write shows.
    console::Screen& s = console::screen();
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x)
            s.at(x, y) = console::Cell{static_cast<uint8_t>('A' + (x + y) % 26),
                                       static_cast<uint8_t>((x * 7 + y) & 0x7F)};
    const console::Screen before = s;
    console::textcolor(8);
    console::gotoxy(x0, y0);

    size_t kept = 0;
    if (use_cgets) {
        char buf[2 + 81] = {static_cast<char>(width + 1)};
        const char* text = console::cgets(buf);
        kept = std::strlen(text);
        check(static_cast<size_t>(static_cast<unsigned char>(buf[1])) == kept);
    } else {
        char buf[81];
        kept = std::strlen(console::gets(buf, static_cast<size_t>(width)));
    }
    check(kept <= static_cast<size_t>(width));

    // gets ends with a line break that may scroll at the bottom row; compare
    // against the screen as it would stand without the field.
    const console::Screen& after = console::screen();
    const int shift = (!use_cgets && y0 == 25) ? 1 : 0;
    for (int y = 1; y <= 25 - shift; ++y) {
        for (int x = 1; x <= 80; ++x) {
            const int orig_y = y + shift;
            const bool in_box = orig_y == y0 && x >= x0 && x < x0 + width;
            if (!in_box) check(after.at(x, y) == before.at(x, orig_y));
        }
    }
    return 0;
}
