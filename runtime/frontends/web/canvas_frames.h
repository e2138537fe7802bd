// The browser's presenting: the newest ready frame from the ring, as RGBA bytes that the page
// puts on its 2D canvas, and the display page's text for the page's text copy. Browser main
// thread only (it stands where the window thread stands).
#pragma once
#include <cstdint>

namespace gh {

// Makes the presenting state fresh (start-up).
void init_canvas_frames();

} // namespace gh
