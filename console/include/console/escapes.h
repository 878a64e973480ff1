#pragma once
// The control sequences the console sends, each written once here and named
// after its terminfo capability (ECMA-48's or DEC's name where terminfo has
// none). Every one of them is understood alike by xterm, VTE, the Linux
// console, rxvt, screen, tmux and the ANSI.SYS-style BBS terminals, except
// BSU/ESU and the pictures' sequences at the end, which a terminal that
// lacks them ignores.
#include <algorithm>
#include <cstddef>
#include <string_view>

namespace console::esc {

// Control Sequence Introducer, ESC [: starts every sequence below.
inline constexpr char CSI[] = "\x1b[";

// Final bytes of the sequences sent with a count or a position between CSI
// and them; a count left out means 1.
inline constexpr char CUU = 'A';  // cursor up n rows (cuu)
inline constexpr char CUD = 'B';  // cursor down n rows (cud)
inline constexpr char CUF = 'C';  // cursor forward n columns (cuf)
inline constexpr char CUB = 'D';  // cursor back n columns (cub)
inline constexpr char CUP = 'H';  // cursor to row;column, counted from 1 (cup)
inline constexpr char SGR = 'm';  // colours and bold, parameters split by ';' (sgr)

inline constexpr char HOME[] = "\x1b[H";  // cursor to the top-left cell (home)
inline constexpr char ED[] = "\x1b[2J";   // erase the whole display in the current colours (ED 2)
inline constexpr char EL[] = "\x1b[K";  // erase to the end of the line in the current colours (el)
inline constexpr char SGR0[] = "\x1b[0m";  // every attribute off: default colours, no bold (sgr0)
inline constexpr char CUB1[] = "\x1b[D";   // cursor one column left (cub1 as CSI D)
inline constexpr char CIVIS[] = "\x1b[?25l";  // cursor invisible (civis)
inline constexpr char CNORM[] = "\x1b[?25h";  // cursor visible again (cnorm)
// Synchronized output (private mode 2026): the terminal shows nothing of
// what comes between BSU and ESU until ESU, so a frame never shows half drawn.
inline constexpr char BSU[] = "\x1b[?2026h";  // begin synchronized update
inline constexpr char ESU[] = "\x1b[?2026l";  // end synchronized update
// String terminator: ends a DCS, APC or OSC string (a picture's sixel or
// kitty data among them); outside a string it does nothing.
inline constexpr char ST[] = "\x1b\\";
// Mouse reports: presses, releases and motion with a button held (1002) or
// every motion (1003), in the SGR form by cell (1006) or by pixel (1016); and
// all of it off again.
inline constexpr char MOUSE_BUTTONS_ON[] = "\x1b[?1002h";
inline constexpr char MOUSE_ANY_MOTION_ON[] = "\x1b[?1003h";
inline constexpr char MOUSE_SGR_CELLS[] = "\x1b[?1006h";
inline constexpr char MOUSE_SGR_PIXELS[] = "\x1b[?1016h";
inline constexpr char MOUSE_OFF[] = "\x1b[?1003l\x1b[?1002l\x1b[?1006l\x1b[?1016l";

// The kitty keyboard protocol: its flags asked for (answered CSI ? flags u),
// flags 1, 4 and 8 pushed onto the terminal's stack (every key escaped, the
// shifted character with it), and popped again.
inline constexpr char KITTY_KEYS_QUERY[] = "\x1b[?u";
inline constexpr char KITTY_KEYS_PUSH[] = "\x1b[>13u";
inline constexpr char KITTY_KEYS_POP[] = "\x1b[<u";
// xterm's window operations: CSI 8 ; rows ; columns t sizes the text area.
inline constexpr char XTWINOPS = 't';
inline constexpr char RESIZE_TEXT_AREA[] = "8";

// What the picture host asks, each answered as the replies' recognisers
// read it: the terminal's name and version, one cell's size in pixels, the
// sixel geometry as it stands, and kitty's graphics query (image 31, one
// pixel of RGB, asked and never kept or shown).
inline constexpr char XTVERSION[] = "\x1b[>0q";                        // DCS > | name ST
inline constexpr char XTWINOPS_CELL_SIZE[] = "\x1b[16t";               // CSI 6 ; height ; width t
inline constexpr char XTSMGRAPHICS_SIXEL_GEOMETRY[] = "\x1b[?2;1;0S";  // CSI ? 2 ; 0 ; w ; h S
inline constexpr char KITTY_GRAPHICS_QUERY[] =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";  // APC G i=31;OK ST

// The start-up questions about colour, which a terminal that does not know
// them ignores. The answers come in the order asked, DA1's last.
inline constexpr char DA1[] = "\x1b[c";  // primary device attributes: CSI ? ... c
// The direct foreground colour 1, 2, 3 (a value no program sets by chance),
// set for DECRQSS to read back: a terminal that keeps direct colours gives it
// back as 38:2, one that maps them to its palette as 38:5 or not at all.
inline constexpr char SGR_DIRECT_PROBE[] = "\x1b[38;2;1;2;3m";
// Request status string (DECRQSS) of SGR: DCS 1 $ r <parameters> m ST.
inline constexpr char DECRQSS_SGR[] = "\x1bP$qm\x1b\\";
// XTGETTCAP of terminfo names in hex: DCS 1 + r <name>=<value> ST.
inline constexpr char XTGETTCAP_RGB[] = "\x1bP+q524742\x1b\\";           // RGB
inline constexpr char XTGETTCAP_TC[] = "\x1bP+q5463\x1b\\";              // Tc
inline constexpr char XTGETTCAP_COLORS[] = "\x1bP+q636f6c6f7273\x1b\\";  // colors

// Sequences (or any string literals) joined at compile time, for strings that
// must exist before anything runs, such as the reset a signal handler writes.
template <std::size_t N>
struct Joined {
    char text[N + 1]{};
    constexpr const char* data() const { return text; }
    constexpr std::size_t size() const { return N; }
    constexpr operator std::string_view() const { return {text, N}; }
};

template <std::size_t... N>
constexpr Joined<((N - 1) + ...)> join(const char (&... parts)[N]) {
    Joined<((N - 1) + ...)> out;
    std::size_t at = 0;
    ((std::copy_n(parts, N - 1, out.text + at), at += N - 1), ...);
    return out;
}

// What a frame cut short may have left open, closed: a string, which would
// swallow everything after it, and a synchronized update, which would hold
// it back.
inline constexpr auto CUT_FRAME_END = join(ST, ESU);

// The pictures the terminal host draws. A sixel image: DCS 0 ; 1 ; 0 q, its
// pixels left unset keeping what the cells showed (P2 = 1), ended by ST.
inline constexpr char SIXEL_START[] = "\x1bP0;1;0q";
// Colour registers shared by every sixel image (xterm's private mode 1070
// reset), so that a palette set once holds for the later ones; and each
// image's own registers again.
inline constexpr char SIXEL_SHARED_REGISTERS[] = "\x1b[?1070l";
inline constexpr char SIXEL_OWN_REGISTERS[] = "\x1b[?1070h";
// Sixel scrolling on (DECSDM reset): an image goes at the cursor.
inline constexpr char SIXEL_SCROLLING[] = "\x1b[?80l";
// Kitty's graphics protocol: APC G, its keys, ';', the data, then ST.
inline constexpr char KITTY_GRAPHICS[] = "\x1b_G";
inline constexpr char SGR_BLACK_BACKGROUND[] = "\x1b[48;2;0;0;0m";  // background 0,0,0 (sgr 48;2)

}  // namespace console::esc
