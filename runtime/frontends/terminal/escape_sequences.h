// The control sequences the terminal front-end writes, named after the ECMA-48 / DEC functions
// they are. Every terminal the game plays in knows these; what differs between terminals comes
// from terminfo (terminal_ncurses.cpp).
#pragma once
#include <string_view>

namespace gh::sequences {

inline constexpr std::string_view csi = "\033[";                // control sequence introducer
inline constexpr std::string_view sgr_reset = "\033[0m";        // SGR 0: default colours
inline constexpr std::string_view ed_whole_screen = "\033[2J";  // ED 2: erase the screen
inline constexpr std::string_view cup_home = "\033[H";          // CUP: to the top left
inline constexpr std::string_view el_to_end = "\033[K";         // EL 0: erase to the row's end
inline constexpr std::string_view cup_last_row = "\033[999;1H"; // CUP past the end: last row
inline constexpr std::string_view dectcem_hide = "\033[?25l";   // DECTCEM reset: hide the cursor
inline constexpr std::string_view dectcem_show = "\033[?25h";   // DECTCEM set: show the cursor
// DEC private modes reset: mouse reporting of every kind (X10, normal, button and any motion)
// and its SGR and urxvt report forms.
inline constexpr std::string_view mouse_off =
    "\033[?9l\033[?1000l\033[?1002l\033[?1003l\033[?1006l\033[?1015l";
inline constexpr std::string_view sgr_box = "\033[0;30;47m"; // SGR black on light grey
inline constexpr std::string_view sgr_reverse = "\033[0;7m"; // SGR reverse video alone

} // namespace gh::sequences
