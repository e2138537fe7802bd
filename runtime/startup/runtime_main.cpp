#include "runtime/startup/runtime_main.h"

#include <cstdio>
#include <memory>
#include <thread>

#include "runtime/core/message_box.h"
#include "runtime/core/shared_words.h"
#include "runtime/frames/frame_builder.h"
#include "runtime/frontends/front_end.h"
#include "runtime/input/keyboard_state.h"
#include "runtime/platform/process.h"
#include "runtime/startup/front_end_factory.h"
#include "runtime/startup/program_information.h"
#include "runtime/startup/worker_threads.h"

namespace gh {

namespace {

// The program, timer and display threads, in that order, detached: the display thread ends
// the process.
void start_worker_threads(program_body program) {
    std::thread(program_thread_main, program).detach();
    std::thread(timer_thread_main).detach();
    shared.display_started = 1;
    std::thread(display_loop).detach();
}

} // namespace

int runtime_main(int argc, char** argv, program_body program) {
    front_end_options options = take_front_end_options(argc, argv);
    // Answered before anything opens a display or a terminal.
    if (options.unknown) {
        std::fprintf(stderr, "gravenhold: unknown option '%s'\n%s", options.unknown,
                     usage_line().c_str());
        return 2;
    }
    if (options.help || options.version) {
        std::fputs((options.help ? usage_text() : version_line()).c_str(), stdout);
        return 0;
    }
    if (options.scale < 0) {
        std::fprintf(stderr, "gravenhold: --scale needs a whole number from 1 to 64\n%s",
                     usage_line().c_str());
        return 2;
    }
    argc = static_cast<int>(options.arguments.size());
    options.arguments.push_back(nullptr);
    argv = options.arguments.data();

    // The front-end lives as long as the process: the threads call it until the end.
    front_end& chosen = *make_front_end(options).release();
    if (!chosen.open()) platform::end_process(1);
    set_active_keyboard_state(chosen.keyboard());
    set_message_box_backend(chosen.boxes());

    prepare_runtime(argc, argv);
    chosen.reset_presenting();
    set_frame_target(chosen.frames());
    set_frame_ready_notice(chosen.frame_ready());

    start_worker_threads(program);
    chosen.run();
    return 0;
}

} // namespace gh
