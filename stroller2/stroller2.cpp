#include "stroller2/stroller2.h"

#include <cstddef>
#include <cstring>

#include "console/conio.h"
#include "stroller2/evntmngr.h"
#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"

namespace stroller2 {

int32_t DELAY = 0;

namespace {

// The text screen cleared as the command interpreter's "cls" clears it:
// blanks in light grey on black, cursor home, the program's colour kept.
void clear_text_screen() {
    console::Screen& s = console::screen();
    const uint8_t colour = s.attr();
    s.set_attr(console::Screen::START_ATTR);
    s.clrscr();
    s.set_attr(colour);
}

struct TextLine {
    int x, y, colour;
    const char* text;
};

// Each line one cprintf at its place; the colour is set where a run of it
// starts.
template <std::size_t N>
void write_lines(const TextLine (&lines)[N]) {
    for (const TextLine& l : lines) {
        if (l.colour != console::screen().foreground()) console::textcolor(l.colour);
        console::gotoxy(l.x, l.y);
        console::cprintf("%s", l.text);
    }
}

// Reads keys until one of '1' to `last`; any other is dropped.
int choose(char last) {
    int key = 0;
    while (key < '1' || key > last) key = console::getch();
    return key;
}

constexpr TextLine DEVICE_SCREEN[] = {
    {20, 10, 9, "Type number for input device:"},
    {20, 12, 13, "  (1) Keyboard"},
    {20, 13, 13, "  (2) Mouse"},
};
constexpr TextLine SPEED_SCREEN[] = {
    {20, 10, 9, "Type in the speed you wish to use:"},
    {20, 12, 13, "   (1) Super Speed"},
    {20, 13, 13, "   (2) Normal Speed"},
    {20, 14, 13, "   (3) Turtle Speed"},
};
constexpr TextLine KEYBOARD_SCREEN[] = {
    {20, 10, 9, "Here are the movement keys :"},
    {20, 12, 13, "   Up arrow - To go up"},
    {20, 13, 13, "   Down arrow - To go down"},
    {20, 14, 13, "   Left arrow - To go left"},
    {20, 15, 13, "   Right arrow - To go right"},
    {20, 16, 13, "   Center key - To stop"},
    {20, 17, 13, "   Enter - To exit program"},
    {20, 19, 12, "Now put your NUM LOCK KEY on and press any other key"},
};
constexpr TextLine MOUSE_SCREEN[] = {
    {20, 10, 9, "The left button will exit the program!"},
    {20, 11, 9, "The right button to stop!"},
    {20, 14, 12, "Now press a key!"},
};

// DELAY for the speed keys '1' to '3'.
constexpr int32_t SPEED_DELAYS[] = {10000, 50000, 100000};

}  // namespace

int16_t setup_dialogue() {
    init_events();  // whichever device is then chosen

    clear_text_screen();
    write_lines(DEVICE_SCREEN);
    const int16_t event_mask = choose('2') == '1' ? KEYBOARD_EVENTS : MOUSE_EVENTS;

    clear_text_screen();
    write_lines(SPEED_SCREEN);
    DELAY = SPEED_DELAYS[choose('3') - '1'];

    clear_text_screen();
    console::textcolor(9);
    if (event_mask & KEYBOARD_EVENTS) {
        write_lines(KEYBOARD_SCREEN);
        console::getch();
    }
    if (event_mask & MOUSE_EVENTS) {
        console::textcolor(9);
        clear_text_screen();
        write_lines(MOUSE_SCREEN);
        console::getch();
    }
    return event_mask;
}

void putbuffer(const uint8_t* screenbuf, int16_t y1, int16_t height) {
    pc::Machine& m = pc::machine();
    // y1 * 320 is at most 64000: it fits 16 unsigned bits, as on the PC.
    const std::size_t offset = static_cast<uint16_t>(y1 * pc::VGA_WIDTH);
    const std::size_t length = static_cast<std::size_t>(height) * pc::VGA_WIDTH;
    std::memcpy(m.vram.data() + offset, screenbuf + offset, length);
    m.mark_rows(y1, height);
    pc::host().frame_copied(y1, height);
}

}  // namespace stroller2
