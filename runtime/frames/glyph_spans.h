// Drawing text cells into a frame: each glyph row becomes one 8-pixel span (two for the
// double-width fonts) made from the row's bit pattern and the cell's two colours, written a
// whole pixel row of the text row at a time so that the frame is written front to back.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gh {

// One cell of a text row to draw.
struct cell_to_draw {
    uint32_t foreground;
    uint32_t background;
    int32_t left;        // first pixel column
    const uint8_t* bits; // the glyph's row patterns, bit 7 the left pixel (glyph_bit_rows)
};

// The glyph rows of every character of a font as bit patterns, one byte a row (16 rows,
// those past the glyph's height 0), indexed by character. Made once per font.
using glyph_bit_table = uint8_t[256][16];
const glyph_bit_table& glyph_bit_rows(int32_t font, int32_t glyph_height);
void forget_glyph_bit_rows(); // start-up: the tables are made again from the fonts

// Draws `count` cells of one text row whose top-left pixel row starts at origin; stride is
// the frame's width in pixels. glyph_width is 8, or 16 for the double-width fonts.
void draw_text_row(uint32_t* origin, std::size_t stride, const cell_to_draw* cells,
                   std::size_t count, int32_t glyph_width, int32_t glyph_height);

// draw_text_row without vector instructions: where none are known (the browser's build), and
// for tests that hold the vector path to it.
void draw_text_row_portable(uint32_t* origin, std::size_t stride, const cell_to_draw* cells,
                            std::size_t count, int32_t glyph_width, int32_t glyph_height);

// The cursor over one cell: full-width rows first..last in `colour`.
void draw_cursor_rows(uint32_t* cell_origin, std::size_t stride, int32_t glyph_width, int32_t first,
                      int32_t last, uint32_t colour);

} // namespace gh
