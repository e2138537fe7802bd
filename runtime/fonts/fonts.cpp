/*
 * Builds the working font and palette tables once from the constant VGA data, then answers lookups
 * from them. init_fonts_and_palettes must run first: until then the tables stay zero, so
 * glyph_rows gives blank rows and every metric reads 0. Glyph lookups and metrics both key on the
 * font number, and only 8, 9, 14, 15, 16 and 17 get tables.
 */
#include "runtime/fonts/fonts.h"

#include <cstring>

#include "runtime/fonts/font_data.h"

namespace gh {

uint32_t default_palette_256[256];
uint32_t default_palette_64[64];
uint32_t monochrome_palette[2][9];

namespace {

constexpr int32_t metric_count = 32; // numbers from 32 up are fonts loaded from files

struct font_tables {
    // Byte per pixel (0 or 255), 8 bytes per row, glyph c at c x 64 and c x 128.
    uint8_t expanded_8x8[256 * 8 * 8];
    uint8_t expanded_8x16[256 * 16 * 8];
    // Indexed directly by font number, so is_builtin must pass before any lookup to keep the index
    // below metric_count.
    int32_t width[metric_count];
    int32_t height[metric_count];
    int32_t flags[metric_count];
};

font_tables tables;

constexpr uint32_t opaque = 0xFF000000u;

// Turns each bitmap row byte into eight bytes, bit 7 first: 0x81 gives 255, 0, 0, 0, 0, 0, 0, 255.
// out must hold rows x 8 bytes.
void expand(const uint8_t* bits, std::size_t rows, uint8_t* out) {
    for (std::size_t r = 0; r < rows; ++r)
        for (int x = 0; x < 8; ++x)
            *out++ = (bits[r] & (0x80 >> x)) ? 255 : 0;
}

// Six-bit DAC value to eight bits, rounded to the nearest.
uint32_t dac_to_8bit(uint32_t v) {
    // Adding 31, about half of 63, before dividing makes the division round: 32 gives 8191 / 63 =
    // 130, and 63 gives 255.
    return (v * 255 + 31) / 63;
}

void set_metrics(int32_t font, int32_t width, int32_t height) {
    tables.width[font] = width;
    tables.height[font] = height;
    tables.flags[font] = 16; // monospaced
}

bool is_builtin(int32_t font) {
    return font == 8 || font == 9 || font == 14 || font == 15 || font == 16 || font == 17;
}

} // namespace

void init_fonts_and_palettes() {
    std::memset(tables.width, 0, sizeof tables.width);
    std::memset(tables.height, 0, sizeof tables.height);
    std::memset(tables.flags, 0, sizeof tables.flags);
    // Heights 8, 14 and 16 match the expanded table and row offset that glyph_rows picks for each
    // pair of font numbers.
    set_metrics(8, 8, 8);
    set_metrics(14, 8, 14);
    set_metrics(16, 8, 16);
    set_metrics(9, 16, 8);
    set_metrics(15, 16, 14);
    set_metrics(17, 16, 16);

    expand(font_data::glyphs_8x8, 256 * 8, tables.expanded_8x8);
    expand(font_data::glyphs_8x16, 256 * 16, tables.expanded_8x16);

    for (int i = 0; i < 256; ++i) {
        const uint8_t* rgb = font_data::dac_palette + 3 * i;
        default_palette_256[i] =
            opaque | dac_to_8bit(rgb[0]) << 16 | dac_to_8bit(rgb[1]) << 8 | dac_to_8bit(rgb[2]);
    }
    for (uint32_t i = 0; i < 64; ++i) {
        // Bits 2, 1, 0 add 0xAA to red, green and blue, and bits 5, 4, 3 add 0x55, so each channel
        // is 0, 0x55, 0xAA or 0xFF; index 20 (binary 010100) gives red 0xAA, green 0x55, blue 0,
        // so 0xFFAA5500.
        const uint32_t red = 0xAA * (i >> 2 & 1) + 0x55 * (i >> 5 & 1);
        const uint32_t green = 0xAA * (i >> 1 & 1) + 0x55 * (i >> 4 & 1);
        const uint32_t blue = 0xAA * (i & 1) + 0x55 * (i >> 3 & 1);
        default_palette_64[i] = opaque | red << 16 | green << 8 | blue;
    }
    static constexpr uint32_t mono[2][9] = {
        {0x000000, 0x000000, 0x000000, 0x808080, 0x808080, 0x808080, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {0x000000, 0x808080, 0xFFFFFF, 0x000000, 0x808080, 0xFFFFFF, 0x000000, 0x808080, 0xFFFFFF},
    };
    for (int phase = 0; phase < 2; ++phase)
        for (int i = 0; i < 9; ++i)
            monochrome_palette[phase][i] = opaque | mono[phase][i];
}

const uint8_t* glyph_rows(int32_t font, uint8_t character) {
    switch (font) {
    case 8:
    case 9:
        return tables.expanded_8x8 + character * 64;
    case 16:
    case 17:
        return tables.expanded_8x16 + character * 128;
    case 14:
    case 15:
        // The 14-row fonts skip the top row of the 8 x 16 glyph.
        return tables.expanded_8x16 + character * 128 + 8;
    default:
        return nullptr;
    }
}

int32_t font_width(int32_t font) {
    // Any other number returns 0 without touching the tables, whose arrays hold only metric_count
    // entries.
    return is_builtin(font) ? tables.width[font] : 0;
}
int32_t font_height(int32_t font) {
    return is_builtin(font) ? tables.height[font] : 0;
}
int32_t font_flags(int32_t font) {
    return is_builtin(font) ? tables.flags[font] : 0;
}

} // namespace gh
