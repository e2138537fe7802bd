// The window front-end: the picture in a freeglut window with OpenGL, its keys read from the
// window on an X connection of its own, message boxes as X11 dialogs. Only this folder includes
// freeglut, GLEW, OpenGL and Xlib.
#pragma once
#include <cstdint>
#include <memory>

#include "runtime/frontends/front_end.h"
#include "runtime/frontends/window/x_display.h"

namespace gh {

// The window at `scale` times 640 x 400 (0: not given); `display` is what probe_x_display
// found, asked once by the factory. argc and argv are freeglut's.
std::unique_ptr<front_end> make_window_front_end(int argc, char** argv, int32_t scale,
                                                 platform::x_display_status display);

} // namespace gh
