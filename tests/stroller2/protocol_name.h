#pragma once
// A picture protocol by the name --graphics gives it, for the tests' names
// and messages.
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

}  // namespace pc::term
