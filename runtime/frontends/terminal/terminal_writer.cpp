/*
 * Turns a page picture into terminal bytes. draw asks rows_to_show which rows fit, then calls
 * start_whole_picture (clear, black margins, centring) when the writer forgot, or when the size,
 * the shown row count or the palette changed. After that it writes only the cells that differ from
 * shown_. pen_, at_x_/at_y_ and cursor_ model the terminal's state, so SGR, cursor moves and
 * DECTCEM are sent only when they differ from what the writer last sent. Anything else written to
 * the terminal therefore needs forget() before the next draw. too_small_message stands apart and
 * builds its bytes from scratch.
 */
#include "runtime/frontends/terminal/terminal_writer.h"

#include <algorithm>

#include "runtime/fonts/fonts.h"
#include "runtime/fonts/utf8.h"
#include "runtime/frontends/terminal/escape_sequences.h"

namespace gh {

namespace {

// The 16 standard colours as terminals mean them, in the text attribute's order (bit 0
// blue, bit 1 green, bit 2 red, bit 3 bright).
constexpr uint32_t standard_colours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Squared RGB distance, used only to compare candidates, so no root is taken; at most 3 * 255 *
// 255 = 195075, well inside int32_t.
int32_t distance(uint32_t a, uint32_t b) {
    const int32_t dr =
        static_cast<int32_t>((a >> 16) & 255) - static_cast<int32_t>((b >> 16) & 255);
    const int32_t dg = static_cast<int32_t>((a >> 8) & 255) - static_cast<int32_t>((b >> 8) & 255);
    const int32_t db = static_cast<int32_t>(a & 255) - static_cast<int32_t>(b & 255);
    return dr * dr + dg * dg + db * db;
}

// Colour n (16-255) of the 256-colour terminals: a 6 x 6 x 6 cube, then 24 greys.
uint32_t indexed_colour(int32_t n) {
    // The grey ramp runs 8, 18, ... 238: n = 232 gives 8 and n = 255 gives 8 + 10 * 23 = 238.
    if (n >= 232) {
        const uint32_t v = static_cast<uint32_t>(8 + 10 * (n - 232));
        return v << 16 | v << 8 | v;
    }
    constexpr uint32_t levels[6] = {0, 95, 135, 175, 215, 255};
    const int32_t i = n - 16;
    // The cube index is i = 36r + 6g + b. For n = 196, i = 180, so r = 5, g = 0 and b = 0, which
    // gives 0xFF0000.
    return levels[i / 36] << 16 | levels[(i / 6) % 6] << 8 | levels[i % 6];
}

// Linear search over first..last. Only a strictly smaller distance replaces best, so ties keep the
// lowest index.
template <typename Candidate>
int32_t nearest(uint32_t rgb, int32_t first, int32_t last, Candidate candidate) {
    int32_t best = first;
    int32_t best_distance = distance(rgb, candidate(first));
    for (int32_t n = first + 1; n <= last; ++n) {
        const int32_t d = distance(rgb, candidate(n));
        if (d < best_distance) {
            best = n;
            best_distance = d;
        }
    }
    return best;
}

void append_number(int32_t n, std::string& out) {
    out += std::to_string(n);
}

} // namespace

// CUP counts from 1 and takes the row first: x = 4, y = 2 becomes CSI 3;5H.
void append_move(int32_t x, int32_t y, std::string& out) {
    out += sequences::csi;
    append_number(y + 1, out);
    out += ';';
    append_number(x + 1, out);
    out += 'H';
}

// 2^24 colours or more means direct colour, 256 or more means indexed, and any other positive
// count (8, 16, 88) means sixteen.
colour_depth colour_depth_for(int32_t colours) {
    if (colours <= 0) return colour_depth::none;
    if (colours >= 16777216) return colour_depth::direct_24_bit;
    if (colours >= 256) return colour_depth::indexed_256;
    return colour_depth::sixteen;
}

// Alpha is dropped. The key is what pens compare, so two palette entries with the same key need no
// SGR between them.
int32_t terminal_writer::colour_key(uint32_t argb) const {
    const uint32_t rgb = argb & 0xFFFFFF;
    switch (depth_) {
    case colour_depth::direct_24_bit:
        return static_cast<int32_t>(rgb);
    case colour_depth::indexed_256:
        // Searches only 16-255, the cube and ramp that indexed_colour computes, never 0-15.
        return nearest(rgb, 16, 255, indexed_colour);
    case colour_depth::sixteen:
    case colour_depth::none:
        break;
    }
    // Sixteen and none share this search. Without colours pen_for ignores these keys, and
    // clear_screen paints nothing in black.
    return nearest(rgb, 0, 15, [](int32_t n) { return standard_colours[n]; });
}

// Writes only SGR parameters, without CSI or the final 'm'; append_rendition frames them.
void terminal_writer::append_colour(int32_t key, bool background, std::string& out) const {
    switch (depth_) {
    case colour_depth::direct_24_bit:
        // Key 0xAA5500 as a foreground becomes 38;2;170;85;0.
        out += background ? "48;2;" : "38;2;";
        append_number((key >> 16) & 255, out);
        out += ';';
        append_number((key >> 8) & 255, out);
        out += ';';
        append_number(key & 255, out);
        return;
    case colour_depth::indexed_256:
        out += background ? "48;5;" : "38;5;";
        append_number(key, out);
        return;
    case colour_depth::sixteen:
    case colour_depth::none:
        break;
    }
    // ECMA-48 numbers its colours red = 1, green = 2, blue = 4; the attribute has blue in bit 0.
    const int32_t ansi = ((key & 1) << 2) | (key & 2) | ((key & 4) >> 2);
    const bool bright = (key & 8) != 0;
    // Key 12 (bright red in the attribute's order) gives ansi 1 with bright set: 91 as a
    // foreground, 101 as a background.
    append_number((background ? (bright ? 100 : 40) : (bright ? 90 : 30)) + ansi, out);
}

// Sends nothing when the terminal's pen already matches; otherwise it sends one CSI ... m and
// records wanted as known.
void terminal_writer::append_rendition(const pen& wanted, std::string& out) {
    if (pen_.known && pen_.foreground == wanted.foreground &&
        pen_.background == wanted.background && pen_.blink == wanted.blink)
        return;
    out += sequences::csi;
    // Here foreground 1 stands for bold and background 1 for reverse video, as pen_for sets them.
    if (depth_ == colour_depth::none) {
        // Whole, from SGR 0: a VT100 knows no SGR that turns one of them off.
        out += '0';
        if (wanted.foreground != 0) out += ";1";
        if (wanted.background != 0) out += ";7";
        if (wanted.blink) out += ";5";
        out += 'm';
        pen_ = wanted;
        pen_.known = true;
        return;
    }
    // Marks where the parameters start, so separate() puts ';' only between two parameters and
    // never first.
    std::size_t empty = out.size();
    auto separate = [&] {
        if (out.size() != empty) out += ';';
    };
    // An unknown pen starts from SGR 0 to drop any leftover attributes. Both colours then follow,
    // because the checks below also test !pen_.known.
    if (!pen_.known) {
        out += '0';
        if (wanted.blink) out += ";5";
    } else if (pen_.blink != wanted.blink) {
        // 25 turns blink off alone; a reset would also drop the colours.
        out += wanted.blink ? "5" : "25";
    }
    if (!pen_.known || pen_.foreground != wanted.foreground) {
        separate();
        append_colour(wanted.foreground, false, out);
    }
    if (!pen_.known || pen_.background != wanted.background) {
        separate();
        append_colour(wanted.background, true, out);
    }
    out += 'm';
    pen_ = wanted;
    pen_.known = true;
}

namespace {

// Relative luminance in thousandths, near enough to tell the lighter of two colours.
int32_t luminance(uint32_t argb) {
    // The weights 299, 587 and 114 sum to 1000, so white gives 1000 and black 0.
    return static_cast<int32_t>(((argb >> 16) & 255) * 299 + ((argb >> 8) & 255) * 587 +
                                (argb & 255) * 114) /
           255;
}

} // namespace

// Attribute byte layout: bits 0-3 are the ink (a palette index), bits 4-6 the paper (only 8
// choices) and bit 7 blink. Blink is kept only where the terminal offers it.
terminal_writer::pen terminal_writer::pen_for(const page_picture& page, uint8_t attribute,
                                              const int32_t* foreground) const {
    pen p;
    const int32_t ink = attribute & 15;
    const int32_t paper = (attribute >> 4) & 7;
    p.blink = offers_.blink && (attribute & 0x80) != 0;
    if (depth_ == colour_depth::none) {
        // For example, ink 0 on paper 7 with a dark ink and light paper gets reverse video. Bright
        // inks (bit 3) get bold.
        p.foreground = offers_.bold && (ink & 8) != 0 ? 1 : 0;
        p.background =
            offers_.reverse && luminance(page.palette[paper]) > luminance(page.palette[ink]) ? 1
                                                                                             : 0;
    } else {
        // The same 16 keys serve paper, since paper indexes the same palette.
        p.foreground = foreground[ink];
        p.background = foreground[paper];
    }
    return p;
}

namespace {

// Cells are byte pairs with the character first. A row is blank when each character is a space or
// 0, whatever the attributes.
bool row_blank(const page_picture& page, int32_t y) {
    for (int32_t x = 0; x < page.width; ++x) {
        const uint8_t c = page.cells[(static_cast<std::size_t>(y) * page.width + x) * 2];
        if (c != ' ' && c != 0) return false;
    }
    return true;
}

} // namespace

shown_rows rows_to_show(const page_picture& page, int32_t terminal_rows, int32_t left_out_before) {
    // A terminal as tall as the page or taller shows every row.
    if (terminal_rows >= page.height) return {page.height, -1};
    if (terminal_rows <= 0) return {0, -1};
    // Two or more rows short, for example 23 rows for a 25-row page, shows the top rows clipped,
    // with nothing left out.
    if (terminal_rows < page.height - 1) return {terminal_rows, -1};
    const int32_t last = page.height - 1;
    const int32_t cursor_row = page.cursor_visible ? page.cursor_y : -1;
    auto may_leave_out = [&](int32_t y) {
        return y >= 0 && y <= last && y != cursor_row && row_blank(page, y);
    };
    // Keeping the previous left-out row while it stays blank and cursor-free avoids shifting rows,
    // which draw would rewrite cell by cell.
    if (may_leave_out(left_out_before)) return {terminal_rows, left_out_before};
    // Otherwise the lowest eligible row, searching upward from the last.
    for (int32_t y = last; y >= 0; --y)
        if (may_leave_out(y)) return {terminal_rows, y};
    // No blank row: the last row goes, or row 0 when a shown cursor is on the last row, so the
    // cursor stays visible.
    return {terminal_rows, cursor_row == last ? 0 : last};
}

void terminal_writer::draw(const page_picture& page, std::string& out) {
    const std::size_t cell_bytes = static_cast<std::size_t>(page.width) * page.height * 2;
    // Too few cell bytes for width * height pairs: nothing is written.
    if (page.cells.size() < cell_bytes) return;
    // terminal_rows_ 0 (no size set) asks for the page's height, so every row is shown.
    const shown_rows rows =
        rows_to_show(page, terminal_rows_ > 0 ? terminal_rows_ : page.height, shown_rows_.left_out);
    // Another row left out shifts rows on the terminal, which the cells compared by terminal
    // row write as changes: no whole picture for it.
    const bool every_cell = !known_ || shown_.width != page.width || shown_.height != page.height ||
                            shown_rows_.count != rows.count ||
                            !std::equal(page.palette, page.palette + 16, shown_.palette);
    if (every_cell) start_whole_picture(page, rows, out);
    // Also stored when no whole picture is drawn, so a new left-out row of the same count is
    // remembered.
    shown_rows_ = rows;

    // The cursor's row on the terminal; a cursor on a row left out is not shown.
    const int32_t cursor_row = rows.terminal_row(page.cursor_y);
    const bool visible = page.cursor_visible && cursor_row >= 0;
    if (!visible) set_cursor(cursor_state::hidden, out); // before the cells: not seen moving
    write_changed_cells(page, rows, every_cell, out);
    if (visible) {
        move_cursor(page.cursor_x, cursor_row, out);
        set_cursor(cursor_state::shown, out);
    } else if (!offers_.cursor_visibility && rows.count > 0) {
        move_cursor(page.width - 1, rows.count - 1, out); // out of the text's way
    }
}

void terminal_writer::start_whole_picture(const page_picture& page, const shown_rows& rows,
                                          std::string& out) {
    area_.width = page.width;
    area_.height = rows.count;
    // Example: 80 x 25 on a 100 x 30 terminal gives left 10 and top 2. A 0 x 0 terminal gives
    // negative halves, clamped to 0.
    area_.left = std::max(0, (terminal_columns_ - page.width) / 2);
    area_.top = std::max(0, (terminal_rows_ - rows.count) / 2);
    out += sequences::sgr_reset;
    // After the reset the writer treats its pen as unknown, so the first rendition writes every
    // part.
    pen_ = pen{};
    clear_screen(out);
    // The margin blanks move the terminal's cursor, so its position is forgotten.
    at_x_ = at_y_ = -1;
    shown_.width = page.width;
    shown_.height = page.height;
    // Sized by the shown rows, not the page's height; every cell is then written, since every_cell
    // is true.
    shown_.cells.assign(static_cast<std::size_t>(page.width) * rows.count * 2, 0);
    std::copy(page.palette, page.palette + 16, shown_.palette);
    shown_rows_ = rows;
    known_ = true;
}

// Erased in black where erasing takes the pen's background (bce), else written over with black
// blanks. Without colours the terminal's own background is all there is.
void terminal_writer::clear_screen(std::string& out) {
    const int32_t right = area_.left + area_.width;
    const int32_t bottom = area_.top + area_.height;
    // Margins exist only when the terminal reaches past the area to the right or below. Centring
    // makes those at least as wide as the left and top margins.
    const bool black_margins =
        depth_ != colour_depth::none && (terminal_columns_ > right || terminal_rows_ > bottom);
    pen black;
    black.foreground = black.background = colour_key(0);
    // With bce, erasing under a black pen fills everything black. Without it, the erase comes
    // first, then spaces in the black pen paint the margins.
    if (black_margins && offers_.erase_in_colour) append_rendition(black, out);
    out += sequences::ed_whole_screen;
    if (!black_margins || offers_.erase_in_colour) return;
    append_rendition(black, out);
    auto blanks = [&](int32_t x, int32_t y, int32_t count) {
        if (count <= 0) return;
        append_move(x, y, out);
        out.append(static_cast<std::size_t>(count), ' ');
    };
    // Rows outside the area get full-width blanks; rows inside it get blanks only left and right
    // of the area.
    for (int32_t y = 0; y < terminal_rows_; ++y) {
        if (y < area_.top || y >= bottom) {
            blanks(0, y, terminal_columns_);
        } else {
            blanks(0, y, area_.left);
            blanks(right, y, terminal_columns_ - right);
        }
    }
}

void terminal_writer::write_changed_cells(const page_picture& page, const shown_rows& rows,
                                          bool every_cell, std::string& out) {
    // Each palette key is computed once per draw instead of per cell, since each colour_key call
    // may search up to 240 colours.
    int32_t foreground[16];
    for (int32_t i = 0; i < 16; ++i)
        foreground[i] = colour_key(page.palette[i]);

    for (int32_t row = 0; row < rows.count; ++row) {
        // row is a terminal row and y the page row it shows. With 24 rows and row 10 left out,
        // terminal row 10 shows page row 11.
        const int32_t y = rows.page_row(row);
        for (int32_t x = 0; x < page.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * page.width + x) * 2;
            const std::size_t on = (static_cast<std::size_t>(row) * page.width + x) * 2;
            const uint8_t character = page.cells[at];
            const uint8_t attribute = page.cells[at + 1];
            // shown_ is indexed by terminal row, so each cell is compared with what that terminal
            // row shows, even after the left-out row moves.
            if (!every_cell && shown_.cells[on] == character && shown_.cells[on + 1] == attribute)
                continue;
            move_cursor(x, row, out);
            append_rendition(pen_for(page, attribute, foreground), out);
            append_utf8(cp437_to_unicode[character], out);
            shown_.cells[on] = character;
            shown_.cells[on + 1] = attribute;
            // After the last column the terminal's cursor waits to wrap: place it again.
            at_x_ = x + 1 < page.width ? x + 1 : -1;
            at_y_ = row;
        }
    }
}

