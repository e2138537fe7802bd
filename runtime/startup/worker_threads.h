// The three worker threads that start-up starts: program, timer and display.
#pragma once

#include <cstdint>

#include "runtime/startup/runtime_main.h"

namespace gh {

// Program thread: FPU precision and SIGFPE handler on first run, then the program body.
// A body that returns ends like a program that reached its end: end_program.
[[noreturn]] void program_thread_main(program_body program);

// Timer thread: scans the interval-timer table until stop_threads, every millisecond while
// a timer is on.
void timer_thread_main();

// One scan of the interval-timer table at `now_seconds`, as the timer thread makes on each pass.
void scan_interval_timers(double now_seconds);
// True when a slot is in use, has a handler and is on: the timer thread then scans every
// millisecond; otherwise it sleeps until shutdown (or, at most, a second).
bool any_interval_timer_on();

// Clears the interval-timer table to its start state: one slot, in use, no handler.
void reset_interval_timers();

// Display thread: builds frames, mirrors lock keys, and runs the orderly shutdown.
[[noreturn]] void display_loop();

// The emulated tick count (18.2 a second since midnight) for a time of day in ms.
uint32_t ticks_since_midnight(uint32_t ms_since_midnight);

} // namespace gh
