#pragma once
// A picture protocol by the name --graphics gives it, for the tests' names,
// messages and printed parameters.
#include <ostream>
#include <string>

#include "stroller2/pc/term/terminal_pictures.h"

namespace pc::term {

inline std::string name_of(Protocol p) {
    switch (p) {
        case Protocol::kitty:
            return "kitty";
        case Protocol::sixel:
            return "sixel";
        case Protocol::symbols:
            return "symbols";
    }
    return "?";
}

inline void PrintTo(Protocol p, std::ostream* os) {
    *os << name_of(p);
}

}  // namespace pc::term
