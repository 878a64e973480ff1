#pragma once
// Keys from a terminal as the BIOS keyboard service gives them. A terminal
// sends characters, not key places: each character is given the scan code
// of the key that types it on the PC's keyboard (with Shift or Ctrl as it
// needs), from the one rule of bios_keyboard.h; the keys the console's
// decoder knows by scan code (arrows, the keypad's centre, function keys,
// Alt combinations) keep theirs, without a character.
#include <cstdint>

#include "console/keys.h"

namespace pc::term {

// The key word for the key; 0 for one that puts nothing in the buffer.
uint16_t key_word_for(console::PcKey key);

// A terminal that reports keys the old way sends the same digit for the
// keypad's 8 with NUM LOCK on as for the main row's. The walk reads the
// keypad's arrows and centre key and no digit at all, so there the digits
// 8, 4, 6, 2 and 5 are taken as the keypad's, as a PC with NUM LOCK on
// gives them: the keypad's scan code with the digit. Any other key is
// itself.
console::PcKey as_keypad(console::PcKey key);

}  // namespace pc::term
