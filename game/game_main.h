// The game's main routine: start sequence, turn loop, commands, screens and endings.
#pragma once

namespace gh {

// Runs on the program thread; never returns (every way out ends in end_program).
[[noreturn]] void game_main();

} // namespace gh
