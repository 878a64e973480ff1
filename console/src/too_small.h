#pragma once
// What a terminal smaller than the screen shows instead of it: one message,
// broken into lines at word ends for a terminal of that width.
#include <string>
#include <string_view>

namespace console {

// The bytes that clear a cols x rows terminal and say that `program` (or,
// unnamed, the program) needs an 80x25 one.
std::string too_small_message(std::string_view program, int cols, int rows);

}  // namespace console
