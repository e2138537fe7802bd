// The world on a fresh runtime, driven from the test thread: tables, moves, the compass rose
// and the room descriptions as they land on page 0.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <queue>
#include <regex>
#include <string>
#include <string_view>
#include <utility>

#include "game/game_state.h"
#include "game/texts.h"
#include "game/world.h"
#include "runtime/core/shared_words.h"
#include "runtime/screen/text_output.h"
#include "runtime/strings/text_string.h"
#include "tests/support/hosted_runtime.h"
#include "tests/support/trimmed.h"

namespace gh {
namespace {

using testing::hosted_runtime;
using testing::trimmed;

// A zero length returns an empty string without reading text. Otherwise exactly length bytes are
// copied, with no terminator needed.
std::string as_string(const text_string* s) {
    return s->length == 0 ? std::string()
                          : std::string(reinterpret_cast<char*>(s->text), s->length);
}

// The order is north, east, south, west, the same as the columns of movements and the step table
// below. Index 0 is north.
constexpr std::array<std::string_view, 4> direction_words = {"NORTH", "EAST", "SOUTH", "WEST"};

// Each test starts from a reset state with the exits initialised, the player in room 1 holding the
// map, and a cleared screen. The hosted_runtime member exists before SetUp runs.
class world : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_game_state();
        init_exits();
        game.room = 1;
        game.has_map = 1;
        clear_screen();
    }

    hosted_runtime runtime;
};

// The check runs over rooms 1 to 20. A direction word must appear in a room's exit text exactly
// when movements gives that direction a nonzero target room.
TEST_F(world, exit_texts_name_exactly_the_directions_with_a_move) {
    for (int room = 1; room <= 20; ++room) {
        const std::string exits = as_string(game.exits.element(static_cast<float>(room)));
        EXPECT_EQ(exits, exit_texts[room - 1]) << "room " << room;
        for (int way = 0; way < 4; ++way) {
            const bool named = exits.find(direction_words[way]) != std::string::npos;
            EXPECT_EQ(named, movements[room - 1][way] != 0)
                << "room " << room << " " << direction_words[way];
        }
    }
}

// Every exit must step one square in its direction, and the opposite way must lead back. The
// opposite is (way + 2) % 4, which pairs north with south and east with west. For example, room 1
// at (0,0) goes west to (-1,0), which is room 8, and room 8's east exit leads back to 1.
TEST_F(world, every_move_lands_on_the_map_and_can_be_walked_back) {
    // The rooms laid out on a grid: east is +x, north is +y.
    const std::map<int, std::pair<int, int>> at = {
        {1, {0, 0}},    {2, {0, 1}},    {3, {1, 1}},    {4, {1, 0}},    {5, {1, -1}},
        {6, {0, -1}},   {7, {-1, -1}},  {8, {-1, 0}},   {9, {-1, 1}},   {10, {-2, 0}},
        {11, {-3, 0}},  {12, {-3, 1}},  {13, {-4, 0}},  {14, {-4, 1}},  {15, {-5, 1}},
        {16, {-2, -1}}, {17, {-2, -2}}, {18, {-2, -3}}, {19, {-1, -3}}, {20, {0, -3}}};
    const std::array<std::pair<int, int>, 4> step = {{{0, 1}, {1, 0}, {0, -1}, {-1, 0}}};
    for (int room = 1; room <= 20; ++room) {
        for (int way = 0; way < 4; ++way) {
            const int target = movements[room - 1][way];
            if (target == 0) continue;
            EXPECT_EQ(at.at(target).first, at.at(room).first + step[way].first) << room;
            EXPECT_EQ(at.at(target).second, at.at(room).second + step[way].second) << room;
            EXPECT_EQ(movements[target - 1][(way + 2) % 4], room)
                << room << " back from " << target;
        }
    }
}

