#pragma once
// Code page 437, the character set of the PC's text screen.
#include <cstdint>
#include <optional>
#include <string>

namespace console {

// The Unicode character a CP437 byte shows on screen (0x00 shows as a blank).
char32_t cp437_to_unicode(uint8_t byte);

// The CP437 byte that shows this Unicode character, if there is one.
std::optional<uint8_t> unicode_to_cp437(char32_t c);

// Appends the UTF-8 form of c.
void append_utf8(std::string& out, char32_t c);

// The UTF-8 form of a CP437 byte.
std::string cp437_to_utf8(uint8_t byte);

}  // namespace console
