// Ending the process and the floating-point set-up of the program thread.
#pragma once

namespace gh::platform {

// Ends the process at once with the exit code; no destructors, no flushing beyond stderr.
// The hook, when one is set, runs first, on the calling thread.
[[noreturn]] void end_process(int code);

// The process was asked to end by this signal: end_process(0) ends it with 128 plus the
// signal's number, as shells expect. Async-signal-safe.
void note_end_signal(int signal);

// What must happen on every way out of the process (the terminal front-end gives the
// terminal back). Set once at start-up, before the threads start.
void set_process_end_hook(void (*hook)());

// Sets the x87 FPU to a 64-bit significand on the calling thread.
void set_fpu_extended_precision();

// Installs a SIGFPE handler that calls the given function.
void install_fpe_handler(void (*handler)());

// The program file's directory ("" when unknown) and the current directory.
const char* program_directory();
const char* current_directory();
bool change_directory(const char* path);

} // namespace gh::platform
