// The OpenGL, GLU and freeglut implementation of the display backends.
// GLEW must come before every other GL header.
#include <GL/glew.h>

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include <cstring>

#include "runtime/frontends/window/gl_backend.h"

namespace gh {

namespace {

// Each method forwards to one OpenGL or GLU call. The texture calls act on the GL_TEXTURE_2D
// target, so the name passed to tex_parameter is a parameter name, not a texture.
class opengl_backend final : public gl_backend {
  public:
    uint32_t gen_texture() override {
        GLuint name = 0;
        glGenTextures(1, &name);
        return name;
    }
    void delete_texture(uint32_t name) override {
        // Copied into a GLuint so that its address can serve as the one-element array
        // glDeleteTextures takes.
        GLuint n = name;
        glDeleteTextures(1, &n);
    }
    void bind_texture(uint32_t name) override { glBindTexture(GL_TEXTURE_2D, name); }
    uint32_t get_error() override { return glGetError(); }
    void tex_image(int32_t width, int32_t height, const uint32_t* pixels) override {
        // Internal format GL_RGBA with source order GL_BGRA: each 32-bit pixel is read as its
        // bytes in memory, blue, green, red, alpha.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels);
    }
    void tex_sub_image(int32_t width, int32_t top, int32_t rows, const uint32_t* pixels) override {
        // The x offset is fixed at 0, so only whole-width bands of rows are replaced.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, width, rows, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    }
    void scissor(int32_t x, int32_t y, int32_t width, int32_t height) override {
        glScissor(x, y, width, height);
    }
    int32_t build_mipmaps(int32_t width, int32_t height, const uint32_t* pixels) override {
        // gluBuild2DMipmaps returns 0 on success or a GLU error code, which reaches the caller
        // unchanged.
        return gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, GL_BGRA, GL_UNSIGNED_BYTE,
                                 pixels);
    }
    void tex_parameter(uint32_t name, int32_t value) override {
        glTexParameteri(GL_TEXTURE_2D, name, value);
    }

    // The framebuffer entry points are GLEW function pointers that stay null when the driver lacks
    // the EXT framebuffer extension. The name is then left at 0, which is the default
    // framebuffer's.
    uint32_t gen_framebuffer() override {
        GLuint name = 0;
        if (glGenFramebuffersEXT) glGenFramebuffersEXT(1, &name);
        return name;
    }
    void delete_framebuffer(uint32_t name) override {
        GLuint n = name;
        // Without the extension nothing is deleted.
        if (glDeleteFramebuffersEXT) glDeleteFramebuffersEXT(1, &n);
    }
    void bind_framebuffer(uint32_t name) override {
        // Without the extension the bind does nothing, so drawing stays on whatever framebuffer is
        // current.
        if (glBindFramebufferEXT) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
    }
    void attach_color_texture(uint32_t texture) override {
        // Level 0 of the texture becomes colour attachment 0 of the bound framebuffer, and nothing
        // is attached without the extension.
        if (glFramebufferTexture2DEXT)
            glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                      texture, 0);
    }

    void enable(uint32_t capability) override { glEnable(capability); }
    void disable(uint32_t capability) override { glDisable(capability); }
    void enable_client_state(uint32_t array) override { glEnableClientState(array); }
    void disable_client_state(uint32_t array) override { glDisableClientState(array); }
    void color(float r, float g, float b, float a) override { glColor4f(r, g, b, a); }
    void blend_func(uint32_t source, uint32_t destination) override {
        glBlendFunc(source, destination);
    }
    void blend_func_separate(uint32_t source_rgb, uint32_t destination_rgb, uint32_t source_alpha,
                             uint32_t destination_alpha) override {
        // Without separate blending the alpha factors are dropped, and the colour factors apply to
        // alpha as well.
        if (glBlendFuncSeparateEXT)
            glBlendFuncSeparateEXT(source_rgb, destination_rgb, source_alpha, destination_alpha);
        else
            glBlendFunc(source_rgb, destination_rgb);
    }
    // glDepthMask takes a GLboolean, so the bool is turned into GL_TRUE or GL_FALSE.
    void depth_mask(bool on) override { glDepthMask(on ? GL_TRUE : GL_FALSE); }
    void alpha_func(uint32_t function, float reference) override {
        glAlphaFunc(function, reference);
    }
    void front_face(uint32_t mode) override { glFrontFace(mode); }
    void cull_face(uint32_t mode) override { glCullFace(mode); }
    void clear(uint32_t mask) override { glClear(mask); }

    void matrix_mode(uint32_t mode) override { glMatrixMode(mode); }
    void load_identity() override { glLoadIdentity(); }
    void ortho(double left, double right, double bottom, double top, double near_plane,
               double far_plane) override {
        glOrtho(left, right, bottom, top, near_plane, far_plane);
    }
    void ortho_2d(double left, double right, double bottom, double top) override {
        // gluOrtho2D is glOrtho with near -1 and far 1.
        gluOrtho2D(left, right, bottom, top);
    }
    void scale(float x, float y, float z) override { glScalef(x, y, z); }
    void translate(float x, float y, float z) override { glTranslatef(x, y, z); }
    void viewport(int32_t x, int32_t y, int32_t width, int32_t height) override {
        glViewport(x, y, width, height);
    }

