// Which command does what, with the conditions of the vocabulary, and the turn screen and the
// commands that act without waiting, on a fresh runtime driven from the test thread.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "game/game_flow.h"
#include "game/game_state.h"
#include "game/texts.h"
#include "game/vocabulary.h"
#include "game/world.h"
#include "runtime/screen/text_output.h"
#include "runtime/strings/text_string.h"
#include "tests/support/hosted_runtime.h"
#include "tests/support/trimmed.h"

namespace gh {
namespace {

using testing::hosted_runtime;
using testing::trimmed;

class vocabulary_fixture : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_game_state();
        init_exits();
        game.room = 1;
        game.has_map = 1;
        clear_screen();
    }

    // Sets the statue flag and room, stores the command in game.command and returns the row
    // find_row picks for that state, or null when none matches. The view's size is passed
    // explicitly because a string_view need not end in a null. The temp_mark and
    // release_temporaries pair brackets the temporary string built from it.
    const vocabulary_row* row_for(std::string_view command, float statue, float room) {
        game.has_statue = statue;
        game.room = room;
        const int32_t mark = temp_mark();
        assign_string(game.command, new_string_from_literal(command.data(),
                                                            static_cast<int32_t>(command.size())));
        release_temporaries(mark, 0);
        const statements s;
        return find_row(s);
    }

    hosted_runtime runtime;
};

// A command tried with a given statue flag and room. An empty expected means no row may match. The
// field way is compared only when expected is action::go, so its default of north lets the other
// cases leave it out.
struct vocabulary_case {
    std::string_view command;
    float statue, room;
    std::optional<action> expected;
    direction way = direction::north; // checked for action::go
};

// The conditional cases expect the following. EXAMINE STATUE needs only the statue, in any room.
// RETURN STATUE needs the statue in room 20. LEAVE CRYPT needs the statue in room 1. TAKE STATUE
// needs room 20 without the statue.
TEST_F(vocabulary_fixture, every_text_and_condition) {
    const std::optional<action> none;
    const vocabulary_case cases[] = {
        // Rows without a condition act in any room, with or without the statue.
        {"END", 0, 1, action::quit},
        {"QUIT", 1, 20, action::quit},
        {"EXIT", 0, 7, action::quit},
        {"Q", 0, 1, action::quit},
        {"HELP", 0, 1, action::help},
        {"H", 1, 20, action::help},
        {"LOOK AROUND", 0, 1, action::look},
        {"LOOK", 0, 5, action::look},
        {"L", 1, 20, action::look},
        {"INVENTORY", 0, 1, action::inventory},
        {"INV", 0, 1, action::inventory},
        {"ITEMS", 1, 3, action::inventory},
        {"I", 0, 1, action::inventory},
        {"GO NORTH", 0, 1, action::go, direction::north},
        {"NORTH", 0, 12, action::go, direction::north}, // the move itself may then find no exit
        {"N", 1, 1, action::go, direction::north},
        {"GO EAST", 0, 1, action::go, direction::east},
        {"EAST", 0, 1, action::go, direction::east},
        {"E", 0, 1, action::go, direction::east},
        {"GO SOUTH", 0, 1, action::go, direction::south},
        {"SOUTH", 0, 1, action::go, direction::south},
        {"S", 0, 1, action::go, direction::south},
        {"GO WEST", 0, 1, action::go, direction::west},
        {"WEST", 0, 1, action::go, direction::west},
        {"W", 0, 1, action::go, direction::west},
        {"EXAMINE MAP", 0, 1, action::examine_map},
        {"READ MAP", 1, 20, action::read_map},
        // Rows with a condition: met, then each way of not meeting it.
        {"EXAMINE STATUE", 1, 4, action::examine_statue},
        {"EXAMINE STATUE", 0, 20, none},
        {"RETURN STATUE", 1, 20, action::return_statue},
        {"RETURN STATUE", 0, 20, none},
        {"RETURN STATUE", 1, 1, none},
        {"LEAVE CRYPT", 1, 1, action::leave_crypt},
        {"LEAVE CRYPT", 0, 1, none},
        {"LEAVE CRYPT", 1, 20, none},
        {"TAKE STATUE", 0, 20, action::take_statue},
        {"TAKE STATUE", 1, 20, none},
        {"TAKE STATUE", 0, 1, none},
        // Only the exact text matches.
        {"", 0, 1, none},
        {"GO  NORTH", 0, 1, none},
        {"look", 0, 1, none},
        {"LOOK ", 0, 1, none},
        {"NORTHWEST", 0, 1, none},
        {"USE MAP", 0, 1, none},
        {"?", 0, 1, none},
        {"QUIT NOW", 0, 1, none},
    };
    // The same command recurs under different conditions, so the trace names the command, statue
    // and room of each failing case.
    for (const vocabulary_case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << '"' << c.command << "\" statue " << c.statue << " room " << c.room);
        const vocabulary_row* row = row_for(c.command, c.statue, c.room);
        // Both sides are compared as optionals, so a wrong action and a missing or unexpected row
        // fail the same expectation. For example, "TAKE STATUE" with statue 1 in room 20 must give
        // nullopt.
        EXPECT_EQ(row ? std::optional(row->act) : std::nullopt, c.expected);
        if (row && row->act == action::go) {
            // The directions are compared as ints so that gtest can print them.
            EXPECT_EQ(int(row->way), int(c.way));
        }
    }
}

