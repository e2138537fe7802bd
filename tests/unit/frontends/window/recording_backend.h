// GL and freeglut backends for tests: every call is recorded as a line of text, textures and
// framebuffers get increasing names, and a test decides which texture uploads fail.
#pragma once
#include <GL/gl.h>
#include <array>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runtime/frontends/window/gl_backend.h"

namespace gh::testing {

// Stands in for the GL backend while it is alive. Each call appends a text line to calls, texture
// and framebuffer names come from one counter, and an error set by a failing upload is held until
// get_error reads it.
class recording_gl final : public gl_backend {
  public:
    // The constructor registers this instance and the destructor sets the backend to null, even if
    // another instance has registered since.
    recording_gl() { set_gl_backend(this); }
    ~recording_gl() override { set_gl_backend(nullptr); }

    // Whether glTexImage2D of this size fails (GL_INVALID_VALUE), and the mipmap result.
    std::function<bool(int32_t, int32_t)> upload_fails = [](int32_t, int32_t) { return false; };
    // build_mipmaps returns this value as it is, and the recorder never changes it.
    int32_t mipmap_result = 0;
    bool sub_upload_fails = false; // glTexSubImage2D reports an error

    // Holds one line per recorded call, in call order. count matches these lines by prefix.
    std::vector<std::string> calls;
    std::vector<std::vector<float>> drawn_vertices; // one entry per draw_triangles
    std::vector<std::vector<float>> drawn_tex_coords;
    std::vector<uint32_t> uploaded_first_pixels; // first pixel of each upload

    // rfind(prefix, 0) == 0 is a starts-with test, so count("enable") also counts
    // "enable_client_state 5". Pass "enable " with the space to count only enable calls.
    int count(const std::string& prefix) const {
        return static_cast<int>(std::count_if(
            calls.begin(), calls.end(), [&](const auto& c) { return c.rfind(prefix, 0) == 0; }));
    }
    // Clears only the recorded history. next_name_, any pending error and the stored pointers
    // survive, so names keep increasing after forget.
    void forget() {
        calls.clear();
        drawn_vertices.clear();
        drawn_tex_coords.clear();
        uploaded_first_pixels.clear();
    }

