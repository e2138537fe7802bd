// Glyph rows drawn as spans: every row pattern, in both cell widths, by the vector path this
// processor takes and by the portable one, pixel for pixel against the bits.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/frames/glyph_spans.h"

namespace gh {
namespace {

constexpr uint32_t ink = 0xFF55FF55u;
constexpr uint32_t paper = 0xFF0000AAu;

// Cells 0..255 in a row, cell c's one glyph row holding the pattern c; a stray 1-pixel
// offset of the row start shows that the spans do not rely on the frame's alignment.
void expect_every_pattern(int32_t glyph_width, bool portable) {
    static uint8_t patterns[256][16];
    std::vector<cell_to_draw> cells(256);
    for (int c = 0; c < 256; ++c) {
        patterns[c][0] = static_cast<uint8_t>(c);
        cells[c] = {ink, paper, c * glyph_width, patterns[c]};
    }
    const std::size_t stride = 256 * static_cast<std::size_t>(glyph_width) + 1;
    std::vector<uint32_t> frame(stride + 1, 0);
    if (portable)
        draw_text_row_portable(frame.data() + 1, stride, cells.data(), 256, glyph_width, 1);
    else
        draw_text_row(frame.data() + 1, stride, cells.data(), 256, glyph_width, 1);
    EXPECT_EQ(frame[0], 0u) << "nothing before the row";
    for (int c = 0; c < 256; ++c)
        for (int i = 0; i < glyph_width; ++i) {
            const int bit = glyph_width == 8 ? i : i / 2;
            const uint32_t expected = (c & (0x80 >> bit)) ? ink : paper;
            ASSERT_EQ(frame[1 + c * glyph_width + i], expected)
                << "pattern " << c << " pixel " << i << (portable ? " (portable)" : "");
        }
    EXPECT_EQ(frame[stride], 0u) << "nothing after the row";
}

TEST(glyph_spans, every_row_pattern_in_both_widths_on_both_paths) {
    for (int32_t width : {8, 16})
        for (bool portable : {false, true}) {
            SCOPED_TRACE(width);
            expect_every_pattern(width, portable);
        }
}

} // namespace
} // namespace gh
