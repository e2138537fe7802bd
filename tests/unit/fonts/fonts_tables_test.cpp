// The built-in code page 437 fonts, their metrics and the default palettes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/fonts/fonts.h"

namespace {

class fonts_test : public ::testing::Test {
  protected:
    // Fonts and palettes are filled in at run time, and the tests read glyph_rows and the palette
    // arrays only after this call.
    void SetUp() override { gh::init_fonts_and_palettes(); }
};

// Expands one row byte (leftmost pixel in bit 7) as glyph_rows must yield it.
std::array<uint8_t, 8> pixels_of(uint8_t bits) {
    std::array<uint8_t, 8> out{};
    for (int x = 0; x < 8; ++x)
        out[x] = (bits & (0x80 >> x)) ? 255 : 0;
    return out;
}

// Rows of a glyph packed back into one byte per row, for readable failure messages.
std::vector<uint8_t> packed_rows(int32_t font, uint8_t c, int rows) {
    // glyph_rows gives eight pixel bytes per glyph row, so row r starts at p + r * 8.
    const uint8_t* p = gh::glyph_rows(font, c);
    std::vector<uint8_t> out;
    for (int r = 0; r < rows; ++r) {
        uint8_t bits = 0;
        for (int x = 0; x < 8; ++x)
            if (p[r * 8 + x]) bits |= 0x80 >> x;
        out.push_back(bits);
    }
    return out;
}

TEST_F(fonts_test, every_pixel_byte_is_0_or_255) {
    // Only fonts 8 and 16 are checked because the other font numbers return pointers into these
    // two tables, as font_numbers_share_the_two_tables shows.
    for (int32_t font : {8, 16}) {
        const int rows = font == 8 ? 8 : 16;
        for (int c = 0; c < 256; ++c) {
            const uint8_t* p = gh::glyph_rows(font, static_cast<uint8_t>(c));
            for (int i = 0; i < rows * 8; ++i)
                ASSERT_TRUE(p[i] == 0 || p[i] == 255) << "font " << font << " char " << c;
        }
    }
}

TEST_F(fonts_test, solid_and_blank_glyphs) {
    struct row {
        int32_t font;
        int rows;
    };
    // Fonts 9, 15 and 17 are checked with the row counts of 8, 14 and 16, matching the heights the
    // metrics test expects.
    for (row f : {row{8, 8}, row{16, 16}, row{14, 14}, row{9, 8}, row{15, 14}, row{17, 16}}) {
        // Character 219 must be fully set in every font, and 0, 32 and 255 must be fully clear.
        EXPECT_EQ(packed_rows(f.font, 219, f.rows), std::vector<uint8_t>(f.rows, 0xFF))
            << "font " << f.font;
        for (uint8_t blank : {0, 32, 255})
            EXPECT_EQ(packed_rows(f.font, blank, f.rows), std::vector<uint8_t>(f.rows, 0))
                << "font " << f.font << " char " << int(blank);
    }
}

// Bitmaps of the IBM VGA ROM fonts, one byte per row.
TEST_F(fonts_test, glyphs_match_the_vga_rom_bitmaps) {
    struct row {
        int32_t font;
        uint8_t c;
        std::vector<uint8_t> rows;
    };
    const std::vector<row> table = {
        {16,
         1,
         {0x00, 0x00, 0x7E, 0x81, 0xA5, 0x81, 0x81, 0xBD, 0x99, 0x81, 0x81, 0x7E, 0, 0, 0, 0}},
        {16,
         'A',
         {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0, 0, 0, 0}},
        {16,
         0xC5,
         {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0xFF, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18,
          0x18}},
        {16,
         0xC9,
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36,
          0x36}},
        {16,
         0xB0,
         {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11,
          0x44}},
        {8, 1, {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E}},
        {8, 'A', {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},
        {8, 0xC4, {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}},
        // Font 14 begins with the second row of the 8 x 16 glyph.
        {14, 'A', {0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0, 0, 0}},
        {14,
         178,
         {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}},
    };
    for (const row& r : table) {
        // Rows are compared packed, so a failure prints a short list of bytes instead of 8 values
        // per row.
        EXPECT_EQ(packed_rows(r.font, r.c, static_cast<int>(r.rows.size())), r.rows)
            << "font " << r.font << " char " << int(r.c);
    }
    // And the expansion itself, pixel by pixel, for one row of "A".
    const uint8_t* a = gh::glyph_rows(16, 'A');
    // Row 5 of 'A' in font 16 is 0xC6 in the table above, so its pixels must be 255, 255, 0, 0, 0,
    // 255, 255, 0.
    const auto expected = pixels_of(0xC6);
    EXPECT_EQ(std::vector<uint8_t>(a + 5 * 8, a + 6 * 8),
              std::vector<uint8_t>(expected.begin(), expected.end()));
}

TEST_F(fonts_test, font_numbers_share_the_two_tables) {
    for (int c = 0; c < 256; ++c) {
        const auto ch = static_cast<uint8_t>(c);
        // Font 14 is the font 16 table moved on by one row of 8 bytes, so its 14 rows are rows 1
        // to 14 of each 16-row glyph. Fonts 15, 17 and 9 return the very same pointers as 14, 16
        // and 8.
        EXPECT_EQ(gh::glyph_rows(14, ch), gh::glyph_rows(16, ch) + 8);
        EXPECT_EQ(gh::glyph_rows(15, ch), gh::glyph_rows(14, ch));
        EXPECT_EQ(gh::glyph_rows(17, ch), gh::glyph_rows(16, ch));
        EXPECT_EQ(gh::glyph_rows(9, ch), gh::glyph_rows(8, ch));
    }
    for (int32_t other : {0, 7, 10, 18, 32, -1})
        EXPECT_EQ(gh::glyph_rows(other, 'A'), nullptr);
}

TEST_F(fonts_test, metrics) {
    struct row {
        int32_t font, width, height, flags;
    };
    // Fonts 9, 15 and 17 are 16 pixels wide with the heights of 8, 14 and 16. Each listed font
    // reports flags 16, and unknown numbers, negative or large, give 0 for width, height and
    // flags.
    for (row r : {row{8, 8, 8, 16}, row{14, 8, 14, 16}, row{16, 8, 16, 16}, row{9, 16, 8, 16},
                  row{15, 16, 14, 16}, row{17, 16, 16, 16}, row{0, 0, 0, 0}, row{10, 0, 0, 0},
                  row{32, 0, 0, 0}, row{-5, 0, 0, 0}, row{1000, 0, 0, 0}}) {
        EXPECT_EQ(gh::font_width(r.font), r.width) << "font " << r.font;
        EXPECT_EQ(gh::font_height(r.font), r.height) << "font " << r.font;
        EXPECT_EQ(gh::font_flags(r.font), r.flags) << "font " << r.font;
    }
}

TEST_F(fonts_test, text_colours_of_the_256_colour_palette) {
    const uint32_t text[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(gh::default_palette_256[i], 0xFF000000u | text[i]) << i;
    // Attribute 1Eh: yellow on blue.
    const uint8_t attribute = 0x1E;
    // The low four bits of an attribute pick the foreground (0xE, yellow), and bits 4 to 6 pick
    // the background (1, blue). The mask 7 leaves out bit 7.
    EXPECT_EQ(gh::default_palette_256[attribute & 15], 0xFFFFFF55u);
    EXPECT_EQ(gh::default_palette_256[attribute >> 4 & 7], 0xFF0000AAu);
}

TEST_F(fonts_test, rest_of_the_256_colour_palette) {
    const uint32_t greys[16] = {0x000000, 0x141414, 0x202020, 0x2D2D2D, 0x393939, 0x454545,
                                0x515151, 0x616161, 0x717171, 0x828282, 0x929292, 0xA2A2A2,
                                0xB6B6B6, 0xCACACA, 0xE3E3E3, 0xFFFFFF};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(gh::default_palette_256[16 + i], 0xFF000000u | greys[i]) << 16 + i;
    const uint32_t hues[8] = {0x0000FF, 0x4100FF, 0x7D00FF, 0xBE00FF,
                              0xFF00FF, 0xFF00BE, 0xFF007D, 0xFF0041};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(gh::default_palette_256[32 + i], 0xFF000000u | hues[i]) << 32 + i;
    // The ring continues through red to yellow; the last ring is dark and pale.
    EXPECT_EQ(gh::default_palette_256[40], 0xFFFF0000u);
    EXPECT_EQ(gh::default_palette_256[44], 0xFFFFFF00u);
    EXPECT_EQ(gh::default_palette_256[48], 0xFF00FF00u);
    EXPECT_EQ(gh::default_palette_256[52], 0xFF00FFFFu);
    // Each component is 255 * n / 63, rounded. For example, 11 gives 44.5, stored as 0x2D = 45,
    // and 16 gives 64.8, stored as 0x41 = 65.
    EXPECT_EQ(gh::default_palette_256[247], 0xFF2D3141u); // (11, 12, 16) of 63
    for (int i = 248; i < 256; ++i)
        EXPECT_EQ(gh::default_palette_256[i], 0xFF000000u) << i;
    for (uint32_t c : gh::default_palette_256)
        EXPECT_EQ(c >> 24, 0xFFu);
}

TEST_F(fonts_test, ega_and_monochrome_palettes) {
    struct row {
        int index;
        uint32_t rgb;
    };
    for (row r : {row{0, 0x000000}, row{1, 0x0000AA}, row{7, 0xAAAAAA}, row{20, 0xAA5500},
                  row{0x38, 0x555555}, row{0x3F, 0xFFFFFF}, row{0x24, 0xFF0000}})
        EXPECT_EQ(gh::default_palette_64[r.index], 0xFF000000u | r.rgb) << r.index;
    // In phase 0, entry i takes level i / 3; in phase 1 it takes level i % 3. The three levels are
    // 0, 0x80 and 0xFF, so entry 5 is 0x808080 in phase 0 and 0xFFFFFF in phase 1.
    const uint32_t phase0[9] = {0,        0,        0,        0x808080, 0x808080,
                                0x808080, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    const uint32_t phase1[9] = {0,        0x808080, 0xFFFFFF, 0,       0x808080,
                                0xFFFFFF, 0,        0x808080, 0xFFFFFF};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(gh::monochrome_palette[0][i], 0xFF000000u | phase0[i]) << i;
        EXPECT_EQ(gh::monochrome_palette[1][i], 0xFF000000u | phase1[i]) << i;
    }
}

TEST_F(fonts_test, code_page_437_to_unicode) {
    struct row {
        int c;
        uint16_t code_point;
    };
    // Codes 0 and 255 map to a space like 32. Codes 1 to 31 and 127 map to symbol code points
    // rather than to control characters.
    for (row r : {row{0, 0x0020}, row{1, 0x263A}, row{2, 0x263B}, row{3, 0x2665}, row{31, 0x25BC},
                  row{32, 0x0020}, row{'A', 0x0041}, row{127, 0x2302}, row{0x80, 0x00C7},
                  row{0xB0, 0x2591}, row{0xC9, 0x2554}, row{0xDB, 0x2588}, row{0xE1, 0x00DF},
                  row{0xFE, 0x25A0}, row{255, 0x0020}})
        EXPECT_EQ(gh::cp437_to_unicode[r.c], r.code_point) << r.c;
}

} // namespace
