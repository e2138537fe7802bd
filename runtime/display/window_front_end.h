// The window front-end's start on the window thread: freeglut's window, its callbacks and
// its loop. Only this side of start-up includes freeglut and OpenGL.
#pragma once
#include <cstdint>

#include "runtime/platform/x_display.h"

namespace gh {

// Before the worker threads start: Alt+Enter becomes a full-screen request for the window.
void prepare_window_front_end();

// The window cannot open: one sentence on stderr, exit code 1. No GL is needed to say so.
[[noreturn]] void explain_no_window(platform::x_display_status x);

// Opens the window (at the given --scale, 0 when none was given) and runs freeglut's loop on
// the calling thread (the window thread); never returns.
[[noreturn]] void run_window_front_end(int argc, char** argv, int32_t scale);

} // namespace gh
