// The pieces of the turn loop that game_main runs in order, for a turn at a time.
#pragma once

#include "game/statement.h"

namespace gh {

// Clears the screen and draws the turn screen up to and including the "> ".
void turn_screen(const statements& s);

// Acts on game.command (already normalised) by the vocabulary; may show a screen and wait for
// a key, or end the program.
void handle_command(const statements& s);

} // namespace gh
