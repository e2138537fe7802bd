/*
 * Holds the twenty-room map and prints rooms and the compass rose. movements gives the destination
 * for each room and direction, with 0 for a wall. exit_texts are copied into game.exits by
 * init_exits. draw_compass decides which letters to show by searching those texts, not the
 * movement table, so the two must describe the same exits. describe_room prints a room's lines and
 * counts a move, and move_player changes game.room by the table. Each printing step ends a
 * statement.
 */
#include "game/world.h"

#include <string_view>

#include "game/game_state.h"
#include "game/statement.h"
#include "game/texts.h"
#include "runtime/screen/text_output.h"
#include "runtime/strings/string_functions.h"

namespace gh {

//                                    north east south west
const movement_table movements = {{
    {2, 4, 6, 8},    // 1  the entrance
    {0, 3, 1, 9},    // 2
    {0, 0, 4, 2},    // 3
    {3, 0, 5, 1},    // 4
    {4, 0, 0, 6},    // 5
    {1, 5, 0, 7},    // 6
    {8, 6, 0, 0},    // 7
    {9, 1, 7, 10},   // 8
    {0, 2, 8, 0},    // 9
    {0, 8, 16, 11},  // 10
    {12, 10, 0, 13}, // 11
    {0, 0, 11, 0},   // 12 a dead end
    {14, 11, 0, 0},  // 13
    {0, 0, 13, 15},  // 14
    {0, 14, 0, 0},   // 15
    {10, 0, 17, 0},  // 16
    {16, 0, 18, 0},  // 17
    {17, 19, 0, 0},  // 18
    {0, 20, 0, 18},  // 19
    {0, 0, 0, 19},   // 20 the king's crypt
}};

// The word order within a text varies from room to room. draw_compass only searches for each word,
// so the order does not affect it.
const std::array<const char*, 20> exit_texts = {
    "NORTH, SOUTH, EAST, OR WEST", // 1
    "EAST, WEST, OR SOUTH",        // 2
    "WEST OR SOUTH",               // 3
    "NORTH, SOUTH, OR WEST",       // 4
    "NORTH OR WEST",               // 5
    "NORTH, EAST, OR WEST",        // 6
    "NORTH OR EAST",               // 7
    "NORTH, SOUTH, EAST, OR WEST", // 8
    "EAST OR SOUTH",               // 9
    "EAST, WEST, OR SOUTH",        // 10
    "NORTH, EAST, OR WEST",        // 11
    "SOUTH",                       // 12
    "NORTH OR EAST",               // 13
    "WEST OR SOUTH",               // 14
    "EAST",                        // 15
    "NORTH OR SOUTH",              // 16
    "NORTH OR SOUTH",              // 17
    "NORTH OR EAST",               // 18
    "EAST OR WEST",                // 19
    "WEST",                        // 20
};

// game.exits is indexed by room number, 1 to 20, while exit_texts starts at 0.
void init_exits() {
    const statements s;
    for (int32_t room = 1; room <= 20; ++room) {
        assign_string(game.exits.element(static_cast<float>(room)), literal(exit_texts[room - 1]));
        s.end();
    }
}

void describe_room() {
    const statements s;
    // room is always 1..20; a number outside that range has no description.
    const int32_t room = static_cast<int32_t>(game.room);
    if (room >= 1 && room <= 20) {
        // A room's lines are printed up to its first empty entry; the rest of the row is unused.
        for (const std::string_view text : texts::rooms[room - 1]) {
            if (text.empty()) break;
            print_line(text);
            s.end();
        }
    }
    // The crypt adds a blank line, then the statue's line while the statue has not been taken.
    if (room == 20) {
        print_newline();
        s.end();
        if (s.test(game.has_statue == 0)) {
            print_line(texts::statue_on_crypt);
            s.end();
        }
    }
    // Every call adds one move, whichever room was described.
    game.moves = game.moves + 1;
    s.end();
}

// For example, room 1 going west reads movements[0][3], which is 8, so game.room becomes 8. A
// target of 0 leaves the room unchanged and gives false.
bool move_player(direction way) {
    const int32_t room = static_cast<int32_t>(game.room);
    if (room < 1 || room > 20) return false;
    const uint8_t target = movements[room - 1][static_cast<int>(way)];
    if (target == 0) return false;
    game.room = target;
    return true;
}

namespace {

// True when the current room's exit text names the direction.
bool exit_named(std::string_view word) {
    // The search starts at position 1, and a result above 0 means the word was found.
    return find_substring(1, game.exits.element(game.room), literal(word), false) > 0;
}

} // namespace

// Three rows are printed: N or a blank line, then the bars with W and E or blanks, then S or a
// blank line. A missing letter becomes a space, so the middle row keeps its width. Room 12's text
// "SOUTH" shows only the S.
void draw_compass() {
    const statements s;
    print_string(spaces(38));
    s.end();
    if (s.test(exit_named("NORTH"))) {
        print_line("N");
        s.end();
    } else {
        print_newline();
        s.end();
    }

    print_string(literal(texts::compass_left_bar));
    s.end();
    print_string(literal(s.test(exit_named("WEST")) ? "W" : " "));
    s.end();
    print_string(literal(texts::compass_centre));
    s.end();
    print_string(literal(s.test(exit_named("EAST")) ? "E" : " "));
    s.end();
    print_line(texts::compass_right_bar);
    s.end();

    print_string(spaces(38));
    s.end();
    if (s.test(exit_named("SOUTH"))) {
        print_line("S");
        s.end();
    } else {
        print_newline();
        s.end();
    }
}

} // namespace gh
