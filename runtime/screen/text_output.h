// Text output into the destination image: wrapping, scrolling, control characters, clearing,
// colours and cursor placement. Program thread only.
#pragma once
#include <cstdint>

#include "runtime/strings/text_string.h"

namespace gh {

void print_text(text_string* text, bool end_of_line);
void ensure_fits(text_string* text);
void print_string(text_string* text); // ensure_fits, then print_text without end of line
void print_newline();                 // print_text of the empty string with end of line
void print_to_next_zone();
void new_line();
// flags: bit 0 kind given, bit 1 fill given.
void clear_screen(int32_t kind, uint32_t fill, int32_t flags);
inline void clear_screen() {
    clear_screen(0, 0, 0);
}
// flags: bit 0 foreground, bit 1 background, bit 2 border given.
void set_colors(int32_t foreground, int32_t background, int32_t border, int32_t flags);
// flags: bits 0-4 row, column, visibility, start, stop given.
void locate_cursor(int32_t row, int32_t column, int32_t visible, int32_t start, int32_t stop,
                   int32_t flags);
int32_t cursor_row();
int32_t cursor_column();

} // namespace gh
