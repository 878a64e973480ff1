#pragma once
// The conio-style console operations: free functions over one process-wide
// console bound to a Terminal. The current colours and the cursor are global
// state, as on the PC's text screen.
#include <cstddef>
#include <string>

#include "console/screen.h"
#include "console/terminal.h"

namespace console {

// The process-wide console bound to a terminal for as long as this object
// lives. Binding starts the console afresh: blank screen, light grey on
// black, cursor at (1, 1), no pending key. At the end the screen is shown
// one last time (the last drawing, a farewell screen, needs no blocking call
// to be seen) and the console goes back to the terminal it had before, so
// no pointer outlives the terminal it points at.
class [[nodiscard]] Binding {
  public:
    explicit Binding(Terminal& terminal);
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

  private:
    Terminal* previous_;
};
[[nodiscard]] inline Binding bind(Terminal& terminal) {
    return Binding(terminal);
}
// The bound terminal and the screen model.
Terminal& terminal();
Screen& screen();
// Shows the screen now (every blocking call does this itself).
void present();

void textcolor(int colour);
void textbackground(int colour);
void gotoxy(int x, int y);
int wherex();
int wherey();
void cputs(const char* text);
void cputs(const std::string& text);
void putch(int ch);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void clrscr();

// Pauses for ms milliseconds: the screen is presented first and presenting
// counts as part of the pause. The first pause after a key read (or at
// start) is measured from its call; each later one from the previous one's
// deadline, so a run of pauses with only drawing between them keeps one
// schedule however late a wake-up came.
void delay(unsigned ms);

// Waits for one key without echo. An extended key yields 0, then its scan
// code on the next call.
int getch();
// As getch, echoing the character at the cursor.
int getche();

// buf[0] holds the capacity; keeps at most buf[0] - 1 characters, echoing
// them; Backspace and Left arrow erase the last one; other extended keys and
// keys beyond the capacity are ignored. Stores the count in buf[1] and the
// text from buf[2] with a terminating NUL; returns buf + 2.
char* cgets(char* buf);

// Reads one line, echoing in the current attribute with Backspace editing,
// keeping at most `width` characters (further keys are refused and not
// echoed). Enter ends the line and leaves the cursor at the start of the next
// row; the line break is not stored. buf must hold width + 1 bytes.
char* gets(char* buf, std::size_t width);

}  // namespace console