    void vertex_pointer(int32_t size, int32_t stride, const float* data) override {
        // The type is fixed at GL_FLOAT, so size counts floats per vertex, while stride counts
        // bytes between vertices.
        glVertexPointer(size, GL_FLOAT, stride, data);
    }
    void tex_coord_pointer(int32_t size, int32_t stride, const float* data) override {
        glTexCoordPointer(size, GL_FLOAT, stride, data);
    }
    void draw_triangles(int32_t vertex_count) override {
        // Draws vertices 0 to vertex_count-1 of the arrays the two pointer calls set, three at a
        // time as separate triangles.
        glDrawArrays(GL_TRIANGLES, 0, vertex_count);
    }
};

// A closed window is destroyed before the process ends, while timers may still fire; freeglut
// treats window calls without a window as fatal, so each call checks that one exists.
class freeglut_backend final : public window_backend {
  public:
    void reshape_window(int32_t width, int32_t height) override {
        if (glutGetWindow()) glutReshapeWindow(width, height);
    }
    void post_redisplay() override {
        if (glutGetWindow()) glutPostRedisplay();
    }
    void full_screen() override {
        if (glutGetWindow()) glutFullScreen();
    }
    void swap_buffers() override {
        if (glutGetWindow()) glutSwapBuffers();
    }
    void arm_timer(uint32_t ms, void (*callback)(int), int value) override {
        glutTimerFunc(ms, callback, value);
    }
    bool copy_to_window(int32_t x, int32_t y, int32_t width, int32_t height) override {
        // As in the other window calls, nothing is touched once the window is gone.
        if (!glutGetWindow()) return false;
        Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        // Needs a current display and drawable and a found glXCopySubBufferMESA. Without any of
        // these the caller falls back to a full swap.
        if (!display || !drawable || !copy_sub_buffer(display)) return false;
        // A window resized behind the presenter's back (the reshape not yet seen) has a back
        // buffer of another size, and a copy outside it is an X error that ends the process:
        // the caller swaps instead.
        unsigned int drawable_width = 0, drawable_height = 0;
        // The drawable's real size, which can differ from the size the presenter last saw.
        glXQueryDrawable(display, drawable, GLX_WIDTH, &drawable_width);
        glXQueryDrawable(display, drawable, GLX_HEIGHT, &drawable_height);
        // A negative x or y is refused before the unsigned casts, where it would wrap to a huge
        // value. Example: on a 640x480 drawable, x 600 with width 50 gives 650 > 640, so false.
        if (x < 0 || y < 0 || static_cast<unsigned>(x + width) > drawable_width ||
            static_cast<unsigned>(y + height) > drawable_height)
            return false;
        // Calls through the pointer cached by copy_sub_buffer, which the check above has already
        // found non-null.
        copy_sub_buffer(display)(display, drawable, x, y, width, height);
        return true;
    }
    int32_t back_buffer_age() override {
        Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        // 0 already means unknown to the caller, so a missing display, drawable or extension reads
        // the same as an undefined age.
        if (!display || !drawable || !has_glx_extension(display, "GLX_EXT_buffer_age")) return 0;
        unsigned int age = 0;
        // If the query writes nothing, age stays 0, which again means unknown.
        glXQueryDrawable(display, drawable, GLX_BACK_BUFFER_AGE_EXT, &age);
        return static_cast<int32_t>(age);
    }

  private:
    using copy_sub_buffer_function = void (*)(Display*, GLXDrawable, int, int, int, int);

    static bool has_glx_extension(Display* display, const char* name) {
        // The extensions string is space-separated. A bare strstr hit could be a prefix of a
        // longer name, so each hit must start the list or follow a space, and end at a space or
        // the terminator.
        const char* list = glXQueryExtensionsString(display, DefaultScreen(display));
        const std::size_t length = std::strlen(name);
        // A null list ends the loop at once. Example: seeking GLX_EXT_buffer_age in a list holding
        // only a longer name that starts with it, the hit is followed by another character, so the
        // search moves past it and ends with false.
        for (const char* at = list; at && (at = std::strstr(at, name)); at += length)
            if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == 0))
                return true;
        return false;
    }

    // Looked up once, on the window thread that owns the context.
    copy_sub_buffer_function copy_sub_buffer(Display* display) {
        // The flag is set even when the lookup fails, so a missing extension is looked up only
        // once. The display given to later calls is not used.
        if (!copy_sub_buffer_looked_up_) {
            copy_sub_buffer_looked_up_ = true;
            // The pointer stays null unless the extension is advertised. glXGetProcAddressARB may
            // return a non-null address even for a function the driver lacks, so the check comes
            // first.
            if (has_glx_extension(display, "GLX_MESA_copy_sub_buffer"))
                copy_sub_buffer_ = reinterpret_cast<copy_sub_buffer_function>(
                    glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
        }
        return copy_sub_buffer_;
    }
    bool copy_sub_buffer_looked_up_ = false;
    copy_sub_buffer_function copy_sub_buffer_ = nullptr;
};

// Static default instances. The active pointers start at them and return to them when set with
// nullptr.
opengl_backend opengl;
freeglut_backend freeglut;
gl_backend* active_gl = &opengl;
window_backend* active_window = &freeglut;

} // namespace

// Only the pointer is kept, so a backend a test installs must outlive its installation.
gl_backend& gl() {
    return *active_gl;
}
window_backend& window_system() {
    return *active_window;
}
void set_gl_backend(gl_backend* backend) {
    active_gl = backend ? backend : &opengl;
}
void set_window_backend(window_backend* backend) {
    active_window = backend ? backend : &freeglut;
}

} // namespace gh
