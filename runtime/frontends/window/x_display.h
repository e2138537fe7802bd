// Facts about the X display that start-up needs before and after freeglut opens it.
#pragma once

namespace gh::platform {

// The X server going away (a logout, a dropped forwarding, a crash) ends the process in one
// orderly way, whichever connection notices first: that thread writes one line to stderr and
// ends the process with exit code 1 at once; any other thread that notices meanwhile waits for
// the end. Xlib's I/O error handler is one per process and must not return, so one handler
// serves every connection, freeglut's included. Protocol errors (a request the server
// refused, on any connection) go to one handler too: the first is written to stderr, and the
// program carries on; Xlib's default would call exit() from whichever thread made the
// request. Safe to call more than once, from any thread; freeglut sets handlers of its own
// while it makes its window, so start-up calls it again after.
void arm_x_connection_loss();

// That end, for a thread that learnt of the loss without Xlib (its socket hung up).
[[noreturn]] void x_connection_lost();

// Whether the window can be opened: an X server answers at $DISPLAY, and it offers OpenGL
// (GLX, with a double-buffered RGBA visual). Many X servers reached over SSH or VNC have none.
enum class x_display_status { none, no_opengl, ready };
x_display_status probe_x_display();

// The X window id of the GL drawable current on the calling thread (0 when none).
unsigned long current_x_window();

// Window thread, right after the window is made: names the window's class (WM_CLASS) on
// freeglut's own connection, so that desktops match it to the program's desktop entry, and
// gives it the application icon (_NET_WM_ICON).
void name_window_class(unsigned long x_window);

// Called (on the key source's thread) when another program or a failing window manager
// destroys the game window. Set before the key source starts.
void set_window_destroyed_handler(void (*handler)());

} // namespace gh::platform
