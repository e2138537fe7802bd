// The process: start-up in its fixed order, the four threads and the orderly shutdown.
#pragma once

namespace gh {

using program_body = void (*)();

// Runs the start-up sequence with program as the program thread's body (the game, or a
// test program), then freeglut's event loop. Returns only if that loop ever ends.
int runtime_main(int argc, char** argv, program_body program);

} // namespace gh
