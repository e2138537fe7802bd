// The whole game on a real program thread, played with keys as the window would send them.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_main.h"
#include "game/texts.h"
#include "runtime/core/shared_words.h"
#include "runtime/screen/image_record.h"
#include "tests/support/hosted_runtime.h"
#include "tests/support/trimmed.h"

namespace gh {
namespace {

using testing::hosted_options;
using testing::hosted_runtime;
using testing::trimmed;

// The text shown on row 25 once the game has ended and is waiting for its last key.
const std::string closing_prompt = "Press any key to continue";

// A game in progress, with the helpers a player's test needs.
class player {
  public:
    // options are passed through to the runtime, such as the starting time of day.
    explicit player(hosted_options options = {}) : runtime(options) {}

    // Starts the game and gets past the introduction to the first prompt.
    void begin() {
        // Row 6 showing the last line of the introduction means the introduction is complete; a
        // space leaves it, and waiting for the prompt makes sure the first turn screen is ready
        // before any command is typed.
        runtime.start(game_main);
        ASSERT_TRUE(runtime.wait_for_row(6, texts::introduction[3]));
        runtime.press(' ');
        ASSERT_TRUE(runtime.wait_for_prompt());
    }

    // Types a command and Enter at the prompt.
    void enter(std::string_view command) { ASSERT_TRUE(runtime.command(command)); }

    // Types a command, waits for the screen it shows, returns that screen's rows (trimmed),
    // then dismisses it with one key press.
    std::vector<std::string> screen(std::string_view command, std::string_view shows) {
        // Waiting until the program waits for a key means the screen is fully drawn before its
        // rows are read; 'x' then dismisses it.
        enter(command);
        EXPECT_TRUE(runtime.wait_for_text(shows)) << command;
        EXPECT_TRUE(runtime.wait_until_waiting_for_key()) << command;
        const std::vector<std::string> rows = trimmed_rows();
        runtime.press('x');
        return rows;
    }

    // Each row is trimmed so that comparisons ignore padding blanks.
    std::vector<std::string> trimmed_rows() const {
        std::vector<std::string> rows;
        for (const std::string& row : runtime.rows())
            rows.push_back(trimmed(row));
        return rows;
    }

    // The room whose description the turn screen shows (0 when none is there).
    int room_shown() const {
        // Waits for the prompt so the turn screen is complete, then matches row 16 against the
        // first line of each room; room numbers start at 1, so texts::rooms[0] is room 1.
        EXPECT_TRUE(runtime.wait_for_prompt());
        const std::string first = trimmed(runtime.row(16));
        for (std::size_t room = 0; room < texts::rooms.size(); ++room)
            if (first == texts::rooms[room][0]) return static_cast<int>(room) + 1;
        return 0;
    }

    // The moves counter as the turn screen shows it.
    std::string moves_shown() const {
        // Row 14 holds the counter, e.g. "Moves: 0".
        EXPECT_TRUE(runtime.wait_for_prompt());
        return trimmed(runtime.row(14));
    }

    // Waits for the closing prompt, answers it, and expects the program to have ended.
    void close() {
        // The program must still be running while the closing prompt waits; only the key ends it,
        // and it must then have asked to exit.
        ASSERT_TRUE(runtime.wait_for_row(25, closing_prompt));
        ASSERT_TRUE(runtime.wait_until_waiting_for_key());
        EXPECT_FALSE(runtime.finished());
        runtime.press(' ');
        EXPECT_TRUE(runtime.wait_finished());
        EXPECT_EQ(shared.exit_requested.load(), 1);
    }

    // Each move is entered at the prompt with no screen read in between; enter asserts that the
    // command was typed.
    void walk(std::initializer_list<std::string_view> moves) {
        for (const std::string_view move : moves)
            enter(move);
    }