    // Shares next_name_ with gen_framebuffer, and names start at 1. For example, gen_texture gives
    // 1, gen_framebuffer then gives 2, and the next gen_texture gives 3.
    uint32_t gen_texture() override {
        calls.push_back("gen_texture " + std::to_string(next_name_));
        return next_name_++;
    }
    void delete_texture(uint32_t name) override {
        calls.push_back("delete_texture " + std::to_string(name));
    }
    void bind_texture(uint32_t name) override {
        calls.push_back("bind_texture " + std::to_string(name));
    }
    // Returns the pending error and resets it to 0, so a failing upload is reported once and the
    // next call returns 0. Only the latest error is kept, because a later failing call overwrites
    // an earlier one.
    uint32_t get_error() override {
        uint32_t e = error_;
        error_ = 0;
        return e;
    }
    // The size is recorded before upload_fails is asked, so a failing upload still appears in
    // calls. A null pixel pointer records 0 as the first pixel.
    void tex_image(int32_t w, int32_t h, const uint32_t* pixels) override {
        calls.push_back("tex_image " + std::to_string(w) + "x" + std::to_string(h));
        if (upload_fails(w, h)) error_ = GL_INVALID_VALUE;
        uploaded_first_pixels.push_back(pixels ? pixels[0] : 0);
    }
    // The position is added only when top is nonzero. Width 4, top 2 and height 3 give
    // "tex_sub_image 4x3 at 2", while top 0 gives "tex_sub_image 4x3".
    void tex_sub_image(int32_t w, int32_t top, int32_t h, const uint32_t* pixels) override {
        calls.push_back("tex_sub_image " + std::to_string(w) + "x" + std::to_string(h) +
                        (top != 0 ? " at " + std::to_string(top) : std::string()));
        if (sub_upload_fails) error_ = GL_INVALID_OPERATION;
        uploaded_first_pixels.push_back(pixels ? pixels[0] : 0);
    }
    void scissor(int32_t x, int32_t y, int32_t w, int32_t h) override {
        calls.push_back("scissor " + std::to_string(x) + " " + std::to_string(y) + " " +
                        std::to_string(w) + " " + std::to_string(h));
    }
    // The pixels are ignored. Only the size is logged before mipmap_result is returned.
    int32_t build_mipmaps(int32_t w, int32_t h, const uint32_t*) override {
        calls.push_back("build_mipmaps " + std::to_string(w) + "x" + std::to_string(h));
        return mipmap_result;
    }
    void tex_parameter(uint32_t name, int32_t value) override {
        calls.push_back("tex_parameter " + std::to_string(name) + " " + std::to_string(value));
    }
    uint32_t gen_framebuffer() override {
        calls.push_back("gen_framebuffer " + std::to_string(next_name_));
        return next_name_++;
    }
    void delete_framebuffer(uint32_t name) override {
        calls.push_back("delete_framebuffer " + std::to_string(name));
    }
    void bind_framebuffer(uint32_t name) override {
        calls.push_back("bind_framebuffer " + std::to_string(name));
    }
    void attach_color_texture(uint32_t texture) override {
        calls.push_back("attach_color_texture " + std::to_string(texture));
    }
    void enable(uint32_t c) override { calls.push_back("enable " + std::to_string(c)); }
    void disable(uint32_t c) override { calls.push_back("disable " + std::to_string(c)); }
    void enable_client_state(uint32_t a) override {
        calls.push_back("enable_client_state " + std::to_string(a));
    }
    void disable_client_state(uint32_t a) override {
        calls.push_back("disable_client_state " + std::to_string(a));
    }
    void color(float, float, float, float) override { calls.push_back("color"); }
    void blend_func(uint32_t, uint32_t) override { calls.push_back("blend_func"); }
    void blend_func_separate(uint32_t, uint32_t, uint32_t, uint32_t) override {
        calls.push_back("blend_func_separate");
    }
    void depth_mask(bool on) override {
        calls.push_back(std::string("depth_mask ") + (on ? "1" : "0"));
    }
    void alpha_func(uint32_t f, float) override {
        calls.push_back("alpha_func " + std::to_string(f));
    }
    void front_face(uint32_t m) override { calls.push_back("front_face " + std::to_string(m)); }
    void cull_face(uint32_t m) override { calls.push_back("cull_face " + std::to_string(m)); }
    void clear(uint32_t mask) override { calls.push_back("clear " + std::to_string(mask)); }
    void matrix_mode(uint32_t m) override { calls.push_back("matrix_mode " + std::to_string(m)); }
    void load_identity() override { calls.push_back("load_identity"); }
    // The bounds are truncated to int, and near and far are dropped. For example, ortho(0, 640.5,
    // 480, 0, -1, 1) records "ortho 0 640 480 0".
    void ortho(double l, double r, double b, double t, double, double) override {
        calls.push_back("ortho " + std::to_string(int(l)) + " " + std::to_string(int(r)) + " " +
                        std::to_string(int(b)) + " " + std::to_string(int(t)));
    }
    void ortho_2d(double l, double r, double b, double t) override {
        calls.push_back("ortho_2d " + std::to_string(int(l)) + " " + std::to_string(int(r)) + " " +
                        std::to_string(int(b)) + " " + std::to_string(int(t)));
    }
    void scale(float, float, float) override { calls.push_back("scale"); }
    void translate(float, float, float) override { calls.push_back("translate"); }
    void viewport(int32_t x, int32_t y, int32_t w, int32_t h) override {
        calls.push_back("viewport " + std::to_string(x) + " " + std::to_string(y) + " " +
                        std::to_string(w) + " " + std::to_string(h));
    }
    // Only the pointer is kept, not the data. draw_triangles reads through it later, so the buffer
    // must still be alive when draw_triangles is called.
    void vertex_pointer(int32_t size, int32_t stride, const float* data) override {
        calls.push_back("vertex_pointer " + std::to_string(size) + " " + std::to_string(stride));
        vertices_ = data;
    }
    void tex_coord_pointer(int32_t size, int32_t stride, const float* data) override {
        calls.push_back("tex_coord_pointer " + std::to_string(size) + " " + std::to_string(stride));
        tex_coords_ = data;
    }
    // Copies 2 * count floats through each stored pointer, taking two floats per vertex whatever
    // size was passed to the pointer calls, so count 6 copies 12 floats. Both pointer calls must
    // come before this one.
    void draw_triangles(int32_t count) override {
        calls.push_back("draw_triangles " + std::to_string(count));
        drawn_vertices.emplace_back(vertices_, vertices_ + 2 * count);
        drawn_tex_coords.emplace_back(tex_coords_, tex_coords_ + 2 * count);
    }

  private:
    // One counter serves both textures and framebuffers, so no two names given out by one instance
    // are equal until the counter wraps.
    uint32_t next_name_ = 1;
    uint32_t error_ = 0;
    const float* vertices_ = nullptr;
    const float* tex_coords_ = nullptr;
};

// Stands in for the window backend while it is alive. Besides the call lines, it keeps counters
// and argument lists so tests can check totals directly.
class recording_window final : public window_backend {
  public:
    // As with recording_gl, the destructor clears the registration unconditionally.
    recording_window() { set_window_backend(this); }
    ~recording_window() override { set_window_backend(nullptr); }

    std::vector<std::string> calls;
    int swaps = 0;
    int full_screens = 0;
    std::vector<std::pair<int32_t, int32_t>> reshapes;
    std::vector<uint32_t> timers;

    void reshape_window(int32_t w, int32_t h) override {
        reshapes.emplace_back(w, h);
        calls.push_back("reshape_window");
    }
    void post_redisplay() override { calls.push_back("post_redisplay"); }
    void full_screen() override {
        ++full_screens;
        calls.push_back("full_screen");
    }
    void swap_buffers() override {
        ++swaps;
        calls.push_back("swap_buffers");
    }
    // Only the delay is kept. The callback and its value are discarded and no line goes to calls,
    // so a timer never fires in a test.
    void arm_timer(uint32_t ms, void (*)(int), int) override { timers.push_back(ms); }

    // GLX_MESA_copy_sub_buffer, when a test offers it: the rectangles copied to the window.
    bool offers_copy = false;
    std::vector<std::array<int32_t, 4>> copies;
    // Returns false and records nothing when offers_copy is off. Otherwise it stores the
    // rectangle, logs the call and returns true.
    bool copy_to_window(int32_t x, int32_t y, int32_t w, int32_t h) override {
        if (!offers_copy) return false;
        copies.push_back({x, y, w, h});
        calls.push_back("copy_to_window");
        return true;
    }
};

} // namespace gh::testing
