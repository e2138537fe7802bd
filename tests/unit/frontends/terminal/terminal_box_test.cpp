// The message box drawn over the terminal's page: where the page is, with what the terminal
// offers.
#include <gtest/gtest.h>

#include <string>

#include "runtime/fonts/fonts.h"
#include "runtime/frontends/terminal/terminal_box.h"

namespace gh {
namespace {

page_picture blank_page() {
    page_picture p;
    p.width = 80;
    p.height = 25;
    p.cells.assign(80 * 25 * 2, 0);
    return p;
}

// "Error" over "text" with OK: 15 x 7 cells, in the middle of the page: column 33, row 10 of
// the page.
TEST(terminal_box, drawn_in_the_middle_of_the_page_where_the_page_is) {
    init_fonts_and_palettes();
    std::string out;
    terminal_writer top_left(colour_depth::sixteen);
    top_left.draw(blank_page(), out);
    const std::string at_top_left = box_picture("Error", "text", box_buttons::ok, top_left);
    EXPECT_EQ(at_top_left.rfind("\033[?25l\033[0;30;47m\033[10;33H", 0), 0u) << at_top_left;

    // Centred on 100 x 30, in a terminal without colours whose cursor cannot be hidden.
    terminal_offers vt100;
    vt100.cursor_visibility = false;
    terminal_writer centred(colour_depth::none, vt100);
    centred.set_terminal_size(100, 30);
    centred.draw(blank_page(), out);
    const std::string in_the_middle = box_picture("Error", "text", box_buttons::ok, centred);
    EXPECT_EQ(in_the_middle.rfind("\033[0;7m\033[12;43H", 0), 0u) << in_the_middle;
    EXPECT_EQ(in_the_middle.find("\033[?25"), std::string::npos);
}

} // namespace
} // namespace gh
