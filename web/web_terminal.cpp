#include "web_terminal.h"

#include <chrono>
#include <cstdint>
#include <string>

#include "page_calls.h"

namespace web {

namespace {

// Truecolor: the VGA's own RGB values, whatever theme the page has.
constexpr console::Style PAGE_STYLE{.colours = console::Colours::truecolor, .cp437 = false};

}  // namespace

WebTerminal::WebTerminal() : renderer_(PAGE_STYLE) {}

void WebTerminal::present(const console::Screen& screen) {
    const std::string bytes = renderer_.render(screen);
    if (!bytes.empty())
        page_terminal_write(reinterpret_cast<const uint8_t*>(bytes.data()),
                            static_cast<int>(bytes.size()));
}

bool WebTerminal::take_input() {
    uint8_t buf[256];
    bool any = false;
    for (int n; (n = page_take_input(buf, sizeof buf)) > 0;) {
        decoder_.feed(
            std::string_view(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n)));
        any = true;
    }
    return any;
}

console::PcKey WebTerminal::read_key() {
    for (;;) {
        take_input();
        if (decoder_.has_key()) return decoder_.pop();
        if (decoder_.pending()) {
            // A lone Esc, or the start of a sequence whose rest is on its way.
            const auto wait = std::chrono::milliseconds(console::KeyDecoder::ESC_WAIT).count();
            if (!page_wait_input(static_cast<int>(wait))) decoder_.timeout();
            continue;
        }
        page_wait_input(-1);
    }
}

console::Clock::time_point WebTerminal::now() {
    return console::Clock::now();
}

void WebTerminal::sleep_until(console::Clock::time_point deadline) {
    // Typed keys wait in the page meanwhile; timers may wake a little early.
    for (;;) {
        const auto left = deadline - console::Clock::now();
        if (left <= console::Clock::duration::zero()) return;
        page_sleep(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }
}

void WebTerminal::write_after_end(std::string_view text) {
    std::string bytes;
    for (const char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    if (!bytes.empty())
        page_terminal_write(reinterpret_cast<const uint8_t*>(bytes.data()),
                            static_cast<int>(bytes.size()));
}

void program_ended(int status) {
    page_program_ended(status);
}

}  // namespace web
