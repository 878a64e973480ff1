#pragma once
// A checker for what a BBS terminal is sent: the stream must keep to the
// subset that ANSI.SYS, SyncTERM-style clients and ansilove all draw alike,
// and draw the same on a terminal that wraps as soon as column 80 is written
// (ANSI.SYS) as on one that holds the wrap back (VT100 and its heirs).
//
// Allowed, and nothing else:
//   printable bytes 0x20-0x7E and 0x80-0xFF, CR, LF
//   ESC [ row ; col H          cursor position
//   ESC [ n A / B / C / D      relative moves
//   ESC [ 2 J                  erase in display
//   ESC [ K  (or ESC [ 0 K)    erase in line
//   ESC [ p ; ... m            SGR with 0, 1, 5, 30-37, 40-47
//   ESC [ ? 25 h / l           show and hide the cursor
//
// The checker follows the cursor. It starts unknown (the caller's terminal
// may be anywhere), is known again after an absolute move, and becomes
// unknown after a character in column 80 (the two kinds of terminal put the
// cursor in different places there) and after ESC [ 2 J (ANSI.SYS homes the
// cursor, a VT100 leaves it). While it is unknown only an absolute move, an
// SGR, a cursor show or hide or another erase in display may follow. A
// character printed in the bottom-right cell (which scrolls a terminal that
// wraps at once), a line feed on the last row and a move off the screen are
// faults too.
#include <string>
#include <string_view>

namespace e2e {

// Empty when the stream keeps to the rules; otherwise what broke them
// first, with the byte offset.
std::string bbs_stream_fault(std::string_view bytes);

}  // namespace e2e
