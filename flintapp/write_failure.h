#pragma once
// The one wording of a write that failed, for the caller's screen and the
// sysop's log alike: "cannot write NAME: REASON".
#include <string>
#include <string_view>

namespace flintapp {

std::string cannot_write(std::string_view name, std::string_view reason);
// The reason as the C library words the errno `error`.
std::string cannot_write(std::string_view name, int error);

}  // namespace flintapp
