// The game's own texts keep the widths and shapes the screens are laid out for.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "game/texts.h"

namespace gh {
namespace {

std::vector<std::size_t> lengths(const auto& lines) {
    std::vector<std::size_t> result;
    for (const std::string_view line : lines)
        result.push_back(line.size());
    return result;
}

TEST(game_texts, story_lines_have_their_exact_lengths) {
    EXPECT_EQ(lengths(texts::introduction), (std::vector<std::size_t>{65, 67, 64, 25}));
    EXPECT_EQ(lengths(texts::good_ending), (std::vector<std::size_t>{71, 69, 42}));
    EXPECT_EQ(lengths(texts::bad_ending), (std::vector<std::size_t>{69, 37}));
    EXPECT_TRUE(texts::bad_ending[1].ends_with("Pity."));
    EXPECT_EQ(texts::thanks, "Thank you for playing!");
}

TEST(game_texts, story_lines_carry_no_padding) {
    // The lengths are the words' own: no line starts or ends with a blank.
    std::vector<std::string_view> all(texts::introduction.begin(), texts::introduction.end());
    all.insert(all.end(), texts::good_ending.begin(), texts::good_ending.end());
    all.insert(all.end(), texts::bad_ending.begin(), texts::bad_ending.end());
    for (const std::string_view line : all) {
        EXPECT_NE(line.front(), ' ') << line;
        EXPECT_NE(line.back(), ' ') << line;
    }
}

TEST(game_texts, title_block_keeps_its_indentation) {
    struct row {
        std::string_view text;
        std::size_t blanks;
    };
    for (const row& r : {row{texts::title, 31}, row{texts::written_by, 33}, row{texts::author, 33},
                         row{texts::year_notice, 29}}) {
        EXPECT_EQ(r.text.find_first_not_of(' '), r.blanks) << r.text;
        EXPECT_LE(r.text.size(), 80u) << r.text;
    }
    EXPECT_EQ(texts::title.substr(31), "Gravenhold");
    EXPECT_EQ(texts::written_by.substr(33), "Written by");
    EXPECT_GT(texts::author.size(), 33u + 3); // a name, not a letter or two
    // The notice carries a year: four digits in a row.
    const std::string notice(texts::year_notice.substr(29));
    bool has_year = false;
    for (std::size_t i = 0; i + 4 <= notice.size(); ++i)
        has_year =
            has_year || notice.substr(i, 4).find_first_not_of("0123456789") == std::string::npos;
    EXPECT_TRUE(has_year) << notice;
}

TEST(game_texts, room_descriptions_fit_their_rows_and_counts) {
    // Lines per room, room 1 first (room 20's empty line and statue line come on top).
    const std::vector<std::size_t> expected_counts = {2, 2, 2, 2, 1, 1, 2, 1, 2, 1,
                                                      1, 1, 1, 2, 1, 2, 1, 2, 2, 2};
    for (std::size_t room = 0; room < texts::rooms.size(); ++room) {
        std::size_t count = 0;
        for (const std::string_view line : texts::rooms[room]) {
            if (line.empty()) continue;
            ++count;
            EXPECT_LE(line.size(), 76u) << "room " << room + 1 << ": " << line;
        }
        EXPECT_EQ(count, expected_counts[room]) << "room " << room + 1;
    }
    EXPECT_EQ(texts::rooms[11][0], "A deadend, great.");
    EXPECT_EQ(texts::statue_on_crypt, "A gold statue catches your eye. Resting upon his crypt.");
}

TEST(game_texts, compass_pieces_make_a_full_row) {
    EXPECT_EQ(texts::compass_left_bar.size(), 36u);
    EXPECT_EQ(texts::compass_right_bar.size(), 39u);
    EXPECT_EQ(texts::compass_left_bar.size() + 1 + texts::compass_centre.size() + 1 +
                  texts::compass_right_bar.size(),
              80u);
}

} // namespace
} // namespace gh
