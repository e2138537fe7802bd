// Facts about the X display that start-up needs before and after freeglut opens it.
#pragma once

namespace gh::platform {

// True when an X server answers at $DISPLAY.
bool x_display_available();

// The X window id of the GL drawable current on the calling thread (0 when none).
unsigned long current_x_window();

} // namespace gh::platform
