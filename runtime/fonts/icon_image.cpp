/*
 * Draws the icon as two 8 x 16 glyphs side by side, so a size of 16 x scale is exactly two glyphs
 * wide and one high, each glyph pixel repeated as a scale x scale block.
 */
#include "runtime/fonts/icon_image.h"

#include <array>

#include "runtime/fonts/font_data.h"

namespace gh::font_data {

namespace {
constexpr int glyph_width = 8;
constexpr int glyph_height = 16;
constexpr std::array<unsigned char, 2> icon_text = {'>', '_'};
constexpr uint32_t ink = 0xFF55FF55u; // text colour 10, opaque
constexpr uint32_t paper = 0xFF000000u;
} // namespace

std::vector<uint32_t> icon_pixels(int size) {
    if (size < glyph_height || size % glyph_height != 0) return {};
    const int scale = size / glyph_height;
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // With size 48, scale is 3: x from 0 to 23 reads the '>' glyph and x from 24 to 47 the
            // '_', and x / 3 % 8 picks the bit within that glyph's row.
            const int cell = x / (glyph_width * scale);
            const int column = x / scale % glyph_width;
            const uint8_t row = glyphs_8x16[icon_text[cell] * glyph_height + y / scale];
            pixels.push_back((row & (0x80 >> column)) ? ink : paper);
        }
    }
    return pixels;
}

} // namespace gh::font_data
