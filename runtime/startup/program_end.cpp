#include "runtime/startup/program_end.h"

#include <string_view>

#include "runtime/core/program_thread.h"
#include "runtime/core/shared_words.h"
#include "runtime/fonts/fonts.h"
#include "runtime/input/key_buffers.h"
#include "runtime/platform/clock.h"
#include "runtime/screen/pages.h"
#include "runtime/screen/text_output.h"
#include "runtime/strings/text_string.h"

namespace gh {

namespace {

constexpr std::string_view closing_prompt = "Press any key to continue";

// Reads one key press and forgets the string; true when there was one.
bool key_press_taken(int32_t mark) {
    const bool taken = read_key_press()->length != 0;
    release_temporaries(mark, 0);
    return taken;
}

} // namespace

void end_program() {
    // The program opens no files or devices, so there is nothing to close.

    // Keys typed before the prompt appeared do not answer it. They are drained before the
    // prompt is printed: the frame builder may show the prompt as soon as it is on the page,
    // and a key pressed once it shows must not be drained with the old ones.
    const int32_t mark = temp_mark();
    while (key_press_taken(mark))
        platform::yield_processor();

    select_destination(display_handle());
    image_record* page = destination_image();
    if (page != nullptr) {
        const int32_t rows = page->is_text ? page->height : page->height / font_height(page->font);
        // A one-row text window on the last row: the line end below clears that row alone.
        page->window_top = static_cast<int16_t>(rows);
        page->window_bottom = static_cast<int16_t>(rows);
        page->cursor_row = static_cast<int16_t>(rows);
        page->cursor_column = 1;
        page->pending_wrap = 0;
    }
    print_newline();
    print_text(
        new_string_from_literal(closing_prompt.data(), static_cast<int32_t>(closing_prompt.size())),
        false);

    // Shown even when the program had switched automatic display off.
    shared.auto_display = 1;

    // A key ends the wait at once; shutdown wakes it too.
    for (;;) {
        wait_for_key_press(100);
        if (shared.stop_threads.load() != 0) park_program_thread();
        if (key_press_taken(mark)) break;
    }

    shared.exit_requested = 1;
    park_program_thread();
}

} // namespace gh
