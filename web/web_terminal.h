#pragma once
// The console's terminal in a web page: an xterm.js terminal that the page
// keeps. What it draws comes from the console's Renderer (the VGA's own RGB
// colours, UTF-8), what it is typed goes through the console's KeyDecoder,
// so the page shows exactly the bytes a real terminal would get and sends
// exactly the bytes a real terminal would send.
//
// Waiting for a key or sleeping hands control back to the browser (the
// program's stack is put aside by Asyncify): a program that waits costs no
// CPU. Keys typed meanwhile wait in the page, in order.
#include <string_view>

#include "console/key_decoder.h"
#include "console/renderer.h"
#include "console/terminal.h"

namespace web {

class WebTerminal : public console::Terminal {
  public:
    WebTerminal();

    void present(const console::Screen& screen) override;
    console::PcKey read_key() override;
    console::Clock::time_point now() override;
    void sleep_until(console::Clock::time_point deadline) override;

    // Text written below the program's last screen once it has ended, as a
    // shell shows what a program left on standard error: "\n" starts a new
    // line at the left edge.
    void write_after_end(std::string_view text);

  private:
    // Feeds the decoder what the page holds; true when there was something.
    bool take_input();

    console::Renderer renderer_;
    console::KeyDecoder decoder_;
};

// Tells the page that the program has ended with this status.
void program_ended(int status);

}  // namespace web
