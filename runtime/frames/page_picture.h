// The display page as the front-ends that show its cells rather than pixels read it (the
// terminal, the plain lines, the browser's text copy): a copy taken without a lock, beside the
// frame builder, the way the builder reads the page.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace gh {

// A text page's cells and colours, and its cursor.
struct page_picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> cells; // character, attribute; row by row
    uint32_t palette[16] = {};  // 0xAARRGGBB; attributes index only these
    int32_t cursor_x = 0;       // 0-based cell
    int32_t cursor_y = 0;
    bool cursor_visible = false;
};

// The display page now, any thread; none when there is no text page to show (or the page
// structures are being replaced). While a prompt takes typing, the cursor is where the typing
// goes on (a terminal shows its own cursor there, which screen readers follow).
std::optional<page_picture> snapshot_display_page();

} // namespace gh
