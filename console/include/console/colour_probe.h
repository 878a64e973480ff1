#pragma once
// What a terminal says about its colours when asked at start. Pure: query()
// is what to send, feed() takes whatever bytes came back (split anywhere,
// keys typed meanwhile mixed in) and picks out the answers:
//
// - XTGETTCAP (DCS + q name ST) for "RGB" and "Tc", the terminfo names of
//   direct colour, and for "colors", the palette's size;
// - DECRQSS (DCS $ q m ST) after a direct colour was set: a terminal that
//   keeps direct colours reads it back as 38:2, one that maps them to its
//   palette as 38:5 or not at all;
// - the terminal's answer to its device attributes (DA1), which the
//   terminal's ask() adds last and waits for, and which done() notes when
//   it is fed too.
//
// The bytes are read as the replies' recognisers frame them, from each ESC:
// 8-bit controls are not read, as the key decoder hands its replies on in
// the 7-bit form. The key decoder drops these answers as it drops any
// sequence it does not know, so none of them ever becomes a key.
#include <string>
#include <string_view>

#include "console/renderer.h"
#include "console/replies.h"

namespace console {

class ColourProbe {
  public:
    // The questions, in one write, DA1's request not among them. The direct
    // colour set for the read-back is reset at once.
    static std::string_view query();

    void feed(std::string_view bytes);

    // The DA1 answer has come: the terminal has said all it will.
    bool done() const { return done_; }
    // The terminal takes direct colour (RGB or Tc known, or the colour read
    // back as it was set).
    bool direct() const { return direct_; }
    // The palette's size the terminal gave, 0 when it gave none.
    int palette() const { return palette_; }

  private:
    void read_pending();
    void take(const reply::Reply& reply, std::size_t length);

    // From an ESC: the start of an answer, not yet complete.
    std::string pending_;
    bool done_ = false;
    bool direct_ = false;
    int palette_ = 0;
};

// How many colours to send. A forced choice stands; otherwise COLORTERM's
// "truecolor" or "24bit" means direct colour, then the terminal's answers
// (null when it was not asked), then the terminal database's palette for
// TERM (`term_palette`, 0 when unknown): 256 or more gives the 256-colour
// palette, anything else the 16 colours.
Colours choose_colours(Colours asked, const char* colorterm, int term_palette,
                       const ColourProbe* answers);

}  // namespace console
