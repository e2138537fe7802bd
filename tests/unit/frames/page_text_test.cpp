// The page as lines to read: its rows, and the rule for which rows are new to a reader.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/frames/page_text.h"

namespace gh {
namespace {

using rows = std::vector<std::string>;

TEST(page_rows, are_the_characters_with_nul_as_blank_and_trailing_blanks_cut) {
    // 0xFF is the no-break space: blank at the end, kept inside.
    page_picture page;
    page.width = 4;
    page.height = 3;
    // Row 0 loses its two trailing spaces. Row 1 shows its first NUL as a blank and cuts the two
    // at its end. Row 2 keeps its inner 0xFF and drops the last one.
    const std::string characters =
        std::string("ab  ") + std::string("\0x\0\0", 4) + "\xB3\xFF\xC4\xFF";
    for (const char c : characters) {
        page.cells.push_back(static_cast<uint8_t>(c));
        // Every character byte is followed by this attribute byte, and the expected rows hold only
        // the characters.
        page.cells.push_back(0x1E); // attributes play no part
    }
    EXPECT_EQ(page_rows(page), (rows{"ab", " x", "\xB3\xFF\xC4"}));
}

// moved changes rows 4 and 6 and clears row 7. With rows 1 and 8 left out, the expected lines are
// the two changed rows with one empty line for blank row 5 between them, and the cleared row adds
// nothing.
TEST(new_lines, table) {
    const rows turn = {"", "  9:59.5", "   Title",   "",  "Moves: 0",
                       "", "A room.",  "Its smell.", "> "};
    rows moved = turn;
    moved[4] = "Moves: 1";
    moved[6] = "Another room.";
    moved[7] = "";
    // Sized to turn, this marks the countdown in row 1 and the prompt in row 8. Other cases pass a
    // shorter vector or none, and rows past its end are still read, as the last case's "b" shows.
    std::vector<bool> countdown_and_prompt(turn.size());
    countdown_and_prompt[1] = countdown_and_prompt[8] = true;
    const struct {
        const char* name;
        rows seen, now;
        std::vector<bool> left_out;
        rows lines;
    } cases[] = {
        {"a first screen: paragraphs with one empty line between, none around",
         {},
         {"", "", "Once upon", "a time", "", "", "", "the end", "", ""},
         {},
         {"Once upon", "a time", "", "the end"}},
        {"nothing new", turn, turn, {}, {}},
        {"the countdown and the prompt left out",
         {},
         turn,
         countdown_and_prompt,
         {"   Title", "", "Moves: 0", "", "A room.", "Its smell."}},
        {"only the changed rows, a paragraph break where blank rows lie between them",
         turn,
         moved,
         countdown_and_prompt,
         {"Moves: 1", "", "Another room."}},
        {"unchanged rows between two new ones without a blank: no break",
         {"a", "b", "c"},
         {"A", "b", "C"},
         {},
         {"A", "C"}},
        {"an unchanged blank row between still breaks",
         {"a", "", "c"},
         {"A", "", "C"},
         {},
         {"A", "", "C"}},
        {"a row cleared gives nothing", {"a", "b"}, {"a", ""}, {}, {}},
        {"rows beyond what was seen count as blank before",
         {"a"},
         {"a", "b", "", "c"},
         {},
         {"b", "", "c"}},
        {"no-break spaces are blank", {}, {"a", " \xFF", "b"}, {}, {"a", "", "b"}},
        {"a left-out row is no paragraph break",
         {},
         {"a", "12:00", "b"},
         {false, true},
         {"a", "b"}},
    };
    // seen may be empty or shorter than now, and rows beyond its end count as blank before.
    for (const auto& c : cases)
        EXPECT_EQ(new_lines(c.seen, c.now, c.left_out), c.lines) << c.name;
}

// The table accepts leading blanks, minutes, a colon, seconds and an optional fraction. The
// fraction is cut rather than rounded (0:59.999 gives 59 seconds), zero minutes are left out, 1
// takes the singular, and under a second reads "less than a second". Trailing text, 60 seconds, a
// missing part, four-digit minutes or an exponent give none.
TEST(countdown_in_words, a_countdown_row_in_words_and_other_rows_none) {
    const struct {
        const char* row;
        const char* words; // nullptr: no countdown
    } cases[] = {
        {"                               9:41.3", "9 minutes 41 seconds"},
        {"  10:0", "10 minutes"},
        {"   1:1", "1 minute 1 second"},
        {"   2:05.5", "2 minutes 5 seconds"},
        {"   0:09.5", "9 seconds"},
        {"   0:59.999", "59 seconds"},
        {"   0:0.4", "less than a second"},
        {"   0:0", "less than a second"},
        {"Moves: 1", nullptr},
        {"", nullptr},
        {"12:30 is lunch", nullptr},
        {"1:60", nullptr},
        {":30", nullptr},
        {"1:", nullptr},
        {"1:3.", nullptr},
        {"1234:00", nullptr},
        {"6:02.842171E-14", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> words = countdown_in_words(c.row);
        // gtest evaluates the streamed message only on failure, so *words is read only when a
        // value came back.
        if (c.words)
            EXPECT_EQ(words, std::string(c.words)) << c.row;
        else
            EXPECT_FALSE(words) << c.row << " -> " << *words;
    }
}

} // namespace
} // namespace gh
