/*
 * Turns text cells into pixels: glyph_bit_rows packs each font's per-pixel glyph rows into one
 * byte a row and keeps the table, and draw_text_row writes every row of each cell as spans of its
 * two colours. With GCC-style compilers on x86 the drawing goes to an AVX2 routine when the
 * processor reports AVX2, else to a portable loop over precomputed masks, and both give the same
 * pixels. draw_cursor_rows then paints over a drawn cell.
 */
#include "runtime/frames/glyph_spans.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define GH_GLYPH_SPANS_AVX2 1
#endif

#include "runtime/fonts/fonts.h"

namespace gh {

namespace {

// One font's packed rows; made stays false until glyph_bit_rows fills rows, and
// forget_glyph_bit_rows sets it back.
struct bit_rows_table {
    bool made = false;
    glyph_bit_table rows;
};
bit_rows_table bit_rows_by_font[32];

// For each row pattern, the pixel masks (all ones where the glyph is set); for the
// double-width fonts, each half-row nibble widened to 8 pixels. The portable path's spans.
struct span_masks {
    uint32_t single[256][8];
    // A nibble's bit i covers pixels 2i and 2i+1 from the left: nibble 0b1010 sets pixels 0, 1, 4
    // and 5.
    uint32_t doubled[16][8];
    span_masks() {
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                single[b][i] = (b & (0x80 >> i)) ? ~0u : 0u;
        for (int n = 0; n < 16; ++n)
            for (int i = 0; i < 8; ++i)
                doubled[n][i] = (n & (0x8 >> (i / 2))) ? ~0u : 0u;
    }
};
const span_masks masks;

// Chooses without a branch: where the mask is all ones, background ^ (foreground ^ background)
// gives the foreground; where it is zero the background stays.
inline void fill_span(uint32_t* out, const uint32_t* mask, uint32_t background,
                      uint32_t difference) {
    for (int i = 0; i < 8; ++i)
        out[i] = background ^ (mask[i] & difference);
}

#if GH_GLYPH_SPANS_AVX2
// A span in one 256-bit step: the row's byte in every lane, each lane tests its own bit, and
// the result picks foreground or background. No table, so nothing competes with the frame for
// the cache. Cell by cell, each cell's colours are made once for all its rows; the rows of a
// text row are few enough for the lines being filled to stay in the first-level cache.
template <int glyph_width>
__attribute__((target("avx2"))) void draw_text_row_avx2(uint32_t* origin, std::size_t stride,
                                                        const cell_to_draw* cells,
                                                        std::size_t count, int32_t glyph_height) {
    // Each lane holds the bit it tests; for 16-pixel glyphs the left half repeats each high-nibble
    // bit in two lanes, and right_bits does the same for the low nibble.
    const __m256i left_bits =
        glyph_width == 8 ? _mm256_setr_epi32(0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1)
                         : _mm256_setr_epi32(0x80, 0x80, 0x40, 0x40, 0x20, 0x20, 0x10, 0x10);
    const __m256i right_bits = _mm256_setr_epi32(8, 8, 4, 4, 2, 2, 1, 1);
    for (std::size_t k = 0; k < count; ++k) {
        const cell_to_draw& d = cells[k];
        const __m256i foreground = _mm256_set1_epi32(static_cast<int>(d.foreground));
        const __m256i background = _mm256_set1_epi32(static_cast<int>(d.background));
        uint32_t* out = origin + d.left;
        for (int32_t row = 0; row < glyph_height; ++row, out += stride) {
            // The row byte fills every byte of each lane, so the AND keeps only the tested bit,
            // and the compare gives all ones in a lane whose bit is set, which blendv turns into
            // the foreground.
            const __m256i bits = _mm256_set1_epi8(static_cast<char>(d.bits[row]));
            const __m256i left = _mm256_cmpeq_epi32(_mm256_and_si256(bits, left_bits), left_bits);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                                _mm256_blendv_epi8(background, foreground, left));
            if (glyph_width == 16) {
                const __m256i right =
                    _mm256_cmpeq_epi32(_mm256_and_si256(bits, right_bits), right_bits);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8),
                                    _mm256_blendv_epi8(background, foreground, right));
            }
        }
    }
}
// Checked once at static initialisation, so no call asks the processor again.
const bool has_avx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

const glyph_bit_table& glyph_bit_rows(int32_t font, int32_t glyph_height) {
    // The slot is font & 31 and is filled once; later calls return it as made, whatever
    // glyph_height they pass.
    bit_rows_table& table = bit_rows_by_font[font & 31];
    if (!table.made) {
        for (int ch = 0; ch < 256; ++ch) {
            const uint8_t* glyph = glyph_rows(font, static_cast<uint8_t>(ch));
            for (int row = 0; row < 16; ++row) {
                uint8_t bits = 0;
                if (row < glyph_height)
                    for (int i = 0; i < 8; ++i)
                        if (glyph[row * 8 + i]) bits |= static_cast<uint8_t>(0x80 >> i);
                table.rows[ch][row] = bits;
            }
        }
        table.made = true;
    }
    return table.rows;
}

void forget_glyph_bit_rows() {
    for (bit_rows_table& table : bit_rows_by_font)
        table.made = false;
}

void draw_text_row_portable(uint32_t* origin, std::size_t stride, const cell_to_draw* cells,
                            std::size_t count, int32_t glyph_width, int32_t glyph_height) {
    // Rows outer, cells inner: each pixel row of the text row is finished across all cells before
    // the next one starts.
    for (int32_t row = 0; row < glyph_height; ++row) {
        uint32_t* out = origin + static_cast<std::size_t>(row) * stride;
        for (std::size_t k = 0; k < count; ++k) {
            const cell_to_draw& d = cells[k];
            const uint32_t difference = d.foreground ^ d.background;
            const uint8_t bits = d.bits[row];
            if (glyph_width == 8) {
                fill_span(out + d.left, masks.single[bits], d.background, difference);
            } else {
                // The high nibble makes the left 8 pixels, the low nibble the 8 after them.
                fill_span(out + d.left, masks.doubled[bits >> 4], d.background, difference);
                fill_span(out + d.left + 8, masks.doubled[bits & 15], d.background, difference);
            }
        }
    }
}

void draw_text_row(uint32_t* origin, std::size_t stride, const cell_to_draw* cells,
                   std::size_t count, int32_t glyph_width, int32_t glyph_height) {
#if GH_GLYPH_SPANS_AVX2
    if (has_avx2) {
        // Any width but 8 takes the 16-pixel path, as in the portable loop.
        if (glyph_width == 8)
            return draw_text_row_avx2<8>(origin, stride, cells, count, glyph_height);
        return draw_text_row_avx2<16>(origin, stride, cells, count, glyph_height);
    }
#endif
    draw_text_row_portable(origin, stride, cells, count, glyph_width, glyph_height);
}

void draw_cursor_rows(uint32_t* cell_origin, std::size_t stride, int32_t glyph_width, int32_t first,
                      int32_t last, uint32_t colour) {
    // Rows are inclusive; with first greater than last nothing is drawn.
    for (int32_t row = first; row <= last; ++row) {
        uint32_t* out = cell_origin + static_cast<std::size_t>(row) * stride;
        for (int32_t i = 0; i < glyph_width; ++i)
            out[i] = colour;
    }
}

} // namespace gh