void terminal_writer::move_cursor(int32_t x, int32_t row, std::string& out) {
    // After a cell is written the cursor sits on the next column, so a run of changed cells needs
    // one move.
    if (x == at_x_ && row == at_y_) return;
    append_move(area_.left + x, area_.top + row, out);
    at_x_ = x;
    at_y_ = row;
}

void terminal_writer::set_cursor(cursor_state wanted, std::string& out) {
    // Without DECTCEM nothing is sent, but the state is still recorded, so repeated calls stay
    // silent.
    if (cursor_ == wanted) return;
    if (offers_.cursor_visibility)
        out += wanted == cursor_state::shown ? sequences::dectcem_show : sequences::dectcem_hide;
    cursor_ = wanted;
}

std::string too_small_message(int32_t columns, int32_t rows) {
    const std::string size = std::to_string(columns) + " x " + std::to_string(rows);
    // The longest form that fits.
    const std::string forms[] = {
        "Gravenhold needs 80 x 24; this terminal is " + size + ". Ctrl+C leaves.",
        "Needs 80 x 24; this is " + size + ". Ctrl+C leaves.",
        "Needs 80 x 24. Ctrl+C leaves.",
        "Needs 80 x 24.",
    };
    std::string line = forms[3];
    // The forms run from longest to shortest, so the first that fits is the longest. If none fits,
    // the shortest is cut to the width, or to nothing for widths of 0 or less.
    for (const std::string& form : forms)
        if (static_cast<int32_t>(form.size()) <= columns) {
            line = form;
            break;
        }
    if (static_cast<int32_t>(line.size()) > columns)
        line.resize(static_cast<std::size_t>(std::max(columns, 0)));
    // Reset, erase, cursor home, then the line.
    std::string out(sequences::sgr_reset);
    out += sequences::ed_whole_screen;
    out += sequences::cup_home;
    return out + line;
}

} // namespace gh
