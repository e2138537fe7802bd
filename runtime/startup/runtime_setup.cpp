// The start-up steps every front-end shares: the runtime made ready before any thread starts.
#include <string>

#include "runtime/core/low_memory.h"
#include "runtime/core/shared_words.h"
#include "runtime/fonts/fonts.h"
#include "runtime/frames/frame_builder.h"
#include "runtime/input/clocks.h"
#include "runtime/input/key_events.h"
#include "runtime/platform/process.h"
#include "runtime/screen/pages.h"
#include "runtime/startup/runtime_main.h"
#include "runtime/startup/runtime_strings.h"
#include "runtime/startup/worker_threads.h"
#include "runtime/strings/text_string.h"

namespace gh {

namespace {

// Made by start-up, read by the program; never freed.
text_string* command_line_string = nullptr;
text_string* start_directory_string = nullptr;

text_string* make_variable(const std::string& bytes) {
    text_string* variable = new_string(0, false);
    const int32_t mark = temp_mark();
    assign_string(variable,
                  new_string_from_literal(bytes.data(), static_cast<int32_t>(bytes.size())));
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

} // namespace

text_string* command_line() {
    return command_line_string;
}
text_string* start_directory() {
    return start_directory_string;
}

void prepare_runtime(int argc, char** argv) {
    reset_control_words();
    init_string_storage();
    init_image_table();
    init_frame_ring();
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

} // namespace gh
