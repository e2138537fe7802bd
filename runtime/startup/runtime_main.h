// The process: start-up in its fixed order, the threads (the front-end's, program, timer,
// display) and the orderly shutdown.
#pragma once

namespace gh {

using program_body = void (*)();

// Runs the start-up sequence with program as the program thread's body (the game, or a
// test program): the front-end chosen and opened, the runtime prepared, the worker threads
// started, then the front-end's loop. Returns only where that loop belongs to the browser.
int runtime_main(int argc, char** argv, program_body program);

// Start-up steps that make the runtime ready, without threads or window: strings, images,
// frame ring, handle lists, fonts and palettes, emulated low memory, command line and
// directories, clock base, key state, the text screen. runtime_main calls it; hosted tests
// call it to get a fresh runtime.
void prepare_runtime(int argc, char** argv);

} // namespace gh
