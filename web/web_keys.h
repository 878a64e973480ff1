#pragma once
// Browser key presses as PC key words. A key is named by its physical place
// (KeyboardEvent.code, "KeyA", "ArrowRight", "Numpad5"), as the PC keyboard
// sends a scan code for a place, whatever the layout prints on the key.
// Pure: no browser here, so that the table can be checked anywhere.
#include <cstdint>
#include <string_view>

#include "stroller2/pc/bios_keyboard.h"

namespace web {

// The key word the BIOS would put in the keyboard buffer for the key at
// `code`, or 0 for keys that put nothing there (the shift keys, the locks,
// keys the PC keyboard does not have).
uint16_t key_word_for(std::string_view code, const pc::ShiftState& state);

}  // namespace web
