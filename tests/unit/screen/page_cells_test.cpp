// move_cells is memmove done in relaxed atomic stores: the same bytes must come out for every
// overlap, direction and alignment, the word path included.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/screen/page_cells.h"

namespace gh {
namespace {

TEST(page_cells, move_cells_gives_what_memmove_gives) {
    struct move {
        std::size_t to, from, bytes;
    };
    const move moves[] = {
        {0, 160, 3840},                // a scroll by one row: word path forwards
        {160, 0, 3840},                // overlapping the other way: word path backwards
        {0, 4096, 4000},               // one page onto another, no overlap
        {4096, 0, 4000}, {0, 3, 100},  // too close for words
        {3, 0, 100},     {1, 17, 101}, // unaligned
        {17, 1, 101},    {8, 0, 13},   // exactly a word apart, a ragged end
        {0, 8, 13},      {5, 5, 50},   // onto itself
        {0, 0, 0},
    };
    for (const move& m : moves) {
        SCOPED_TRACE(std::to_string(m.from) + " to " + std::to_string(m.to) + ", " +
                     std::to_string(m.bytes) + " bytes");
        std::vector<uint8_t> ours(9000), theirs(9000);
        for (std::size_t i = 0; i < ours.size(); ++i)
            ours[i] = theirs[i] = static_cast<uint8_t>(i * 7 + i / 251);
        alignas(8) static uint8_t scratch[9008];
        uint8_t* base = scratch; // 8-aligned, so that offsets decide the alignment
        std::memcpy(base, ours.data(), ours.size());
        move_cells(base + m.to, base + m.from, m.bytes);
        std::memmove(theirs.data() + m.to, theirs.data() + m.from, m.bytes);
        EXPECT_EQ(std::memcmp(base, theirs.data(), theirs.size()), 0);
    }
}

TEST(page_cells, fill_cells_writes_character_and_attribute_pairs_only) {
    std::vector<uint8_t> row(164, 0xEE);
    fill_cells(row.data() + 2, 80, 32, 0x1F);
    EXPECT_EQ(row[0], 0xEE);
    EXPECT_EQ(row[1], 0xEE);
    for (std::size_t i = 2; i < 162; i += 2) {
        EXPECT_EQ(row[i], 32) << i;
        EXPECT_EQ(row[i + 1], 0x1F) << i;
    }
    EXPECT_EQ(row[162], 0xEE);
    EXPECT_EQ(row[163], 0xEE);
}

} // namespace
} // namespace gh
