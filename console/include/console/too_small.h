#pragma once
// What a terminal smaller than the screen shows instead of it: one message,
// broken into lines at word ends for a terminal of that width.
#include <string>
#include <string_view>

namespace console {

// The bytes that clear a cols x rows terminal and say that `program` (or,
// unnamed, the program) needs an 80x25 one.
std::string too_small_message(std::string_view program, int cols, int rows);
// The same note for another need: "<program> needs <need>; this one is
// <have>.", e.g. a picture's need of "a terminal of 320x240 pixels".
std::string too_small_message(std::string_view program, std::string_view need,
                              std::string_view have, int cols);

}  // namespace console
