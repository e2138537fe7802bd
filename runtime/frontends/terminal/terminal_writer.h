// The display page as text in a terminal: each cell's character through cp437_to_unicode as
// UTF-8, its colours from the page's palette as the terminal can show them, blink, and the
// cursor. Only the cells that changed since the last picture are written, with ECMA-48 cursor
// moves and graphic renditions, which every terminal that can play the game understands; colours,
// bold, reverse video, blink and the cursor's visibility only where the terminal offers them.
// A terminal larger than the page shows it centred on black, as the window does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/frames/page_picture.h"

namespace gh {

// How colours are written: none (a terminal without colours: bold for a bright foreground,
// reverse video for a background lighter than the text), the nearest of the 16 standard
// colours, the nearest of the 256 indexed colours (the 6 x 6 x 6 cube and the grey ramp), or
// 24-bit values.
enum class colour_depth : uint8_t { none, sixteen, indexed_256, direct_24_bit };

// The depth for a terminal that offers this many colours (0: none).
colour_depth colour_depth_for(int32_t colours);

// What the terminal's description offers besides cursor moves, erasing and SGR 0, which every
// terminal that can play has (vt100 has no cursor visibility, vt100 and vt220 no colours).
struct terminal_offers {
    bool cursor_visibility = true; // DECTCEM (civis, cnorm)
    bool bold = true;
    bool reverse = true;
    bool blink = true;
    bool erase_in_colour = false; // bce: erasing fills with the current background
};

// Where the page is on the terminal: its top left cell, its columns and the rows shown.
struct page_area {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 80;
    int32_t height = 25;
};

// The page rows a terminal shows, from its top: `count` rows, the page's rows in order but
// `left_out` (-1: none left out).
struct shown_rows {
    int32_t count = 0;
    int32_t left_out = -1;
    // The page row on a terminal row, and the terminal row of a page row (-1: not shown).
    int32_t page_row(int32_t terminal_row) const {
        return left_out >= 0 && terminal_row >= left_out ? terminal_row + 1 : terminal_row;
    }
    int32_t terminal_row(int32_t page_row) const {
        const int32_t row = left_out >= 0 && page_row > left_out ? page_row - 1 : page_row;
        return page_row == left_out || row < 0 || row >= count ? -1 : row;
    }
    bool operator==(const shown_rows&) const = default;
};

// The rows of the page a terminal with this many rows shows. One row short (80 x 24, where
// most terminals open) leaves out a blank row, never one with text while a blank one exists
// and never the row of a shown cursor: the row left out before (`left_out_before`) while it
// stays so, which spares the terminal a shifted picture, else the lowest. Without a blank row,
// the last, or the first when the cursor is on the last. Fewer rows still (a page taller than
// the terminal): the top rows, clipped.
shown_rows rows_to_show(const page_picture& page, int32_t terminal_rows,
                        int32_t left_out_before = -1);

class terminal_writer {
  public:
    explicit terminal_writer(colour_depth depth, terminal_offers offers = {})
        : depth_(depth), offers_(offers) {}

    // Appends to out the bytes that turn what the terminal shows into `page`: the rows
    // rows_to_show chooses, centred on black on a larger terminal. Where the cursor cannot be
    // hidden, it waits in the page's last cell while the page's cursor is hidden.
    void draw(const page_picture& page, std::string& out);

    // The terminal's size (rows for rows_to_show, both for centring; 0 x 0, as at the start: the
    // page's size); a change draws every cell again.
    void set_terminal_size(int32_t columns, int32_t rows) {
        terminal_columns_ = columns;
        terminal_rows_ = rows;
        forget();
    }

    // Where the last draw put the page (80 x 25 at the top left before the first).
    page_area area() const { return area_; }
    colour_depth depth() const { return depth_; }
    const terminal_offers& offers() const { return offers_; }

    // The terminal's contents are no longer what this writer wrote (the start, a resize, a
    // box drawn over the page): the next draw clears the screen and writes every cell.
    void forget() {
        known_ = false;
        cursor_ = cursor_state::unknown;
    }

  private:
    enum class cursor_state : uint8_t { unknown, hidden, shown };

    // The graphic rendition the terminal has now, as colour keys (an RGB value or an index;
    // without colours, bold and reverse video as 1 or 0).
    struct pen {
        bool known = false;
        int32_t foreground = 0;
        int32_t background = 0;
        bool blink = false;
    };
    int32_t colour_key(uint32_t argb) const;
    void append_colour(int32_t key, bool background, std::string& out) const;
    void append_rendition(const pen& wanted, std::string& out);
    // The pen of a cell of this attribute; foreground holds the palette's colour keys.
    pen pen_for(const page_picture& page, uint8_t attribute, const int32_t* foreground) const;
    // The parts of draw: forget what the terminal shows and clear the screen, black around the
    // page; write the cells that differ from what it shows (every cell after a clear); put the
    // cursor at a cell of the page (x, row on the terminal's rows of the page), show or hide it.
    void start_whole_picture(const page_picture& page, const shown_rows& rows, std::string& out);
    void clear_screen(std::string& out);
    void write_changed_cells(const page_picture& page, const shown_rows& rows, bool every_cell,
                             std::string& out);
    void move_cursor(int32_t x, int32_t row, std::string& out);
    void set_cursor(cursor_state wanted, std::string& out);

    colour_depth depth_;
    terminal_offers offers_;
    int32_t terminal_columns_ = 0;
    int32_t terminal_rows_ = 0;
    page_area area_;
    bool known_ = false;
    // What the terminal shows: the page's size and palette, and the cells of the terminal's
    // rows (shown_rows_.count rows of shown_.width), whichever page rows they came from.
    page_picture shown_;
    shown_rows shown_rows_;
    pen pen_;
    int32_t at_x_ = -1; // where the terminal's cursor is on the page, -1 when not known
    int32_t at_y_ = -1;
    cursor_state cursor_ = cursor_state::unknown;
};

// Appends the ECMA-48 move of the cursor to a 0-based cell.
void append_move(int32_t x, int32_t y, std::string& out);

// The bytes that replace the picture with one line naming the 80 x 24 the game needs and how
// to leave (Ctrl+C), cut to the terminal's width.
std::string too_small_message(int32_t columns, int32_t rows);

} // namespace gh
