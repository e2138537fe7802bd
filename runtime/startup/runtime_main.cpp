#include "runtime/startup/runtime_main.h"

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "runtime/core/errors.h"
#include "runtime/core/shared_words.h"
#include "runtime/display/frame_builder.h"
#include "runtime/display/gl_state.h"
#include "runtime/display/hardware_image.h"
#include "runtime/display/presenter.h"
#include "runtime/display/window_front_end.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/process.h"
#include "runtime/platform/terminal.h"
#include "runtime/platform/x_display.h"
#include "runtime/startup/front_end_choice.h"
#include "runtime/startup/program_information.h"
#include "runtime/startup/worker_threads.h"
#include "runtime/terminal/terminal_front_end.h"

namespace gh {

namespace {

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

} // namespace

void init_presenting_state() {
    reset_gl_state_cache();
    init_hardware_images();
    init_presenter(); // also makes the (empty) render-command list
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
    if (chosen == front_end::window) prepare_window_front_end();
    if (chosen == front_end::terminal) set_frame_target(frame_target::cells_only);

    std::thread(program_thread_main, program).detach();
    std::thread(timer_thread_main).detach();
    shared.display_started = 1;
    std::thread(display_loop).detach();

    if (chosen == front_end::terminal) run_terminal_loop();

    run_window_front_end(argc, argv, options.scale);
}

} // namespace gh
