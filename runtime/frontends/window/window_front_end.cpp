#include "runtime/frontends/window/window_front_end.h"

// GLEW must come before any other GL header.
#include <GL/glew.h>

#include <GL/freeglut.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "runtime/core/errors.h"
#include "runtime/core/shared_words.h"
#include "runtime/frames/present_rules.h"
#include "runtime/frontends/window/gl_state.h"
#include "runtime/frontends/window/hardware_image.h"
#include "runtime/frontends/window/presenter.h"
#include "runtime/frontends/window/window_wake.h"
#include "runtime/frontends/window/x_display.h"
#include "runtime/frontends/window/x_key_source.h"
#include "runtime/frontends/window/x_keyboard_state.h"
#include "runtime/frontends/window/x_message_box.h"
#include "runtime/input/key_events.h"
#include "runtime/input/window_key_feed.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/process.h"

namespace gh {

namespace {

// The close button only asks: the display thread ends the program in order.
void on_window_close() {
    shared.close_requests.fetch_or(1);
}

// Alt+Enter arrives on the key source's thread, but the full-screen settings belong to the
// window thread: the key only counts a request and wakes the window, whose display callback
// carries the requests out before it presents.
std::atomic<int> full_screen_toggles_wanted{0}; // written by the key source, taken by the window

void on_alt_enter() {
    full_screen_toggles_wanted.fetch_add(1);
    platform::request_window_redraw();
}

void on_display() {
    for (int n = full_screen_toggles_wanted.exchange(0); n > 0; --n)
        toggle_full_screen();
    present_frame();
}

// freeglut reports how much of the window can be seen; the presenter needs only whether any.
void on_window_status(int status) {
    window_visibility_changed(status == GLUT_FULLY_RETAINED || status == GLUT_PARTIALLY_RETAINED);
}

// The window cannot open: one sentence on stderr. No GL is needed to say so.
void explain_no_window(platform::x_display_status x) {
    const char* display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    if (x == platform::x_display_status::no_opengl)
        std::fprintf(stderr,
                     "Gravenhold cannot open its window: the X display at DISPLAY=\"%s\" offers "
                     "no OpenGL (GLX) (gravenhold --terminal plays in a terminal instead).\n",
                     display);
    else
        std::fprintf(stderr,
                     "Gravenhold cannot open its window: no X display answers at "
                     "DISPLAY=\"%s\" (gravenhold --terminal plays in a terminal "
                     "instead).\n",
                     display);
}

[[noreturn]] void run_window(int argc, char** argv, int32_t scale) {
    // Before freeglut opens its connection (any connection of the platform layer arms it too).
    platform::arm_x_connection_loss();
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    const window_size size = starting_window_size(scale, 640, 400, glutGet(GLUT_SCREEN_WIDTH),
                                                  glutGet(GLUT_SCREEN_HEIGHT));
    glutInitWindowSize(size.width, size.height);
    if (glutGet(GLUT_DISPLAY_MODE_POSSIBLE) == 0) {
        explain_no_window(platform::x_display_status::no_opengl);
        platform::end_process(1);
    }
    // Closing the window must never end the process behind the display thread's back.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutCreateWindow("Untitled");
    platform::name_window_class(platform::current_x_window());
    platform::arm_x_connection_loss(); // freeglut set error handlers of its own meanwhile
    window_reshaped(size.width, size.height);
    shared.window_created = 1;
    // Every key comes from the platform's key source on the window, from the window's first
    // moment: a Break pressed while the rest of start-up runs is not lost. freeglut's keyboard
    // callbacks stay unset. A window destroyed from outside ends the game as the close button.
    platform::set_window_destroyed_handler(on_window_close);
    platform::start_window_key_source(platform::current_x_window(), &window_keys());
    platform::set_message_box_owner(platform::current_x_window());

    const GLenum glew_status = glewInit();
    if (glew_status != GLEW_OK)
        alert_message(reinterpret_cast<const char*>(glewGetErrorString(glew_status)));
    if (glewIsSupported("GL_EXT_framebuffer_object")) shared.fbo_available = 1;

    glutDisplayFunc(on_display);
    glutTimerFunc(8, redisplay_tick, 0);
    glutReshapeFunc(window_reshaped);
    glutWindowStatusFunc(on_window_status);
    glutCloseFunc(on_window_close);
    platform::start_window_wake(platform::current_x_window());

    glutMainLoop();
    // The loop returns once freeglut has destroyed a closed window; the display thread
    // ends the process when the workers have stopped.
    for (;;)
        platform::sleep_ms(16);
}

class window_front_end final : public front_end {
  public:
    window_front_end(int argc, char** argv, int32_t scale, platform::x_display_status display)
        : argc_(argc), argv_(argv), scale_(scale), display_(display) {}

    bool open() override {
        if (display_ == platform::x_display_status::ready) return true;
        explain_no_window(display_);
        return false;
    }
    keyboard_state* keyboard() override { return &platform::x11_keyboard_state(); }
    message_box_backend* boxes() override { return &platform::x_message_box(); }
    void reset_presenting() override {
        reset_gl_state_cache();
        init_hardware_images();
        init_presenter(); // also makes the (empty) render-command list
        set_alt_enter_handler(on_alt_enter);
    }
    frame_target frames() const override { return frame_target::pixels; }
    frame_notice frame_ready() const override { return platform::request_window_redraw; }
    void run() override { run_window(argc_, argv_, scale_); }

  private:
    int argc_;
    char** argv_;
    int32_t scale_;
    platform::x_display_status display_;
};

} // namespace

std::unique_ptr<front_end> make_window_front_end(int argc, char** argv, int32_t scale,
                                                 platform::x_display_status display) {
    return std::make_unique<window_front_end>(argc, argv, scale, display);
}

} // namespace gh
