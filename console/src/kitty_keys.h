#pragma once
// The kitty keyboard protocol's key reports (CSI u), as a terminal sends
// them once the flags of every_key_escaped are pushed: each key as
// ESC [ code[:shifted[:base]] [; modifiers[:event] [; text]] u, the keypad's
// keys with codes of their own, the lock keys among the modifiers. Pure.
#include <optional>
#include <string>
#include <string_view>

#include "console/keys.h"

namespace console::kitty {

// What a whole sequence (what followed ESC, its final byte included) is.
struct Report {
    bool is_report = false;    // the sequence is a key report
    std::optional<PcKey> key;  // the PC key it gives; nothing for a release,
                               // a modifier alone or a key the PC lacks
    bool alt = false;          // a character typed with Alt
};
Report key_report(std::string_view seq);

// The modifier bits, as xterm counts them and the protocol after it: the
// modifier number is 1 plus their sum. The protocol reports CAPS LOCK and
// NUM LOCK among them in the modifier number of any key, the legacy forms
// (ESC [ 1 ; 129 A) too.
namespace mod {
inline constexpr unsigned SHIFT = 1;
inline constexpr unsigned ALT = 2;
inline constexpr unsigned CTRL = 4;
inline constexpr unsigned META = 8;
}  // namespace mod
inline constexpr unsigned CAPS_LOCK = 64;
inline constexpr unsigned NUM_LOCK = 128;

// A legacy sequence (what followed ESC) with the lock keys taken out of its
// modifier number: ESC [ 1 ; 129 A is ESC [ A, ESC [ 15 ; 129 ~ is
// ESC [ 15 ~, ESC [ 1 ; 133 A is ESC [ 1 ; 5 A. Any other sequence is itself.
std::string without_locks(std::string_view seq);

}  // namespace console::kitty
