#include "runtime/display/window_front_end.h"

// GLEW must come before any other GL header.
#include <GL/glew.h>

#include <GL/freeglut.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "runtime/core/errors.h"
#include "runtime/core/shared_words.h"
#include "runtime/display/present_rules.h"
#include "runtime/display/presenter.h"
#include "runtime/input/key_events.h"
#include "runtime/input/window_key_feed.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/message_box.h"
#include "runtime/platform/process.h"
#include "runtime/platform/window_keys.h"
#include "runtime/platform/window_wake.h"
#include "runtime/platform/x_display.h"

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

} // namespace

// The window cannot open: one sentence on stderr, exit code 1. No GL is needed to say so.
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
    platform::end_process(1);
}

void prepare_window_front_end() {
    set_alt_enter_handler(on_alt_enter);
}

void run_window_front_end(int argc, char** argv, int32_t scale) {
    // Before freeglut opens its connection (any connection of the platform layer arms it too).
    platform::arm_x_connection_loss();
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    const window_size size = starting_window_size(scale, 640, 400, glutGet(GLUT_SCREEN_WIDTH),
                                                  glutGet(GLUT_SCREEN_HEIGHT));
    glutInitWindowSize(size.width, size.height);
    if (glutGet(GLUT_DISPLAY_MODE_POSSIBLE) == 0)
        explain_no_window(platform::x_display_status::no_opengl);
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

} // namespace gh
