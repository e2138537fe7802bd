// Where the player's typing goes on the display page while a prompt takes typing, for the
// front-ends that show the terminal's own cursor there (a terminal, which screen readers
// follow). The page's cursor is elsewhere by then: the prompt writes its countdown last.
#pragma once
#include <cstdint>

namespace gh {

struct typing_point {
    int32_t row = 0; // 1-based; 0 when nothing takes typing
    int32_t column = 0;
};

// The prompt, after each echo: typing goes on at this cell (a column past the row's end goes
// on at the start of the next row).
void set_typing_point(int32_t row, int32_t column);
// The prompt is over: nothing takes typing.
void clear_typing_point();
// Any thread.
typing_point current_typing_point();

} // namespace gh
