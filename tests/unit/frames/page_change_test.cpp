// What tells two pictures of the page apart: the countdown alone, or more.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/frames/page_change.h"

namespace gh {
namespace {

// A page of rows of text in the game's colours, the cursor at the prompt.
page_picture page(const std::vector<std::string>& rows, int32_t width = 20) {
    page_picture p;
    p.width = width;
    p.height = static_cast<int32_t>(rows.size());
    // The row is taken by value so that resize can pad it with spaces to the page width, or cut a
    // longer one, without touching the caller's strings.
    for (std::string row : rows) {
        row.resize(static_cast<std::size_t>(width), ' ');
        for (const char c : row) {
            p.cells.push_back(static_cast<uint8_t>(c));
            // Each character is followed by attribute byte 0x02, so the attribute of row r, column
            // c sits at index 2 * (r * width + c) + 1.
            p.cells.push_back(0x02);
        }
    }
    // Every picture shares this visible cursor at column 2, row 3, so only the cases that edit the
    // cursor differ there.
    p.cursor_x = 2;
    p.cursor_y = 3;
    p.cursor_visible = true;
    return p;
}

// The picture arrives as a copy, so prompt itself stays unchanged for the comparisons below.
page_picture with(page_picture p, const std::function<void(page_picture&)>& change) {
    change(p);
    return p;
}

// At width 20, index 2 * 20 + 13 is the attribute byte of row 1, column 6, the countdown's first
// digit. Recolouring it still counts as countdown_only, while a palette entry, the cursor or a
// width of 21 count as more. A shorter countdown such as 9:41.3 is still countdown_only.
TEST(change_between, tells_the_countdown_alone_from_any_other_change) {
    const page_picture prompt = page({"", "      9:41.367", "A room.", ">"});
    const struct {
        const char* name;
        page_picture now;
        page_change change;
    } cases[] = {
        {"the same picture", prompt, page_change::none},
        {"the countdown's digits", page({"", "      9:41.3", "A room.", ">"}),
         page_change::countdown_only},
        {"the countdown passing a minute", page({"", "      8:59.967", "A room.", ">"}),
         page_change::countdown_only},
        {"the countdown and an echo", page({"", "      9:41.3", "A room.", "> L"}),
         page_change::more},
        {"an echo alone", page({"", "      9:41.367", "A room.", "> L"}), page_change::more},
        {"the countdown row becomes text", page({"", "Time is up.", "A room.", ">"}),
         page_change::more},
        {"the cursor moves", with(prompt, [](page_picture& p) { p.cursor_x = 3; }),
         page_change::more},
        {"the cursor hides", with(prompt, [](page_picture& p) { p.cursor_visible = false; }),
         page_change::more},
        {"the countdown's colour",
         with(prompt, [](page_picture& p) { p.cells[2 * 20 + 13] = 0x04; }),
         page_change::countdown_only},
        {"the palette", with(prompt, [](page_picture& p) { p.palette[2] = 0xFF00FF00; }),
         page_change::more},
        {"another size", page({"", "      9:41.3", "A room.", ">"}, 21), page_change::more},
    };
    // Every case is compared against prompt as the earlier picture, and its name is printed on
    // failure.
    for (const auto& c : cases)
        EXPECT_EQ(change_between(prompt, c.now), c.change) << c.name;
}

} // namespace
} // namespace gh
