// The process: start-up in its fixed order, the five threads (window, key source, program,
// timer, display) and the orderly shutdown.
#pragma once

namespace gh {

using program_body = void (*)();

// Runs the start-up sequence with program as the program thread's body (the game, or a
// test program), then freeglut's event loop. Returns only if that loop ever ends.
int runtime_main(int argc, char** argv, program_body program);

// Start-up steps that make the runtime ready, without threads or window: strings, images,
// frame ring, handle lists, fonts and palettes, emulated low memory, command line and
// directories, clock base, key state, the text screen. runtime_main calls it; hosted tests
// call it to get a fresh runtime.
void prepare_runtime(int argc, char** argv);

} // namespace gh
