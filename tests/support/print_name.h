#pragma once
// A test parameter with a name prints as its name, so that gtest's line for a
// failing case reads as the row of its table and not as the bytes of the
// struct. Bring it in with `using support::PrintTo;` in the namespace of the
// parameter's type, where gtest finds it by argument-dependent lookup.
#include <ostream>

namespace support {

template <class T>
requires requires(const T& t, std::ostream& os) {
    os << t.name;
}
void PrintTo(const T& t, std::ostream* os) {
    *os << t.name;
}

}  // namespace support
