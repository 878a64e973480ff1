#pragma once
// Mode 0x13 drawn inside a terminal: where the picture lands in the
// terminal's pixels (or, for Unicode symbols, its half cells), which part of
// it changed since the terminal last showed it (picture_layout.h), and the
// bytes that show it in kitty's graphics protocol (kitty_picture.h), in sixel
// (sixel_picture.h), or in half blocks (half_block_picture.h: in true colour,
// or in the 256-colour palette's or the 16 colours' nearest to the
// picture's). Pure: the terminal host sends the bytes and keeps what was
// shown.
#include "stroller2/pc/term/half_block_picture.h"
#include "stroller2/pc/term/kitty_picture.h"
#include "stroller2/pc/term/picture_bytes.h"
#include "stroller2/pc/term/picture_layout.h"
#include "stroller2/pc/term/sixel_picture.h"
