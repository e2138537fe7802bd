// The window front-end's start on the window thread: freeglut's window, its callbacks and
// its loop. Only this side of start-up includes freeglut and OpenGL.
#pragma once

namespace gh {

// Before the worker threads start: Alt+Enter becomes a full-screen request for the window.
void prepare_window_front_end();

// Opens the window and runs freeglut's loop on the calling thread (the window thread); never
// returns. Ends the process with code 1, the reason on stderr, when no X display answers
// (x_display_checked: start-up already found that one does).
[[noreturn]] void run_window_front_end(int argc, char** argv, bool x_display_checked);

} // namespace gh
