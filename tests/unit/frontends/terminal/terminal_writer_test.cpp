// The cell-to-escape-sequence writer: what bytes turn one picture into the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runtime/fonts/fonts.h"
#include "runtime/frontends/terminal/terminal_writer.h"

namespace gh {
namespace {

// The attributes follow what the comments here bear out: the low four bits are the foreground, the
// next three are the background, and the top bit is blink. So 0x1E is foreground 0xE on background
// 1.
constexpr uint8_t green = 0x02; // green on black, the game's colours
constexpr uint8_t yellow_on_blue = 0x1E;
constexpr uint8_t blinking = 0x82; // blinking green on black

// A small page (the writer takes any size) of one attribute, with the default palette.
page_picture page(int32_t width, int32_t height, std::string text, uint8_t attribute = green) {
    // A page holds cells as (character, attribute) byte pairs, row by row.
    page_picture p;
    p.width = width;
    p.height = height;
    // The text is padded with blanks to width times height cells. For example, "ab" on 3 x 2
    // becomes "ab" followed by four blanks.
    text.resize(static_cast<std::size_t>(width * height), ' ');
    for (char c : text) {
        p.cells.push_back(static_cast<uint8_t>(c));
        p.cells.push_back(attribute);
    }
    // Only the first 16 palette entries are filled, with the default colours.
    for (int i = 0; i < 16; ++i)
        p.palette[i] = default_palette_256[i];
    return p;
}

// p is taken by value, so the page passed in stays as it was and can serve as the "before" picture
// of a case.
page_picture with(page_picture p, const std::function<void(page_picture&)>& change) {
    change(p);
    return p;
}

void set_cell(page_picture& p, int32_t x, int32_t y, uint8_t character, uint8_t attribute) {
    // Two bytes per cell. For example, x 1, y 1 on a width of 3 is at (1 * 3 + 1) * 2 = 8.
    const std::size_t at = (static_cast<std::size_t>(y) * p.width + x) * 2;
    p.cells[at] = character;
    p.cells[at + 1] = attribute;
}

// Reset the rendition (SGR 0), erase the display, then hide the cursor.
const std::string start = "\033[0m\033[2J\033[?25l"; // a whole draw with the cursor hidden
// A 24-bit SGR that resets first, then sets the foreground to RGB 0,170,0 and the background to
// 0,0,0.
const std::string green_24 = "\033[0;38;2;0;170;0;48;2;0;0;0m";

struct writer_case {
    const char* name;
    colour_depth depth;
    page_picture before; // drawn first (width 0: nothing drawn before)
    page_picture after;
    std::string expected; // the bytes of the second draw
};

class writer_cases : public ::testing::Test {
  protected:
    // Runs once before any test in the suite, ahead of every writer drawn here.
    static void SetUpTestSuite() { init_fonts_and_palettes(); }
};

TEST_F(writer_cases, each_change_writes_only_what_it_needs) {
    const page_picture ab = page(3, 2, "ab");
    // The moves are 1-based row;column, so the cell x 1, y 1 is reached with "\033[2;2H".
    const writer_case cases[] = {
        {"first picture: clear, then every cell",
         colour_depth::direct_24_bit,
         {},
         page(3, 1, "ab"),
         start + "\033[1;1H" + green_24 + "ab "},
        {"nothing changed: nothing written", colour_depth::direct_24_bit, ab, ab, ""},
        {"one cell: a move and its character", colour_depth::direct_24_bit, ab,
         with(ab, [](page_picture& p) { set_cell(p, 1, 1, 'x', green); }), "\033[2;2Hx"},
        {"neighbours share one move", colour_depth::direct_24_bit, ab,
         with(ab,
              [](page_picture& p) {
                  // The terminal's cursor steps right after each character, so the second cell
                  // needs no move of its own.
                  set_cell(p, 0, 1, 'x', green);
                  set_cell(p, 1, 1, 'y', green);
              }),
         "\033[2;1Hxy"},
        {"cells apart on a row each get a move", colour_depth::direct_24_bit, ab,
         with(ab,
              [](page_picture& p) {
                  // The unchanged cell between the two is not rewritten; each changed cell gets
                  // its own move instead.
                  set_cell(p, 0, 1, 'x', green);
                  set_cell(p, 2, 1, 'y', green);
              }),
         "\033[2;1Hx\033[2;3Hy"},
        {"new colours: only the parts that changed", colour_depth::direct_24_bit, ab,
         with(ab, [](page_picture& p) { set_cell(p, 0, 0, 'a', yellow_on_blue); }),
         // The next cell is unchanged: the old pen comes back only when it writes again.
         "\033[1;1H\033[38;2;255;255;85;48;2;0;0;170ma"},
        {"blink on, then the next cell off again", colour_depth::direct_24_bit, ab,
         with(ab,
              [](page_picture& p) {
                  // Only blink differs between the two attributes, so turning blink on (5) and
                  // then off (25) is all the pen needs; no colours are sent.
                  set_cell(p, 0, 0, 'a', blinking);
                  set_cell(p, 1, 0, 'c', green);
              }),
         "\033[1;1H\033[5ma\033[25mc"},
        {"256 colours: the nearest of the cube",
         colour_depth::indexed_256,
         {},
         with(page(2, 1, ""), [](page_picture& p) { set_cell(p, 0, 0, '*', 0x16); }),
         start + "\033[1;1H\033[0;38;5;130;48;5;19m*\033[38;5;34;48;5;16m "},
        {"16 colours: bright yellow on blue",
         colour_depth::sixteen,
         {},
         page(1, 1, "!", yellow_on_blue),
         start + "\033[1;1H\033[0;93;44m!"},
        {"code page 437 characters as UTF-8",
         colour_depth::sixteen,
         {},
         with(page(3, 1, ""),
              [](page_picture& p) {
                  // Byte 0xB0 shows as U+2591, byte 1 as U+263A, and byte 0 as a blank.
                  set_cell(p, 0, 0, 0xB0, green);
                  set_cell(p, 1, 0, 1, green);
                  set_cell(p, 2, 0, 0, green);
              }),
         start + "\033[1;1H\033[0;32;40m\u2591\u263A "},
        {"cursor shown: moved there and shown after the cells", colour_depth::sixteen, ab,
         with(ab,
              [](page_picture& p) {
                  // No cell changes, so the second draw only moves to the cursor's cell (row 2,
                  // column 2) and shows the cursor.
                  p.cursor_visible = true;
                  p.cursor_x = 1;
                  p.cursor_y = 1;
              }),
         "\033[2;2H\033[?25h"},
        {"a palette change draws everything again", colour_depth::sixteen, page(2, 1, "ab"),
         with(page(2, 1, "ab"), [](page_picture& p) { p.palette[2] = 0xFFFF5555; }),
         "\033[0m\033[2J\033[1;1H\033[0;91;40mab"},
    };
    // Each case gets a fresh writer.
    for (const writer_case& c : cases) {
        terminal_writer writer(c.depth);
        std::string out;
        // The "before" picture is drawn only when it has a width, and out is cleared afterwards so
        // that the comparison covers only the bytes of the second draw.
        if (c.before.width != 0) writer.draw(c.before, out);
        out.clear();
        writer.draw(c.after, out);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST_F(writer_cases, the_cursor_follows_the_page_and_hides_with_it) {
    terminal_writer writer(colour_depth::sixteen);
    page_picture p = page(3, 2, "ab");
    p.cursor_visible = true;
    std::string out;
    writer.draw(p, out);
    // The last 12 bytes are the 6-byte move "\033[1;1H" followed by the 6-byte show "\033[?25h".
    EXPECT_EQ(out.substr(out.size() - 12), "\033[1;1H\033[?25h") << "shown at its cell";

    // Only the cursor's column changes, so the output is a move to row 1, column 3.
    p.cursor_x = 2;
    out.clear();
    writer.draw(p, out);
    EXPECT_EQ(out, "\033[1;3H") << "a move only: it is shown already";

    // Writing 'z' leaves the terminal's cursor after it, so the writer moves the cursor back to
    // its cell at row 1, column 3.
    set_cell(p, 0, 1, 'z', green);
    out.clear();
    writer.draw(p, out);
    EXPECT_EQ(out, "\033[2;1Hz\033[1;3H") << "back to its cell after writing elsewhere";

    p.cursor_visible = false;
    out.clear();
    writer.draw(p, out);
    EXPECT_EQ(out, "\033[?25l");
}

// After forget(), the writer draws the same page as on a first draw, byte for byte.
TEST_F(writer_cases, after_forget_everything_is_written_again) {
    terminal_writer writer(colour_depth::direct_24_bit);
    const page_picture p = page(2, 1, "hi");
    std::string first, again;
    writer.draw(p, first);
    writer.forget();
    writer.draw(p, again);
    EXPECT_EQ(again, first);
}

// A terminal without colours (vt100): bold for a bright foreground, reverse video for a
// background lighter than the text, blink; each rendition whole from SGR 0, which a VT100
// knows. Its cursor cannot be hidden: it waits in the page's last cell instead.
TEST_F(writer_cases, without_colours_and_cursor_visibility_only_what_the_terminal_offers) {
    terminal_offers vt100;
    vt100.cursor_visibility = false;
    terminal_writer writer(colour_depth::none, vt100);
    page_picture p = page(4, 1, "abcd");
    // Yellow on black has a bright foreground, so it gets bold (1). Black on light grey has a
    // lighter background, so it gets reverse video (7). The blinking cell gets 5. Each starts
    // again from 0.
    set_cell(p, 1, 0, 'b', 0x0E); // yellow on black
    set_cell(p, 2, 0, 'c', 0x70); // black on light grey
    set_cell(p, 3, 0, 'd', blinking);
    std::string out;
    writer.draw(p, out);
    // The cursor is not visible and cannot be hidden, so the draw ends with it parked in the last
    // cell, row 1, column 4.
    EXPECT_EQ(out, "\033[0m\033[2J\033[1;1H\033[0ma\033[0;1mb\033[0;7mc\033[0;5md\033[1;4H");
    // The shown cursor is only moved to column 2, because this terminal has no sequence to show or
    // hide it.
    p.cursor_visible = true;
    p.cursor_x = 1;
    out.clear();
    writer.draw(p, out);
    EXPECT_EQ(out, "\033[1;2H") << "moved, never shown or hidden";

    // With bold, reverse and blink all turned off, every cell is written with plain SGR 0. This
    // writer can change the cursor's visibility, so the visible cursor is shown at the end.
    terminal_offers plain;
    plain.bold = plain.reverse = plain.blink = false;
    terminal_writer bare(colour_depth::none, plain);
    out.clear();
    bare.draw(p, out);
    EXPECT_EQ(out, "\033[0m\033[2J\033[1;1H\033[0mabcd\033[1;2H\033[?25h");
}

// A terminal larger than the page: the page in the middle, black around it, written as blanks
// or, where erasing takes the background colour (bce), erased in black.
TEST_F(writer_cases, a_larger_terminal_has_the_page_centred_on_black) {
    // The 3 x 2 page sits at left 2 and top 1 of the terminal, so its rows are written at terminal
    // rows 2 and 3, starting at column 3.
    const std::string page_cells = "\033[?25l\033[2;3H\033[32mab \033[3;3H   ";
    terminal_writer blanks(colour_depth::sixteen);
    // A 7 x 5 terminal leaves (7 - 3) / 2 = 2 columns on the left and (5 - 2) / 2 = 1 row above.
    // So rows 1, 4 and 5 get seven blanks, and rows 2 and 3 get two blanks on each side of the
    // page.
    blanks.set_terminal_size(7, 5);
    std::string out;
    blanks.draw(page(3, 2, "ab"), out);
    EXPECT_EQ(out, "\033[0m\033[2J\033[0;30;40m\033[1;1H       \033[2;1H  \033[2;6H  "
                   "\033[3;1H  \033[3;6H  \033[4;1H       \033[5;1H       " +
                       page_cells);
    EXPECT_EQ(blanks.area().left, 2);
    EXPECT_EQ(blanks.area().top, 1);

    terminal_offers bce;
    // The background is set to black before the screen is erased, so the erase itself paints the
    // border and no blanks are written.
    bce.erase_in_colour = true;
    terminal_writer erased(colour_depth::sixteen, bce);
    erased.set_terminal_size(7, 5);
    out.clear();
    erased.draw(page(3, 2, "ab"), out);
    EXPECT_EQ(out, "\033[0m\033[0;30;40m\033[2J" + page_cells);

    // Without colours the terminal's own background is the only one.
    terminal_writer mono(colour_depth::none);
    // Without colours, no border is written; only the page's own cells move by the same offset.
    mono.set_terminal_size(7, 5);
    out.clear();
    mono.draw(page(3, 2, "ab"), out);
    EXPECT_EQ(out, "\033[0m\033[2J\033[?25l\033[2;3H\033[0mab \033[3;3H   ");
}

// For each terminal size, the message's text after "\033[H" must be one line that fits the
// columns. It names 80 x 24 from 14 columns up, and "Ctrl+C leaves" from 29 columns up.
TEST(too_small, names_80_by_24_and_the_way_out_on_one_line_that_fits) {
    for (const auto& [columns, rows] : {std::pair{60, 20}, {79, 30}, {20, 5}, {8, 3}}) {
        const std::string message = too_small_message(columns, rows);
        // The 3 skips the three bytes of "\033[H".
        const std::string line = message.substr(message.find("\033[H") + 3);
        EXPECT_LE(static_cast<int>(line.size()), columns) << columns;
        EXPECT_EQ(line.find('\n'), std::string::npos);
        if (columns >= 14) {
            EXPECT_NE(line.find("80 x 24"), std::string::npos) << line;
        }
        if (columns >= 29) {
            EXPECT_NE(line.find("Ctrl+C leaves"), std::string::npos) << line;
        }
    }
    EXPECT_NE(too_small_message(79, 30).find("this terminal is 79 x 30"), std::string::npos);
}

// Five rows stand for the 25, one short for 80 x 24; "" is a blank row.
page_picture five(const std::vector<std::string>& rows, int32_t cursor_row = -1) {
    // A 4-column page of five rows. A cursor_row of -1 leaves the cursor hidden at row 0.
    page_picture p = page(4, 5, "");
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < static_cast<int32_t>(rows[static_cast<std::size_t>(y)].size()); ++x)
            set_cell(p, x, y, static_cast<uint8_t>(rows[static_cast<std::size_t>(y)][x]), green);
    p.cursor_visible = cursor_row >= 0;
    p.cursor_y = std::max(cursor_row, 0);
    return p;
}

// rows_to_show returns the number of rows shown and the page row left out, with -1 when none is
// left out. A blank row goes first, the lowest one, but not the row of a shown cursor, and a row
// left out before is kept while it stays blank. For example, blank rows 1 and 3 with the cursor on
// 3 leave out row 1.
TEST_F(writer_cases, one_row_short_leaves_out_a_blank_row_never_one_with_text) {
    const struct {
        const char* name;
        page_picture page;
        int32_t terminal_rows;
        int32_t left_out_before;
        shown_rows expected;
    } cases[] = {
        {"tall enough: every row", five({"a", "b", "c", "d", "e"}), 5, -1, {5, -1}},
        {"taller: every row", five({"a", "b", "c", "d", "e"}), 9, -1, {5, -1}},
        {"an ending: text at both ends, a blank between",
         five({"a", "b", "", "", "p"}, 4),
         4,
         -1,
         {4, 3}},
        {"the lowest blank row", five({"", "a", "", "b", ""}), 4, -1, {4, 4}},
        {"not the blank row of a shown cursor", five({"a", "", "b", "", "c"}, 3), 4, -1, {4, 1}},
        {"a hidden cursor holds no row", five({"a", "", "b", "", "c"}), 4, -1, {4, 3}},
        {"the row left out before while it stays blank",
         five({"a", "", "b", "", ""}),
         4,
         1,
         {4, 1}},
        {"the row left out before, now with text", five({"a", "x", "b", "", ""}), 4, 1, {4, 4}},
        {"no blank row: the last", five({"a", "b", "c", "d", "e"}, 2), 4, -1, {4, 4}},
        {"no blank row, the cursor on the last: the first",
         five({"a", "b", "c", "d", "e"}, 4),
         4,
         -1,
         {4, 0}},
        {"a page taller than the terminal: clipped to the top",
         five({"a", "", "", "", "b"}),
         3,
         -1,
         {3, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows_to_show(c.page, c.terminal_rows, c.left_out_before), c.expected) << c.name;
}

// The page's blank rows are 1, 2 and 3, and the lowest, 3, is left out. So page row 4, holding "b"
// and the cursor at column 1, lands on terminal row 4.
TEST_F(writer_cases, one_row_short_another_row_left_out_writes_only_the_rows_that_moved) {
    terminal_writer writer(colour_depth::sixteen);
    writer.set_terminal_size(4, 4);
    page_picture p = five({"a", "", "", "", "b"}, 4);
    p.cursor_x = 1;
    std::string out;
    writer.draw(p, out);
    EXPECT_NE(out.find("\033[4;1Hb"), std::string::npos) << "row 5 on row 4";
    EXPECT_EQ(out.substr(out.size() - 12), "\033[4;2H\033[?25h");
    // Text on the row left out: the blank above it goes instead, and the terminal's rows
    // change only where their cells do.
    set_cell(p, 0, 3, 'c', green);
    out.clear();
    writer.draw(p, out);
    EXPECT_EQ(out, "\033[3;1Hc\033[4;2H");
    // And it stays out when the page goes back: nothing shifts again.
    set_cell(p, 0, 3, ' ', green);
    out.clear();
    writer.draw(p, out);
    EXPECT_EQ(out, "\033[3;1H \033[4;2H");
}

} // namespace
} // namespace gh
