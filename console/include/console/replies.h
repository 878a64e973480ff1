#pragma once
// What a terminal answers, recognised. Pure. Each recogniser looks at the
// bytes in hand from their start and says whether they begin with a reply
// of its kind (yes: `length` is how many bytes it takes and `reply` what it
// says), cannot begin with one (no), or may still when more bytes come (not
// yet). All of them take the same arguments, so a reader tries them in
// turn, as recognise() does; whole() asks whether some bytes are exactly one
// reply.
//
// A reply is read in its 7-bit form (ESC [, ESC P, ESC _, ended by ESC \)
// or in its 8-bit one (the single bytes 0x9B, 0x90 and 0x9F; a string
// begun so may end with 0x9C as well). The key decoder frames every reply
// in a byte stream, keys mixed in, and hands it on in the 7-bit form.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/keys.h"

namespace console::reply {

enum class Verdict { no, not_yet, yes };

// CSI ? class ; attribute ... c: the primary device attributes (DA1).
struct DeviceAttributes {
    // The numbers as sent, the terminal's class first; empty when one of
    // them is no number.
    std::vector<int> numbers;
    friend bool operator==(const DeviceAttributes&, const DeviceAttributes&) = default;
};

// DCS 1 + r name=value ; ... ST (XTGETTCAP), each name and value in hex;
// DCS 0 + r ... ST for names the terminal does not know.
struct Capabilities {
    struct Entry {
        std::string name;                  // decoded; empty when it was no hex
        std::optional<std::string> value;  // decoded likewise; none without '='
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    bool known = false;
    std::vector<Entry> entries;
    friend bool operator==(const Capabilities&, const Capabilities&) = default;
};

// DCS 1 $ r setting ST (DECRQSS): the setting asked for, as the terminal
// would set it; DCS 0 $ r ST when it cannot say.
struct StatusString {
    bool valid = false;
    std::string setting;
    friend bool operator==(const StatusString&, const StatusString&) = default;
};

// DCS > | name and version ST (XTVERSION).
struct Version {
    std::string text;
    friend bool operator==(const Version&, const Version&) = default;
};

// APC G keys ; message ST: kitty's graphics protocol answering a command.
struct KittyGraphics {
    std::vector<std::string> keys;  // "i=31" and the like, split at ','
    std::string message;            // "OK", or the error
    friend bool operator==(const KittyGraphics&, const KittyGraphics&) = default;
};

// CSI 6 ; height ; width t: one cell's size in pixels (XTWINOPS).
struct CellSize {
    int height = 0;
    int width = 0;
    friend bool operator==(const CellSize&, const CellSize&) = default;
};

// CSI ? item ; status ; value ... S (XTSMGRAPHICS); status 0 means no error.
struct Graphics {
    int item = 0;
    int status = 0;
    std::vector<int> values;
    friend bool operator==(const Graphics&, const Graphics&) = default;
};

// CSI ? flags u: the kitty keyboard protocol's flags in force.
struct KeyFlags {
    int flags = 0;
    friend bool operator==(const KeyFlags&, const KeyFlags&) = default;
};

// CSI < button ; x ; y M or m: xterm's SGR mouse report (modes 1006 and
// 1016). Every CSI < ... is one; its event is none when its numbers make no
// sense, and such a report is dropped.
struct SgrMouse {
    std::optional<MouseEvent> event;
    friend bool operator==(const SgrMouse&, const SgrMouse&) = default;
};

using Reply = std::variant<DeviceAttributes, Capabilities, StatusString, Version, KittyGraphics,
                           CellSize, Graphics, KeyFlags, SgrMouse>;

// The one signature of every recogniser. `length` and `reply` are set only
// on yes.
using Recogniser = Verdict (*)(std::string_view bytes, std::size_t& length, Reply& reply);

Verdict device_attributes(std::string_view bytes, std::size_t& length, Reply& reply);
Verdict capabilities(std::string_view bytes, std::size_t& length, Reply& reply);
Verdict status_string(std::string_view bytes, std::size_t& length, Reply& reply);
Verdict version(std::string_view bytes, std::size_t& length, Reply& reply);
Verdict kitty_graphics(std::string_view bytes, std::size_t& length, Reply& reply);
Verdict cell_size(std::string_view bytes, std::size_t& length, Reply& reply);
Verdict graphics(std::string_view bytes, std::size_t& length, Reply& reply);
Verdict key_flags(std::string_view bytes, std::size_t& length, Reply& reply);
Verdict sgr_mouse(std::string_view bytes, std::size_t& length, Reply& reply);

// Every recogniser above in turn: yes from the one that says so; else not
// yet when any says not yet; else no.
Verdict recognise(std::string_view bytes, std::size_t& length, Reply& reply);

// What `bytes` say when they are one whole reply that `recogniser` knows,
// nothing before or after it; none otherwise.
std::optional<Reply> whole(std::string_view bytes, Recogniser recogniser = recognise);

// The fields of a reply's text between any of `separators`: "1;;2" has
// three, the middle one empty.
std::vector<std::string_view> fields(std::string_view text, std::string_view separators);

}  // namespace console::reply
