/*
 * Finds the vocabulary row a typed command asks for. Each row holds up to four exact texts, a
 * condition on game state and the action, with a direction for moves. find_row walks the rows in
 * table order, testing each as one statement, and gives the first row whose text equals
 * game.command and whose condition holds. The statue rows' conditions read has_statue and room.
 */
#include "game/vocabulary.h"

#include "game/game_state.h"
#include "runtime/strings/string_functions.h"

namespace gh {

namespace {

bool always() {
    return true;
}
bool holding_statue() {
    return game.has_statue == 1;
}
bool holding_statue_in_crypt() {
    return game.has_statue == 1 && game.room == 20;
}
bool holding_statue_at_entrance() {
    return game.has_statue == 1 && game.room == 1;
}
bool statue_on_crypt_here() {
    return game.has_statue == 0 && game.room == 20;
}

// Empty slots are skipped, so an unused entry never matches. The condition runs only once a text
// has matched.
bool command_matches(const vocabulary_row& row) {
    bool equal = false;
    for (const std::string_view text : row.texts)
        if (!text.empty() && string_equal(game.command, literal(text)) != 0) equal = true;
    return equal && row.condition();
}

// A statue command whose condition fails matches no row at all. For example, "TAKE STATUE" while
// has_statue is 1 gives null.
const vocabulary_row rows[] = {
    {{"END", "QUIT", "EXIT", "Q"}, always, action::quit},
    {{"HELP", "H"}, always, action::help},
    {{"LOOK AROUND", "LOOK", "L"}, always, action::look},
    {{"INVENTORY", "INV", "ITEMS", "I"}, always, action::inventory},
    {{"GO NORTH", "NORTH", "N"}, always, action::go, direction::north},
    {{"GO EAST", "EAST", "E"}, always, action::go, direction::east},
    {{"GO SOUTH", "SOUTH", "S"}, always, action::go, direction::south},
    {{"GO WEST", "WEST", "W"}, always, action::go, direction::west},
    {{"EXAMINE MAP"}, always, action::examine_map},
    {{"EXAMINE STATUE"}, holding_statue, action::examine_statue},
    {{"READ MAP"}, always, action::read_map},
    {{"RETURN STATUE"}, holding_statue_in_crypt, action::return_statue},
    {{"LEAVE CRYPT"}, holding_statue_at_entrance, action::leave_crypt},
    {{"TAKE STATUE"}, statue_on_crypt_here, action::take_statue},
};

} // namespace

const std::span<const vocabulary_row> vocabulary{rows};

// Each row's test is one statement, so a long table costs one statement check per row tried.
const vocabulary_row* find_row(const statements& s) {
    for (const vocabulary_row& row : vocabulary)
        if (s.test(command_matches(row))) return &row;
    return nullptr;
}

} // namespace gh
