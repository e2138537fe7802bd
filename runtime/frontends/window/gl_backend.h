// The thin layer between the display code and OpenGL/GLU, and between the presenter and
// freeglut. Everything above it (texture fallbacks, the state cache, quad batching, frame
// choice, window sizing) is plain logic that tests drive through a recording backend.
// Window thread only: it is the only thread that calls OpenGL and freeglut.
#pragma once
#include <cstdint>

namespace gh {

// Values are OpenGL enums (GL_TEXTURE_2D, GL_BLEND, ...).
class gl_backend {
  public:
    virtual ~gl_backend() = default;

    virtual uint32_t gen_texture() = 0;
    virtual void delete_texture(uint32_t name) = 0;
    virtual void bind_texture(uint32_t name) = 0; // GL_TEXTURE_2D
    virtual uint32_t get_error() = 0;
    // glTexImage2D level 0, GL_RGBA, border 0, GL_BGRA / GL_UNSIGNED_BYTE.
    virtual void tex_image(int32_t width, int32_t height, const uint32_t* pixels) = 0;
    // glTexSubImage2D level 0 of the bound texture, GL_BGRA / GL_UNSIGNED_BYTE: `rows` rows of
    // `width` pixels from row `top` on, pixels pointing at the first of them.
    virtual void tex_sub_image(int32_t width, int32_t top, int32_t rows,
                               const uint32_t* pixels) = 0;
    // glScissor, in window coordinates with the origin at the bottom left.
    virtual void scissor(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // gluBuild2DMipmaps with the same formats; 0 on success.
    virtual int32_t build_mipmaps(int32_t width, int32_t height, const uint32_t* pixels) = 0;
    virtual void tex_parameter(uint32_t name, int32_t value) = 0;

    virtual uint32_t gen_framebuffer() = 0;
    virtual void delete_framebuffer(uint32_t name) = 0;
    virtual void bind_framebuffer(uint32_t name) = 0;
    virtual void attach_color_texture(uint32_t texture) = 0; // colour attachment 0, level 0

    virtual void enable(uint32_t capability) = 0;
    virtual void disable(uint32_t capability) = 0;
    virtual void enable_client_state(uint32_t array) = 0;
    virtual void disable_client_state(uint32_t array) = 0;
    virtual void color(float r, float g, float b, float a) = 0;
    virtual void blend_func(uint32_t source, uint32_t destination) = 0;
    virtual void blend_func_separate(uint32_t source_rgb, uint32_t destination_rgb,
                                     uint32_t source_alpha, uint32_t destination_alpha) = 0;
    virtual void depth_mask(bool on) = 0;
    virtual void alpha_func(uint32_t function, float reference) = 0;
    virtual void front_face(uint32_t mode) = 0;
    virtual void cull_face(uint32_t mode) = 0;
    virtual void clear(uint32_t mask) = 0;

    virtual void matrix_mode(uint32_t mode) = 0;
    virtual void load_identity() = 0;
    virtual void ortho(double left, double right, double bottom, double top, double near_plane,
                       double far_plane) = 0;
    virtual void ortho_2d(double left, double right, double bottom, double top) = 0;
    virtual void scale(float x, float y, float z) = 0;
    virtual void translate(float x, float y, float z) = 0;
    virtual void viewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;

    virtual void vertex_pointer(int32_t size, int32_t stride, const float* data) = 0;
    virtual void tex_coord_pointer(int32_t size, int32_t stride, const float* data) = 0;
    virtual void draw_triangles(int32_t vertex_count) = 0;
};

// freeglut calls the presenter makes.
class window_backend {
  public:
    virtual ~window_backend() = default;
    virtual void reshape_window(int32_t width, int32_t height) = 0;
    virtual void post_redisplay() = 0;
    virtual void full_screen() = 0;
    virtual void swap_buffers() = 0;
    virtual void arm_timer(uint32_t ms, void (*callback)(int), int value) = 0;
    // Copies a rectangle of the back buffer into the window (window coordinates, origin at the
    // bottom left) and leaves the back buffer as it was: GLX_MESA_copy_sub_buffer. False when
    // the GL does not offer it or the rectangle lies outside the window's drawable; the caller
    // then swaps the whole frame.
    virtual bool copy_to_window(int32_t, int32_t, int32_t, int32_t) { return false; }
    // After a swap: how many presents ago the back buffer's contents were shown
    // (GLX_EXT_buffer_age); 0 when unknown.
    virtual int32_t back_buffer_age() { return 0; }
};

// The active backends: OpenGL and freeglut unless a test installed others.
gl_backend& gl();
window_backend& window_system();
void set_gl_backend(gl_backend* backend);         // nullptr restores OpenGL
void set_window_backend(window_backend* backend); // nullptr restores freeglut

} // namespace gh
