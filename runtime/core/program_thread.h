// The program thread's way out: it parks itself and sleeps until the process ends.
#pragma once

namespace gh {

// Sets bit 1 of threads_stopped, then sleeps in 16 ms steps for ever. Program thread only.
[[noreturn]] void park_program_thread();

// Hosted tests run the program on a thread of their own and need it back when it parks:
// a hook installed here runs after the bit is set, instead of the endless sleep. It must not
// return (a test hook throws an exception that its thread wrapper catches).
using park_hook_fn = void (*)();
void set_park_hook(park_hook_fn hook);

} // namespace gh