// row_for only prepares game.command, the statue flag and the room. Its returned row is ignored
// here, and handle_command acts on that state. Room 1 west leads to room 8. North from room 12 has
// no exit, so the room stays 12.
TEST_F(vocabulary_fixture, a_move_command_moves_without_printing) {
    row_for("GO WEST", 0, 1);
    handle_command(statements{});
    EXPECT_EQ(game.room, 8);
    row_for("N", 0, 12);
    handle_command(statements{});
    EXPECT_EQ(game.room, 12); // no exit north: nothing happens
    // All 25 rows stay blank, so neither the successful move nor the failed one printed anything.
    for (int r = 1; r <= 25; ++r)
        EXPECT_EQ(trimmed(runtime.row(r)), "") << r;
}

TEST_F(vocabulary_fixture, taking_the_statue_once) {
    // The cursor starts on row 3. The message lands there and leaves the cursor on row 4.
    locate_cursor(3, 1, 0, 0, 0, 3);
    row_for("TAKE STATUE", 0, 20);
    handle_command(statements{});
    EXPECT_EQ(game.has_statue, 1);
    EXPECT_EQ(trimmed(runtime.row(3)), "You take the statue. But feel a sickness come over you.");
    EXPECT_EQ(cursor_row(), 4);

    // A second time in the crypt it is gone already: nothing is printed.
    clear_screen();
    // The vocabulary table expects no row for TAKE STATUE while the statue is held. Nothing is
    // printed, and the cursor stays on row 1, where clear_screen left it.
    row_for("TAKE STATUE", 1, 20);
    handle_command(statements{});
    EXPECT_EQ(game.has_statue, 1);
    for (int r = 1; r <= 25; ++r)
        EXPECT_EQ(trimmed(runtime.row(r)), "") << r;
    EXPECT_EQ(cursor_row(), 1);
}

// The turn screen row by row, as the prompt finds it.
std::vector<std::string> expected_turn_screen(std::string_view moves, const std::string& north,
                                              const std::string& middle, const std::string& south,
                                              const std::vector<std::string>& description) {
    // There are fifteen fixed rows: the title block on rows 3 to 6, the compass on rows 8 to 10,
    // the help hint on row 12 and the moves on row 14. The description starts on row 16 and the
    // ">" follows it. With two description lines the prompt is on row 18, and with four it is on
    // row 20.
    std::vector<std::string> rows = {"",
                                     "",
                                     std::string(texts::title),
                                     std::string(texts::written_by),
                                     std::string(texts::author),
                                     std::string(texts::year_notice),
                                     "",
                                     north,
                                     middle,
                                     south,
                                     "",
                                     "If you are stuck just type HELP.",
                                     "",
                                     "Moves: " + std::string(moves),
                                     ""};
    rows.insert(rows.end(), description.begin(), description.end());
    rows.push_back(">");
    // The list is padded to 25 entries, so expected[r - 1] pairs with screen row r for every row.
    while (rows.size() < 25)
        rows.push_back("");
    return rows;
}

TEST_F(vocabulary_fixture, turn_screen_rows) {
    // The 38 blanks put the N and S letters in column 39, below and above the "+" of the middle
    // row.
    const std::string blanks(38, ' ');
    const std::string left(texts::compass_left_bar), right(texts::compass_right_bar);

    game.room = 1;
    turn_screen(statements{});
    auto expected =
        expected_turn_screen("0", blanks + "N", left + "W + E" + right, blanks + "S",
                             {std::string(texts::rooms[0][0]), std::string(texts::rooms[0][1])});
    for (int r = 1; r <= 25; ++r)
        EXPECT_EQ(trimmed(runtime.row(r)), expected[r - 1]) << "row " << r;
    // "Moves:", the counter with its sign blank, and one blank after it.
    EXPECT_EQ(runtime.row(14).substr(0, 10), "Moves: 0  ");
    // The cursor waits on column 3, after the ">" and one blank.
    EXPECT_EQ(runtime.row(18).substr(0, 3), ">  ");
    EXPECT_EQ(cursor_row(), 18);
    EXPECT_EQ(cursor_column(), 3);

    game.room = 20;
    game.moves = 12;
    turn_screen(statements{});
    // Room 20 has no north or south exit, so those rows trim to empty and the middle row lacks its
    // E.
    expected =
        expected_turn_screen("12", "", left + "W +  " + right, "",
                             {std::string(texts::rooms[19][0]), std::string(texts::rooms[19][1]),
                              "", "A gold statue catches your eye. Resting upon his crypt."});
    for (int r = 1; r <= 25; ++r)
        EXPECT_EQ(trimmed(runtime.row(r)), expected[r - 1]) << "row " << r;
    EXPECT_EQ(cursor_row(), 20);
    // The screen shows 12, yet game.moves ends at 13, so the Moves row is printed before the count
    // goes up.
    EXPECT_EQ(game.moves, 13);
}

} // namespace
} // namespace gh
