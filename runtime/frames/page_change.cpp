/*
 * Sorts the step from one page picture to the next: a change confined to countdown rows is
 * countdown_only, so only a countdown tick can be paced, and any other change is more.
 */
#include "runtime/frames/page_change.h"

#include <algorithm>

#include "runtime/frames/page_text.h"

namespace gh {

page_change change_between(const page_picture& before, const page_picture& now) {
    // A cursor move counts only while the cursor is visible; a hidden cursor may move without a
    // change.
    if (before.width != now.width || before.height != now.height ||
        before.cells.size() != now.cells.size() ||
        now.cells.size() != static_cast<std::size_t>(now.width) * now.height * 2 ||
        !std::equal(before.palette, before.palette + 16, now.palette) ||
        before.cursor_visible != now.cursor_visible ||
        (now.cursor_visible &&
         (before.cursor_x != now.cursor_x || before.cursor_y != now.cursor_y)))
        return page_change::more;
    const std::size_t row_bytes = static_cast<std::size_t>(now.width) * 2;
    page_change change = page_change::none;
    for (int32_t y = 0; y < now.height; ++y) {
        const auto at = before.cells.begin() + static_cast<std::ptrdiff_t>(y * row_bytes);
        const auto there = now.cells.begin() + static_cast<std::ptrdiff_t>(y * row_bytes);
        if (std::equal(at, at + static_cast<std::ptrdiff_t>(row_bytes), there)) continue;
        // A differing row must read as a countdown in both pictures; one that does not ends the
        // scan as more at once.
        if (!countdown_in_words(page_row(before, y)) || !countdown_in_words(page_row(now, y)))
            return page_change::more;
        change = page_change::countdown_only;
    }
    return change;
}

} // namespace gh