TEST_F(world, the_crypt_is_seven_moves_from_the_entrance) {
    // This is a breadth-first search from room 1. The queue is FIFO, so the first distance set for
    // a room is its shortest one, and the contains check keeps it from being overwritten.
    std::map<int, int> distance = {{1, 0}};
    std::queue<int> next;
    next.push(1);
    while (!next.empty()) {
        const int room = next.front();
        next.pop();
        for (const uint8_t target : movements[room - 1])
            if (target != 0 && !distance.contains(target)) {
                distance[target] = distance[room] + 1;
                next.push(target);
            }
    }
    EXPECT_EQ(distance.size(), 20u); // every room can be reached
    EXPECT_EQ(distance[20], 7);

    // The path is 1, 8, 10, 16, 17, 18, 19, 20. On the grid that is (0,0) to (-2,0), then down to
    // (-2,-3), then east to (0,-3): seven moves.
    for (const direction way :
         {direction::west, direction::west, direction::south, direction::south, direction::south,
          direction::east, direction::east})
        EXPECT_TRUE(move_player(way));
    EXPECT_EQ(game.room, 20);
}

// Room 12 has only a south exit. The three blocked moves return false and leave the room, the
// screen and the cursor untouched. South then succeeds and reaches room 11.
TEST_F(world, a_move_without_an_exit_changes_nothing_and_prints_nothing) {
    game.room = 12;
    const std::string before = runtime.screen();
    for (const direction way : {direction::north, direction::east, direction::west}) {
        EXPECT_FALSE(move_player(way));
        EXPECT_EQ(game.room, 12);
    }
    EXPECT_EQ(runtime.screen(), before);
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_TRUE(move_player(direction::south));
    EXPECT_EQ(game.room, 11);
}

TEST_F(world, exits_outside_one_to_twenty_are_subscript_out_of_range) {
    struct probe {
        float index;
        int room; // 0: out of range
    };
    // The index is the nearest whole number, halves to even.
    for (const probe p : {probe{1, 1}, probe{20, 20}, probe{1.5f, 2}, probe{2.5f, 2},
                          probe{20.4f, 20}, probe{0.6f, 1}, probe{0, 0}, probe{21, 0}, probe{-1, 0},
                          probe{0.5f, 0}, probe{20.5f, 20}, probe{21.5f, 0}, probe{1e9f, 0}}) {
        text_string* element = game.exits.element(p.index);
        if (p.room == 0) {
            EXPECT_EQ(shared.pending_error.load(), 9u) << p.index;
            EXPECT_EQ(element->length, 0) << p.index;
        } else {
            EXPECT_EQ(shared.pending_error.load(), 0u) << p.index;
            EXPECT_EQ(as_string(element), exit_texts[p.room - 1]) << p.index;
        }
        // Both flags are cleared after each probe, so one probe's error cannot show up in the next
        // probe's check.
        shared.pending_error = 0;
        shared.event_pending = 0;
    }
}

// An empty north or south means no exit that way, and the row trims to nothing. The middle row is
// kept untrimmed.
struct compass_case {
    int room;
    std::string north, middle, south;
};

TEST_F(world, compass_rose_shows_the_rooms_exits) {
    const std::string blanks(38, ' ');
    const std::string left(texts::compass_left_bar), right(texts::compass_right_bar);
    // Room 1 has all four exits, room 12 only south, room 15 only east and room 20 only west. A
    // missing W or E leaves a blank in its cell.
    for (const compass_case& c : {
             compass_case{1, blanks + "N", left + "W + E" + right, blanks + "S"},
             compass_case{8, blanks + "N", left + "W + E" + right, blanks + "S"},
             compass_case{2, "", left + "W + E" + right, blanks + "S"},
             compass_case{12, "", left + "  +  " + right, blanks + "S"},
             compass_case{15, "", left + "  + E" + right, ""},
             compass_case{20, "", left + "W +  " + right, ""},
         }) {
        clear_screen();
        game.room = static_cast<float>(c.room);
        draw_compass();
        EXPECT_EQ(trimmed(runtime.row(1)), c.north) << "room " << c.room;
        // The middle row is compared without trimming. A row is 80 columns, as the next test
        // shows, so the left bar, the five cells and the right bar must fill it exactly. The left
        // bar is 36 columns wide.
        EXPECT_EQ(runtime.row(2), c.middle) << "room " << c.room;
        EXPECT_EQ(trimmed(runtime.row(3)), c.south) << "room " << c.room;
        // The full middle row moved the cursor down once: three rows, no empty one between.
        EXPECT_EQ(cursor_row(), 4) << "room " << c.room;
        EXPECT_EQ(cursor_column(), 1) << "room " << c.room;
    }
}

