// Built-in code page 437 fonts and the default palettes.
#pragma once
#include <cstdint>

namespace gh {

// Fills the metric tables and copies the glyph and colour tables into their working copies.
void init_fonts_and_palettes();

// First glyph row to draw (8 bytes per row, one byte per pixel, 0 or 255) for the built-in
// font numbers 8, 9, 14, 15, 16, 17; nullptr for any other number. Fonts 9, 15 and 17 give
// the same 8-wide rows as 8, 14 and 16: the drawer doubles each pixel. Fonts 14 and 15 start
// one row into the 8 x 16 glyph.
const uint8_t* glyph_rows(int32_t font, uint8_t character);
// Metrics of the built-in fonts; 0 for any other number.
int32_t font_width(int32_t font);
int32_t font_height(int32_t font);
int32_t font_flags(int32_t font);

// 0xAARRGGBB with alpha FF.
extern uint32_t default_palette_256[256];
extern uint32_t default_palette_64[64];
extern uint32_t monochrome_palette[2][9];
extern const uint16_t cp437_to_unicode[256];

} // namespace gh
