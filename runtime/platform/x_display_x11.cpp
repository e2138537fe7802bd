#include "runtime/platform/x_display.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace gh::platform {

bool x_display_available() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

unsigned long current_x_window() { return static_cast<unsigned long>(glXGetCurrentDrawable()); }

} // namespace gh::platform
