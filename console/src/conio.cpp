#include "console/conio.h"

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

namespace console {

namespace {

struct Console {
    Terminal* terminal = nullptr;
    Screen screen;
    int pending_scan = -1;  // the scan code getch owes after returning 0
    // Where the last delay ended, until a key is read. Pauses with only
    // drawing between them keep one schedule: each starts at the last one's
    // deadline, not when it is called, so a wake-up that comes late (a
    // little always, 20 ms or more on a loaded machine) shortens the next
    // step instead of pushing back every step after it, and a nine-step
    // flash lasts 1350 ms however its steps woke. Waiting for a key ends
    // the run; the next pause is measured from its own call.
    std::optional<Clock::time_point> last_deadline;
    unsigned long continues = 0;  // the terminal's count when it ended
};

Console& con() {
    static Console c;
    return c;
}

Terminal& term() {
    if (!con().terminal) throw std::logic_error("console used before console::bind");
    return *con().terminal;
}

// One key for the line readers: character code and scan code.
PcKey next_key() {
    present();
    const PcKey k = term().read_key();
    con().last_deadline.reset();
    return k;
}

// Control keys (Tab, Esc, Ctrl+letters) are not text: a line keeps only
// what shows on screen.
bool is_control(uint8_t ch) {
    return ch < 0x20 || ch == 0x7F;
}

void erase_back() {
    // back, blank, back: the last character disappears and the cursor
    // rests where it stood
    Screen& s = con().screen;
    int x = s.cursor_x(), y = s.cursor_y();
    if (x > 1) {
        --x;
    } else if (y > 1) {
        x = COLUMNS;
        --y;
    }
    s.gotoxy(x, y);
    s.at(x, y) = Cell{' ', s.attr()};
}

}  // namespace

Binding::Binding(Terminal& terminal) : previous_(con().terminal) {
    con() = Console{};
    con().terminal = &terminal;
}

Binding::~Binding() {
    try {
        con().terminal->present_last(con().screen);
    } catch (...) {
        // the terminal has ended, and with it what it could show
    }
    con().terminal = previous_;
}

Terminal& terminal() {
    return term();
}
Screen& screen() {
    return con().screen;
}
void present() {
    term().present(con().screen);
}

void textcolor(int colour) {
    con().screen.textcolor(colour);
}
void textbackground(int colour) {
    con().screen.textbackground(colour);
}
void gotoxy(int x, int y) {
    con().screen.gotoxy(x, y);
}
int wherex() {
    return con().screen.cursor_x();
}
int wherey() {
    return con().screen.cursor_y();
}
void cputs(const char* text) {
    con().screen.write(text);
}
void cputs(const std::string& text) {
    con().screen.write(text);
}
void putch(int ch) {
    con().screen.put(static_cast<uint8_t>(ch));
}
void clrscr() {
    con().screen.clrscr();
}

int cprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return n;
    }
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, again);
    va_end(again);
    con().screen.write(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    return n;
}

void delay(unsigned ms) {
    Console& c = con();
    const Clock::time_point called = term().now();
    present();
    // A suspension by job control since the last pause began breaks the
    // schedule as a key read does: the steps still to come are not hurried
    // to make up for the time suspended.
    const unsigned long continues = term().continues();
    const bool chained = c.last_deadline && continues == c.continues;
    const Clock::time_point deadline =
        (chained ? *c.last_deadline : called) + std::chrono::milliseconds(ms);
    c.continues = continues;
    term().sleep_until(deadline);
    c.last_deadline = deadline;
}

int getch() {
    Console& c = con();
    if (c.pending_scan >= 0) {
        int s = c.pending_scan;
        c.pending_scan = -1;
        return s;
    }
    PcKey k = next_key();
    if (k.ch == 0) {
        c.pending_scan = k.scan;
        return 0;
    }
    return k.ch;
}

int getche() {
    int ch = getch();
    if (ch != 0) putch(ch);
    return ch;
}

char* cgets(char* buf) {
    const int capacity = static_cast<unsigned char>(buf[0]);
    const int keep = capacity > 0 ? capacity - 1 : 0;
    int n = 0;
    for (;;) {
        PcKey k = next_key();
        if (k.ch == key::ENTER) break;
        const bool erase = k.ch == key::BACKSPACE || (k.ch == 0 && k.scan == scan::LEFT);
        if (erase) {
            if (n > 0) {
                --n;
                erase_back();
            }
            continue;
        }
        if (k.ch == 0 || is_control(k.ch)) continue;  // other extended and control keys
        if (n >= keep) continue;                      // refused: the box is full
        buf[2 + n++] = static_cast<char>(k.ch);
        putch(k.ch);
    }
    buf[1] = static_cast<char>(n);
    buf[2 + n] = '\0';
    return buf + 2;
}

char* gets(char* buf, std::size_t width) {
    std::size_t n = 0;
    for (;;) {
        PcKey k = next_key();
        if (k.ch == key::ENTER) break;
        if (k.ch == key::BACKSPACE) {
            if (n > 0) {
                --n;
                erase_back();
            }
            continue;
        }
        if (k.ch == 0 || is_control(k.ch)) continue;  // no line editing beyond Backspace
        if (n >= width) continue;                     // refused: the box is full
        buf[n++] = static_cast<char>(k.ch);
        putch(k.ch);
    }
    buf[n] = '\0';
    putch('\r');
    putch('\n');
    return buf;
}

}  // namespace console
