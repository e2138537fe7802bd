// The world: twenty rooms joined by compass exits, their descriptions and the compass rose.
// Program thread only; every printing step is a statement.
#pragma once
#include <array>
#include <cstdint>

namespace gh {

enum class direction : uint8_t { north, east, south, west };

// Where a move from each room leads, by direction; 0 where there is no exit that way.
// Indexed by room - 1, then by direction.
using movement_table = std::array<std::array<uint8_t, 4>, 20>;
extern const movement_table movements;

// The exit text of each room as the look command shows it, room 1 first.
extern const std::array<const char*, 20> exit_texts;

// Stores the exit table into game.exits, one literal assignment per room.
void init_exits();

// Prints the description of game.room, then counts the move.
void describe_room();

// Moves game.room one step in the direction if there is an exit; true when it moved.
bool move_player(direction way);

// Prints the three rows of the compass rose for game.room at the cursor.
void draw_compass();

} // namespace gh
