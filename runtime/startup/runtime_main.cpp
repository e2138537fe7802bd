#include "runtime/startup/runtime_main.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include "runtime/core/errors.h"
#include "runtime/core/low_memory.h"
#include "runtime/core/shared_words.h"
#include "runtime/startup/front_end_choice.h"
#include "runtime/startup/program_information.h"
#include "runtime/startup/runtime_strings.h"
#include "runtime/startup/worker_threads.h"
#include "runtime/display/fonts/fonts.h"
#include "runtime/display/frame_builder.h"
#include "runtime/display/gl_state.h"
#include "runtime/display/hardware_image.h"
#include "runtime/display/presenter.h"
#include "runtime/input/clocks.h"
#include "runtime/input/key_events.h"
#include "runtime/input/window_key_feed.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/message_box.h"
#include "runtime/platform/process.h"
#include "runtime/platform/terminal.h"
#include "runtime/platform/window_keys.h"
#include "runtime/platform/window_wake.h"
#include "runtime/platform/x_display.h"
#include "runtime/screen/pages.h"
#include "runtime/strings/text_string.h"
#include "runtime/terminal/terminal_front_end.h"

namespace gh {

namespace {

// Made by start-up, read by the program; never freed.
text_string* command_line_string = nullptr;
text_string* start_directory_string = nullptr;

text_string* make_variable(const std::string& bytes) {
    text_string* variable = new_string(0, false);
    const int32_t mark = temp_mark();
    assign_string(variable, new_string_from_literal(bytes.data(), static_cast<int32_t>(bytes.size())));
    release_temporaries(mark, 0);
    return variable;
}

std::string join_arguments(int argc, char** argv) {
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += ' ';
        joined += argv[i];
    }
    return joined;
}

// The close button only asks: the display thread ends the program in order.
void on_window_close() { shared.close_requests.fetch_or(1); }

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

// Opens the terminal front-end before anything reads keys or shows a box; false (with the
// reason on stderr) when the game cannot be played in this terminal.
bool start_terminal(bool on_a_terminal) {
    if (!on_a_terminal) {
        std::fprintf(stderr, "Gravenhold --terminal needs standard input and output to be a "
                             "terminal.\n");
        return false;
    }
    if (!open_terminal_front_end()) {
        std::fprintf(stderr,
                     "Gravenhold cannot play in this terminal (TERM=\"%s\"): it needs a "
                     "terminal that can place its cursor.\n",
                     std::getenv("TERM") ? std::getenv("TERM") : "");
        return false;
    }
    return true;
}

// The window cannot open: one sentence on stderr, exit code 1. No GL is needed to say so.
[[noreturn]] void explain_no_window(platform::x_display_status x) {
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

// freeglut reports how much of the window can be seen; the presenter needs only whether any.
void on_window_status(int status) {
    window_visibility_changed(status == GLUT_FULLY_RETAINED || status == GLUT_PARTIALLY_RETAINED);
}

} // namespace

text_string* command_line() { return command_line_string; }
text_string* start_directory() { return start_directory_string; }

void prepare_runtime(int argc, char** argv) {
    reset_control_words();
    init_string_storage();
    init_image_table();
    reset_gl_state_cache();
    init_frame_ring();
    init_hardware_images();
    init_presenter(); // also makes the (empty) render-command list
    reset_interval_timers();
    init_fonts_and_palettes();
    clear_low_memory();

    start_directory_string = make_variable(platform::current_directory());
    // The program runs in its own directory whatever directory it was started from.
    platform::change_directory(platform::program_directory());
    command_line_string = make_variable(join_arguments(argc, argv));

    init_clock_base();
    init_key_state();
    set_screen_mode(0, 0, 0, 0);
}

int runtime_main(int argc, char** argv, program_body program) {
    front_end_options options = take_front_end_options(argc, argv);
    // Answered before anything opens a display or a terminal.
    if (options.help || options.version) {
        std::fputs((options.help ? usage_text() : version_line()).c_str(), stdout);
        return 0;
    }
    argc = static_cast<int>(options.arguments.size());
    options.arguments.push_back(nullptr);
    argv = options.arguments.data();
    const bool on_a_terminal =
        platform::is_terminal(STDIN_FILENO) && platform::is_terminal(STDOUT_FILENO);
    if (options.scale < 0) {
        std::fprintf(stderr, "Gravenhold: --scale needs a whole number from 1 to 64.\n");
        platform::end_process(1);
    }
    // --terminal touches no X server at all.
    const platform::x_display_status x = options.forced == front_end::terminal
                                             ? platform::x_display_status::none
                                             : platform::probe_x_display();
    const front_end chosen =
        choose_front_end(options.forced, x == platform::x_display_status::ready, on_a_terminal);
    if (chosen == front_end::terminal && !start_terminal(on_a_terminal)) platform::end_process(1);
    if (chosen == front_end::window && x != platform::x_display_status::ready) explain_no_window(x);

    prepare_runtime(argc, argv);
    if (chosen == front_end::window) set_alt_enter_handler(on_alt_enter);
    if (chosen == front_end::terminal) set_frame_target(frame_target::cells_only);

    std::thread(program_thread_main, program).detach();
    std::thread(timer_thread_main).detach();
    shared.display_started = 1;
    std::thread(display_loop).detach();

    if (chosen == front_end::terminal) run_terminal_loop();

    // Before freeglut opens its connection (any connection of the platform layer arms it too).
    platform::arm_x_connection_loss();
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    const window_size size = starting_window_size(options.scale, 640, 400,
                                                  glutGet(GLUT_SCREEN_WIDTH),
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
    for (;;) platform::sleep_ms(16);
}

} // namespace gh
