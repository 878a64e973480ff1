// Plays a program that asks its terminal questions, for the harness's own
// test: writes its first argument to the terminal, each further one after a
// "-" typed, and shows every byte typed on the first row (ESC as ^[) until
// a "q". What is typed while the next argument is still to come is shown
// only once it has been written, so that no byte shown falls inside a
// sequence split between two arguments.
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace {

void put(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
    ::termios raw = saved;
    ::cfmakeraw(&raw);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    int next = 1;
    if (next < argc) put(argv[next++]);
    std::string held;
    char c = 0;
    while (c != 'q' && ::read(STDIN_FILENO, &c, 1) == 1) {
        held += c == '\x1b' ? std::string("^[") : std::string(1, c);
        if (c == '-' && next < argc) put(argv[next++]);
        if (c == '-' || next >= argc) {
            put(held);
            held.clear();
        }
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return c == 'q' ? 0 : 1;
}
