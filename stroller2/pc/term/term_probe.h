#pragma once
// What a terminal says of its pictures when asked: whether it speaks kitty's
// graphics protocol (it answers the query for a one-pixel image), sixel (its
// primary device attributes include 4) and the size of one cell in pixels
// (its answer to CSI 16 t). Pure: the host sends the questions, waits a
// short while and feeds the replies in.
#include <optional>
#include <string>
#include <string_view>

#include "stroller2/pc/term/terminal_pictures.h"

namespace pc::term {

// The questions in one write, the device attributes last: a terminal
// answers in the order asked, so their answer ends the wait. Without
// `ask_kitty` only the cell size and the attributes are asked.
std::string probe_query(bool ask_kitty);

struct ProbeAnswers {
    bool kitty = false;
    bool sixel = false;
    // The device attributes have come: nothing else will.
    bool finished = false;
    std::optional<int> cell_w;
    std::optional<int> cell_h;

    // One reply as the terminal sent it, whole from its ESC; replies to
    // anything else are left alone.
    void feed(std::string_view reply);
    // Kitty's graphics when it answered, else sixel, else half blocks.
    Protocol protocol() const;
};

}  // namespace pc::term
