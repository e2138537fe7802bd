// Facts about the X display that start-up needs before and after freeglut opens it.
#pragma once

namespace gh::platform {

// The X server going away (a logout, a dropped forwarding, a crash) ends the process in one
// orderly way, whichever connection notices first: that thread writes one line to stderr and
// ends the process with exit code 1 at once; any other thread that notices meanwhile waits for
// the end. Xlib's I/O error handler is one per process and must not return, so one handler
// serves every connection, freeglut's included. Safe to call more than once, from any thread.
void arm_x_connection_loss();

// That end, for a thread that learnt of the loss without Xlib (its socket hung up).
[[noreturn]] void x_connection_lost();

// True when an X server answers at $DISPLAY.
bool x_display_available();

// The X window id of the GL drawable current on the calling thread (0 when none).
unsigned long current_x_window();

} // namespace gh::platform
