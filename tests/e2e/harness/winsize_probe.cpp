// Prints the size of the terminal on standard input as the kernel holds it:
// "columns rows width height", the last two in pixels (0 when the terminal
// does not say). The tests in real terminals read the area a program there
// sees.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

int main() {
    struct winsize w {};
    if (::ioctl(STDIN_FILENO, TIOCGWINSZ, &w) != 0) {
        std::perror("winsize_probe: TIOCGWINSZ");
        return 1;
    }
    std::printf("%d %d %d %d\n", w.ws_col, w.ws_row, w.ws_xpixel, w.ws_ypixel);
    return 0;
}
