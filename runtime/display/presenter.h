// The presenter: shows the newest ready frame in the window. Window thread only, which is
// the only thread that calls freeglut and OpenGL.
#pragma once
#include <cstdint>

namespace gh {

void present_frame();              // freeglut display callback
void redisplay_tick(int value);    // freeglut timer callback
void window_reshaped(int width, int height);
void compute_viewport();
void toggle_full_screen();         // Alt+Enter (window thread, from key_down)

struct window_rect {
    int32_t x1, y1, x2, y2;
};
window_rect map_rect_to_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

} // namespace gh
