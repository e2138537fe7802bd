// Opening X connections inside the platform layer. Every connection the process holds (the
// key watch's, the keyboard state's, the message box's, the wake connection; freeglut opens
// its own after start-up has armed the same handler) goes through the one way of ending the
// process when the X server goes away, and the one handler of refused requests.
#pragma once
#include <X11/Xlib.h>

namespace gh::platform {

// Arms the X connection loss handler, then opens a connection to $DISPLAY (nullptr when no
// server answers).
Display* open_x_connection();

// Refused requests on this connection are expected (the wake connection's events to a window
// that may just have been closed) and not reported.
void keep_x_errors_quiet_on(Display* display);

// The window class (WM_CLASS) of every window of the program: the game's and the error box.
inline constexpr char window_class_name[] = "gravenhold";
inline constexpr char window_class[] = "Gravenhold";
void name_window_class(Display* display, unsigned long x_window);

} // namespace gh::platform
