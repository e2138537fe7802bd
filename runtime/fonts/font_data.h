// The constant font and palette data, generated from a VGA BIOS image by
// tools/extract_vga_font.py. init_fonts_and_palettes expands it into the working tables.
#pragma once
#include <cstdint>

namespace gh::font_data {

// One byte per glyph row, leftmost pixel in bit 7; glyph c starts at c x rows.
extern const uint8_t glyphs_8x8[256 * 8];
extern const uint8_t glyphs_8x16[256 * 16];
// 256 x (red, green, blue), six bits each.
extern const uint8_t dac_palette[256 * 3];

} // namespace gh::font_data
