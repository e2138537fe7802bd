// Opening X connections inside the platform layer. Every connection the process holds (the
// key watch's, the keyboard state's, the message box's, the wake connection; freeglut opens
// its own after start-up has armed the same handler) goes through the one way of ending the
// process when the X server goes away.
#pragma once
#include <X11/Xlib.h>

namespace gh::platform {

// Arms the X connection loss handler, then opens a connection to $DISPLAY (nullptr when no
// server answers).
Display* open_x_connection();

} // namespace gh::platform
