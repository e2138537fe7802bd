// The command vocabulary: which action a normalised command asks for.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "game/statement.h"
#include "game/world.h"

namespace gh {

enum class action : uint8_t {
    quit,
    help,
    look,
    inventory,
    go,
    examine_map,
    examine_statue,
    read_map,
    return_statue,
    leave_crypt,
    take_statue,
};

struct vocabulary_row {
    std::array<std::string_view, 4> texts; // empty entries unused
    bool (*condition)();                   // on game's state
    action act;
    direction way{}; // which way action::go moves
};

// The rows in the order they are tested; as many as vocabulary.cpp lists.
extern const std::span<const vocabulary_row> vocabulary;

// Tests game.command against the rows in order, one statement per row, and gives the first
// row that matches: equal to one of its texts, character for character, with its condition
// met. Null for anything else.
const vocabulary_row* find_row(const statements& s);

} // namespace gh