TEST_F(world, a_room_without_a_north_exit_still_prints_the_north_rows_blanks) {
    game.room = 15;
    // The "x" and the newline leave the cursor on row 2, where the compass's north row begins.
    print_string(new_string_from_text("x"));
    print_newline();
    draw_compass();
    // The north row's blanks stand where the x row was not: the compass starts on row 2.
    EXPECT_EQ(runtime.row(2), std::string(80, ' '));
    EXPECT_EQ(runtime.row(3).substr(0, 36), texts::compass_left_bar);
    EXPECT_EQ(cursor_row(), 5);
}

// This loop covers rooms 1 to 19. Each non-empty line of the room's text goes on the next row,
// empty lines add no row, and the cursor ends on the blank row below. Each call adds one move.
// Room 20 is checked separately because its text depends on the statue.
TEST_F(world, each_room_is_described_in_its_own_lines_and_counts_a_move) {
    for (int room = 1; room <= 19; ++room) {
        clear_screen();
        game.room = static_cast<float>(room);
        const float moves = game.moves;
        describe_room();
        int row = 1;
        for (const std::string_view line : texts::rooms[room - 1]) {
            if (line.empty()) continue;
            EXPECT_EQ(trimmed(runtime.row(row)), line) << "room " << room;
            ++row;
        }
        EXPECT_EQ(trimmed(runtime.row(row)), "") << "room " << room;
        EXPECT_EQ(cursor_row(), row) << "room " << room;
        EXPECT_EQ(game.moves, moves + 1) << "room " << room;
    }
}

TEST_F(world, the_crypt_mentions_the_statue_until_it_is_taken) {
    game.room = 20;
    describe_room();
    EXPECT_EQ(trimmed(runtime.row(1)), texts::rooms[19][0]);
    EXPECT_EQ(trimmed(runtime.row(2)), texts::rooms[19][1]);
    EXPECT_EQ(trimmed(runtime.row(3)), "");
    EXPECT_EQ(trimmed(runtime.row(4)), "A gold statue catches your eye. Resting upon his crypt.");
    EXPECT_EQ(cursor_row(), 5);

    clear_screen();
    game.has_statue = 1;
    // With the statue held, the statue line is no longer printed, and the cursor stops one row
    // higher, on row 4.
    describe_room();
    EXPECT_EQ(trimmed(runtime.row(2)), texts::rooms[19][1]);
    EXPECT_EQ(trimmed(runtime.row(4)), "");
    EXPECT_EQ(cursor_row(), 4);
    // The two describe_room calls add one move each, starting from the count the reset left.
    EXPECT_EQ(game.moves, 2);
}

TEST_F(world, an_error_in_a_step_is_reported_by_that_steps_check_and_play_goes_on) {
    // The error box is expected once for each compass step that reads the exit text, and play
    // continues after each one.
    game.room = 21; // no such room: every read of its exit text fails
    draw_compass();
    const auto boxes = runtime.boxes().boxes();
    // One box per failing step (the north, west, east and south tests), each answered Yes.
    ASSERT_EQ(boxes.size(), 4u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, "Unhandled Error #9");
        EXPECT_TRUE(std::regex_match(
            box.text, std::regex("Line:[1-9]\\d*\nSubscript out of range\nContinue\\?")))
            << box.text;
    }
    // The first two boxes differ in their line number, so each check reports from its own place.
    EXPECT_NE(boxes[0].text, boxes[1].text); // each step has its own number
    // The compass is still drawn, without letters.
    EXPECT_EQ(runtime.row(2), std::string(texts::compass_left_bar) + "  +  " +
                                  std::string(texts::compass_right_bar));
    EXPECT_EQ(cursor_row(), 4);
    // The errors were answered and play went on, so no error is left pending.
    EXPECT_EQ(shared.pending_error.load(), 0u);
}

} // namespace
} // namespace gh