    hosted_runtime runtime;
};

// All 25 rows are compared, and rows past the end of expected must be blank; shown must hold at
// least 25 rows.
void expect_rows(const std::vector<std::string>& shown, const std::vector<std::string>& expected) {
    for (std::size_t r = 0; r < 25; ++r)
        EXPECT_EQ(shown[r], r < expected.size() ? expected[r] : "") << "row " << r + 1;
}

// N and S sit in column 39, after 38 blanks; middle_row puts the west and east letters, or a blank
// where there is no exit, between the bars around " + ".
const std::string north_row = std::string(38, ' ') + "N";
const std::string south_row = std::string(38, ' ') + "S";
std::string middle_row(std::string_view west, std::string_view east) {
    return std::string(texts::compass_left_bar) + std::string(west) + " + " + std::string(east) +
           std::string(texts::compass_right_bar);
}

TEST(play, introduction_then_the_first_turn_screen) {
    player game;
    game.runtime.start(game_main);
    ASSERT_TRUE(game.runtime.wait_for_row(6, texts::introduction[3]));
    expect_rows(game.trimmed_rows(),
                {"", "", std::string(texts::introduction[0]), std::string(texts::introduction[1]),
                 std::string(texts::introduction[2]), std::string(texts::introduction[3])});
    // Everything in green on black, blank cells too.
    for (const auto& [r, c] : {std::pair{1, 1}, {3, 1}, {3, 70}, {25, 80}})
        EXPECT_EQ(game.runtime.attribute_at(r, c), make_attribute(2, 0)) << r << "," << c;

    // Any key leaves the introduction; 'x' is not a command here.
    game.runtime.press('x');
    ASSERT_TRUE(game.runtime.wait_for_prompt());
    // Holding the program thread keeps the countdown from changing while the rows are read
    // together.
    ASSERT_TRUE(game.runtime.hold_program());
    const std::vector<std::string> rows = game.trimmed_rows();
    const std::string countdown = rows[1];
    game.runtime.release_program();

    // Row 2 has 31 blanks and then either "  10:0" for the full 600 seconds or a time shortly
    // below it, such as "   9:59.5".
    EXPECT_TRUE(std::regex_match(countdown, std::regex(" {31}(  10:0|   9:5\\d(\\.\\d+)?)")))
        << countdown;
    expect_rows(rows, {"", countdown, std::string(texts::title), std::string(texts::written_by),
                       std::string(texts::author), std::string(texts::year_notice), "", north_row,
                       middle_row("W", "E"), south_row, "", "If you are stuck just type HELP.", "",
                       "Moves: 0", "", std::string(texts::rooms[0][0]),
                       std::string(texts::rooms[0][1]), ">"});
    // Read untrimmed, so the counter must be followed by a blank.
    EXPECT_EQ(game.runtime.row(14).substr(0, 9), "Moves: 0 ");
    // Column 3 of row 18 lies after the prompt sign; the input area is green on black too.
    EXPECT_EQ(game.runtime.attribute_at(18, 3), make_attribute(2, 0));
}

TEST(play, the_shortest_way_to_the_crypt_and_the_statue_returned) {
    player game;
    game.begin();
    EXPECT_EQ(game.screen("INVENTORY", "PRESS ANY KEY"),
              (std::vector<std::string>{"INVENTORY...",
                                        "",
                                        std::string(texts::inventory_map),
                                        "",
                                        "PRESS ANY KEY...",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        ""}));

    // Seven moves from the entrance lead to room 20, the crypt.
    game.walk({"WEST", "WEST", "SOUTH", "SOUTH", "SOUTH", "EAST", "EAST"});
    EXPECT_EQ(game.room_shown(), 20);
    std::vector<std::string> rows = game.trimmed_rows();
    // Only a west exit: the north and south rows stay blank and the east place holds a blank.
    EXPECT_EQ(rows[7], "");
    EXPECT_EQ(rows[8], middle_row("W", " "));
    EXPECT_EQ(rows[9], "");
    EXPECT_EQ(rows[16], texts::rooms[19][1]);
    EXPECT_EQ(rows[17], "");
    // The statue line sits on row 19 with the prompt below it on row 20.
    EXPECT_EQ(rows[18], texts::statue_on_crypt);
    EXPECT_EQ(rows[19], ">");

    // Nothing to examine or return before the statue is taken: the next turn comes.
    game.enter("EXAMINE STATUE");
    game.enter("RETURN STATUE");
    // INVENTORY, the seven moves and the two commands just above each counted one: 1 + 7 + 2 = 10.
    EXPECT_EQ(game.moves_shown(), "Moves: 10");

    // Once the statue is taken its line is gone and the prompt moves up to row 19.
    game.enter("TAKE STATUE");
    EXPECT_EQ(game.room_shown(), 20);
    rows = game.trimmed_rows();
    EXPECT_EQ(rows[17], "");
    EXPECT_EQ(rows[18], ">");
    EXPECT_EQ(game.screen("I", "PRESS ANY KEY"),
              (std::vector<std::string>{"INVENTORY...",
                                        "",
                                        std::string(texts::inventory_statue),
                                        std::string(texts::inventory_map),
                                        "",
                                        "PRESS ANY KEY...",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        ""}));
    // The examine screen shows the statue's description on its first row.
    EXPECT_EQ(game.screen("EXAMINE STATUE", "cob webs")[0], texts::examine_statue);

    game.enter("RETURN STATUE");
    ASSERT_TRUE(game.runtime.wait_for_row(25, closing_prompt));
    // The keys of the command answered the ending's own wait; the closing prompt waits now.
    std::vector<std::string> expected(texts::good_ending.begin(), texts::good_ending.end());
    expected.push_back("");
    expected.push_back("Thank you for playing!");
    // The good ending's lines, a blank row and the thanks, padded with blank rows to 24 so that
    // the closing prompt is row 25.
    expected.resize(24);
    expected.push_back(closing_prompt);
    expect_rows(game.trimmed_rows(), expected);
    game.close();
}

TEST(play, carrying_the_statue_out_of_the_entrance) {
    player game;
    game.begin();
    game.enter("LEAVE CRYPT"); // nothing without the statue
    game.walk({"W", "W", "S", "S", "S", "E", "E", "TAKE STATUE", "W", "W", "N", "N", "N", "E"});
    EXPECT_EQ(game.room_shown(), 8);
    game.enter("LEAVE CRYPT"); // not yet at the entrance
    game.enter("E");
    EXPECT_EQ(game.room_shown(), 1);
    // LEAVE CRYPT, the fourteen moves, the second LEAVE CRYPT and E: 1 + 14 + 1 + 1 = 17.
    EXPECT_EQ(game.moves_shown(), "Moves: 17");

    game.enter("LEAVE CRYPT");
    ASSERT_TRUE(game.runtime.wait_for_row(25, closing_prompt));
    // Leaving with the statue gives the bad ending, laid out like the good one above.
    std::vector<std::string> expected(texts::bad_ending.begin(), texts::bad_ending.end());
    expected.push_back("");
    expected.push_back("Thank you for playing!");
    expected.resize(24);
    expected.push_back(closing_prompt);
    expect_rows(game.trimmed_rows(), expected);
    game.close();
}

// The whole walk typed faster than the passes take it: every command after the first is typed
// ahead, its key presses gone with the keys pressed before its prompt. The ending must still
// come with its closing prompt, which alone waits for the player.
TEST(play, a_walk_typed_in_one_burst_ends_at_the_closing_prompt) {
    player game;
    game.begin();
    // The program is held while the whole walk is typed, so every key is queued before the game
    // sees any of them.
    ASSERT_TRUE(game.runtime.hold_program());
    game.runtime.type("w\rw\rs\rs\rs\re\re\rtake statue\rreturn statue\r");
    game.runtime.release_program();
    ASSERT_TRUE(game.runtime.wait_for_row(25, closing_prompt));
    // Row 1 shows the first line of the good ending, so the burst reached the statue's return.
    EXPECT_EQ(trimmed(game.runtime.row(1)), texts::good_ending[0]);
    game.close();
}

TEST(play, each_word_for_quitting) {
    // Lower case and surrounding blanks are accepted too; each word gets a new game.
    for (const std::string_view word : {"END", "QUIT", "exit", " q "}) {
        player game;
        game.begin();
        game.enter(word);
        ASSERT_TRUE(game.runtime.wait_for_row(25, closing_prompt)) << word;
        // The last turn screen stays, with the command as it was typed, in upper case.
        const std::vector<std::string> rows = game.trimmed_rows();
        EXPECT_EQ(rows[2], texts::title) << word;
        EXPECT_EQ(rows[15], texts::rooms[0][0]) << word;
        // The echo is upper-cased, so " q " is expected as "> Q" once trimmed.
        std::string echoed(word);
        for (char& c : echoed)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(rows[17], trimmed("> " + echoed)) << word;
        game.close();
    }
}

TEST(play, every_command_of_any_kind_counts_a_move) {
    player game;
    game.begin();
    EXPECT_EQ(game.moves_shown(), "Moves: 0");
    game.enter("NORTH");
    EXPECT_EQ(game.moves_shown(), "Moves: 1");
    EXPECT_EQ(game.room_shown(), 2);
    // A move with no exit still counts, and the room stays 2.
    game.enter("NORTH"); // no exit: the turn passes all the same
    EXPECT_EQ(game.moves_shown(), "Moves: 2");
    EXPECT_EQ(game.room_shown(), 2);
    game.enter("XYZZY");
    EXPECT_EQ(game.moves_shown(), "Moves: 3");
    // Even an empty command counts as a move.
    game.enter("");
    EXPECT_EQ(game.moves_shown(), "Moves: 4");
    game.screen("LOOK", "PRESS ANY KEY");
    EXPECT_EQ(game.moves_shown(), "Moves: 5");
    game.screen("READ MAP", "smudged");
    EXPECT_EQ(game.moves_shown(), "Moves: 6");
}

TEST(play, commands_are_upper_cased_and_trimmed_but_inner_blanks_stay) {
    player game;
    game.begin();
    EXPECT_EQ(game.screen("  look  ", "PRESS ANY KEY")[0], "NORTH, SOUTH, EAST, OR WEST");
    // Two blanks inside the command are kept, so this is not the north command and the room stays
    // 1.
    game.enter("GO  NORTH");
    EXPECT_EQ(game.room_shown(), 1);
    game.enter(" go north ");
    // Outer blanks are trimmed and the case is raised, so this moves to room 2.
    EXPECT_EQ(game.room_shown(), 2);
    EXPECT_EQ(game.screen("Look Around", "PRESS ANY KEY")[0], "EAST, WEST, OR SOUTH");
}

TEST(play, the_help_screen_takes_two_keys) {
    player game;
    game.begin();
    game.enter("help");
    ASSERT_TRUE(game.runtime.wait_for_text("PRESS ANY KEY..."));
    std::vector<std::string> expected = {std::string(texts::help_heading), ""};
    expected.insert(expected.end(), texts::help.begin(), texts::help.end());
    expected.push_back("");
    expected.push_back("PRESS ANY KEY...");
    expect_rows(game.trimmed_rows(), expected);

    // The first key ends the timed wait and is thrown away with the command's keys...
    ASSERT_TRUE(game.runtime.wait_for_polls(1));
    game.runtime.press('a');
    ASSERT_TRUE(game.runtime.wait_until_waiting_for_key());
    // Fifty polls later the help heading is still on row 1, so the first key did not end the
    // screen.
    ASSERT_TRUE(game.runtime.wait_for_polls(50));
    EXPECT_EQ(trimmed(game.runtime.row(1)), texts::help_heading);
    // ...the second ends the screen.
    game.runtime.press('b');
    // Only the help command counted: the keys pressed on the screen are no commands.
    EXPECT_EQ(game.moves_shown(), "Moves: 1");
    EXPECT_EQ(trimmed(game.runtime.row(3)), texts::title);
}

TEST(play, the_other_screens_take_one_key) {
    player game;
    game.begin();
    struct one_key_screen {
        std::string_view command;
        std::vector<std::string> rows;
    };
    for (const one_key_screen& s : {
             one_key_screen{"L", {"NORTH, SOUTH, EAST, OR WEST", "", "PRESS ANY KEY..."}},
             one_key_screen{
                 "ITEMS",
                 {"INVENTORY...", "", std::string(texts::inventory_map), "", "PRESS ANY KEY..."}},
             one_key_screen{"EXAMINE MAP", {std::string(texts::examine_map)}},
             one_key_screen{"READ MAP", {std::string(texts::read_map)}},
         }) {
        game.enter(s.command);
        ASSERT_TRUE(game.runtime.wait_for_row(1, s.rows[0])) << s.command;
        ASSERT_TRUE(game.runtime.wait_until_waiting_for_key()) << s.command;
        expect_rows(game.trimmed_rows(), s.rows);
        game.runtime.press('q'); // also tests that this key never reaches the prompt
        ASSERT_TRUE(game.runtime.wait_for_prompt()) << s.command;
        EXPECT_EQ(trimmed(game.runtime.row(3)), texts::title) << s.command;
    }
    game.enter("");
    // The four screens and the empty command give 5 moves.
    EXPECT_EQ(game.moves_shown(), "Moves: 5");
}

TEST(play, compass_rows_follow_the_room) {
    player game;
    game.begin();
    // West three times and north lead to room 12, where only a south exit shows.
    game.walk({"W", "W", "W", "N"});
    EXPECT_EQ(game.room_shown(), 12);
    std::vector<std::string> rows = game.trimmed_rows();
    EXPECT_EQ(rows[7], "");
    EXPECT_EQ(rows[8], middle_row(" ", " "));
    EXPECT_EQ(rows[9], south_row);
    // South, west, north and west lead to room 15, where only an east exit shows.
    game.walk({"S", "W", "N", "W"});
    EXPECT_EQ(game.room_shown(), 15);
    rows = game.trimmed_rows();
    EXPECT_EQ(rows[7], "");
    EXPECT_EQ(rows[8], middle_row(" ", "E"));
    EXPECT_EQ(rows[9], "");
}

TEST(play, running_out_of_time) {
    player game;
    game.begin();
    game.enter("N");
    ASSERT_TRUE(game.runtime.wait_for_prompt());
    // A half-typed command with no Enter must not hold off the time-out.
    game.runtime.type("sou");
    // Advancing the clock by the full 600 seconds of the allowance ends the game on its next
    // check.
    game.runtime.clock().advance(600 * 1000);
    ASSERT_TRUE(game.runtime.wait_for_row(25, closing_prompt));
    std::vector<std::string> expected = {std::string(texts::time_out)};
    expected.resize(24);
    expected.push_back(closing_prompt);
    expect_rows(game.trimmed_rows(), expected);
    game.close();
}

TEST(play, the_allowance_holds_across_midnight) {
    // 23:59:00 at start: the clock of the day wraps a minute into the game.
    player game(hosted_options{.time_of_day_ms = 86340000});
    game.begin();
    game.runtime.clock().advance(150 * 1000); // 00:01:30 or so
    ASSERT_TRUE(game.runtime.wait_until([&] {
        // After 150 of the 600 seconds, 450 remain, shown as 7 minutes and some seconds, even
        // though the time of day has wrapped to a small value.
        return trimmed(game.runtime.row(2).substr(31)).starts_with("   7:");
    })) << game.runtime.row(2);
    game.enter("N");
    EXPECT_EQ(game.room_shown(), 2);
    // 150 + 450 = 600 seconds, the whole allowance, so the time-out text follows.
    game.runtime.clock().advance(450 * 1000);
    ASSERT_TRUE(game.runtime.wait_for_row(1, texts::time_out));
    game.close();
}

TEST(play, a_shutdown_during_the_prompt_ends_without_the_closing_prompt) {
    player game;
    game.begin();
    game.runtime.type("lo");
    // Asking the threads to stop while the prompt waits must end the program without the closing
    // prompt, so row 25 stays blank and no exit is requested.
    shared.stop_threads = 1;
    shared.event_pending = 1;
    EXPECT_TRUE(game.runtime.wait_finished());
    EXPECT_EQ(trimmed(game.runtime.row(25)), "");
    EXPECT_EQ(shared.exit_requested.load(), 0);
}

TEST(play, a_shutdown_during_a_screen_ends_too) {
    player game;
    game.begin();
    game.enter("LOOK");
    ASSERT_TRUE(game.runtime.wait_for_text("PRESS ANY KEY"));
    ASSERT_TRUE(game.runtime.wait_until_waiting_for_key());
    // The same stop while a screen waits for its key also ends the program without the closing
    // prompt.
    shared.stop_threads = 1;
    shared.event_pending = 1;
    EXPECT_TRUE(game.runtime.wait_finished());
    EXPECT_EQ(trimmed(game.runtime.row(25)), "");
}

} // namespace
} // namespace gh
