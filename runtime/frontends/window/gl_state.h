// The cache of OpenGL state: each setter issues GL calls only when the setting really
// changes, and textured quads are collected into one batch drawn by flush_quads.
// Window thread only.
#pragma once
#include <cstdint>
#include <vector>

namespace gh {

// The projection the cache has set up. `reset` is never cached: asking for it puts the whole
// GL state back to its defaults and the cache to "nothing set".
enum class gl_projection : int32_t {
    none = 0, // the next draw sets a projection up (after a reshape or a change of destination)
    flat = 1, // 2-D drawing in pixels of the destination, y down for the window
    perspective = 2,
    reset = 3,
};

struct gl_state_cache {
    int32_t render_dest = -1; // -1 not set, 0 the window, else a hardware image handle
    gl_projection projection = gl_projection::none;
    int32_t bound_image = -1; // -1 none
    int32_t blend = -1;
    int32_t depth_mode = -1;
    int32_t cull_mode = -1;
};

struct quad_batch {
    std::vector<float> vertices;   // 2 floats per vertex for flat drawing
    std::vector<float> tex_coords; // 2 floats per vertex
};

extern gl_state_cache gl_cache;
extern quad_batch quads;

// Start-up: every cached state not set, projection none, no current texture, empty batch.
void reset_gl_state_cache();

void set_render_dest(int32_t destination);
void set_projection(gl_projection mode);
void bind_texture(int32_t handle);
void set_filter(int32_t minification, int32_t magnification);
void set_wrap(int32_t wrap);
void set_blend(int32_t blend);
void set_depth_mode(int32_t mode);
void set_cull_mode(int32_t mode);

// Destination and source rectangles are inclusive; dest 0 (or negative) is the window, whose
// rectangles are in frame coordinates and mapped through the viewport.
void draw_image_quad(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t image,
                     int32_t dest, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                     int32_t blend, int32_t smooth);
// The same into the window, with the rectangle already in window pixels (not mapped).
void draw_image_quad_window_pixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t image,
                                   int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                                   int32_t blend, int32_t smooth);
void flush_quads();

} // namespace gh
