// end_program: the closing prompt on the last row, the fresh key it waits for, and the end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "runtime/core/shared_words.h"
#include "runtime/frames/frame_builder.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/key_events.h"
#include "runtime/platform/clock.h"
#include "runtime/screen/image_record.h"
#include "runtime/screen/pages.h"
#include "runtime/screen/text_output.h"
#include "runtime/startup/program_end.h"
#include "runtime/strings/text_string.h"
#include "tests/support/hosted_runtime.h"
#include "tests/support/trimmed.h"

namespace gh {
namespace {

using testing::hosted_runtime;
using testing::trimmed;

std::atomic<bool> may_end{true};

void print_at(int row, const std::string& text) {
    locate_cursor(row, 1, 0, 0, 0, 3);
    const int32_t mark = temp_mark();
    print_text(new_string_from_text(text.c_str()), false);
    release_temporaries(mark, 0);
}

// Fills the screen (the last row too), sets colours, switches automatic display off, then ends.
void program_that_ends() {
    set_colors(14, 1, 0, 3);
    for (int r = 1; r <= 24; ++r)
        print_at(r, "row " + std::to_string(r));
    print_at(25, "old text on the last row");
    locate_cursor(10, 5, 0, 0, 0, 3);
    display_now();
    while (!may_end)
        platform::sleep_ms(5);
    end_program();
}

class program_end : public ::testing::Test {
  protected:
    void SetUp() override { may_end = true; }
    hosted_runtime runtime;
};

TEST_F(program_end, closing_prompt_on_the_last_row) {
    runtime.start(program_that_ends);
    ASSERT_TRUE(runtime.wait_for_row(25, "Press any key to continue"));
    // The rows above keep what the program printed: nothing scrolled.
    for (int r = 1; r <= 24; ++r)
        EXPECT_EQ(trimmed(runtime.row(r)), "row " + std::to_string(r));
    // The whole last row was cleared in the program's colours before the prompt.
    for (int c = 1; c <= 80; ++c)
        EXPECT_EQ(runtime.attribute_at(25, c), make_attribute(14, 1)) << c;
    image_record page{};
    runtime.inspect([&] { page = *display_image(); });
    EXPECT_EQ(page.cursor_row, 25);
    EXPECT_EQ(page.cursor_column, 26);
    EXPECT_EQ(page.window_top, 25);
    EXPECT_EQ(page.window_bottom, 25);
    // Shown although the program had switched automatic display off.
    ASSERT_TRUE(runtime.wait_until_waiting_for_key());
    EXPECT_EQ(shared.auto_display.load(), 1);

    EXPECT_FALSE(runtime.finished());
    EXPECT_EQ(shared.exit_requested.load(), 0);
    runtime.press(0x4800); // an arrow key makes a key press
    EXPECT_TRUE(runtime.wait_finished());
    EXPECT_EQ(shared.exit_requested.load(), 1);
    EXPECT_EQ(shared.threads_stopped.load() & 1u, 1u);
}

TEST_F(program_end, keys_typed_before_do_not_answer_it) {
    may_end = false;
    runtime.start(program_that_ends);
    ASSERT_TRUE(runtime.wait_for_row(10, "row 10"));
    runtime.type("abc\r");
    may_end = true;
    ASSERT_TRUE(runtime.wait_for_row(25, "Press any key to continue"));
    ASSERT_TRUE(runtime.wait_until_waiting_for_key());
    ASSERT_TRUE(runtime.wait_for_polls(5));
    EXPECT_FALSE(runtime.finished());

    // Keys that make no key press do not answer it either.
    key_down(key_code::shift_left); // Shift
    key_up(key_code::shift_left);
    key_down(key_code::caps_lock); // Caps Lock switched on
    ASSERT_TRUE(runtime.wait_for_polls(5));
    EXPECT_FALSE(runtime.finished());

    runtime.press('z');
    EXPECT_TRUE(runtime.wait_finished());
    EXPECT_EQ(shared.exit_requested.load(), 1);
}

// The program is held at each of its sleeps until the prompt shows (an old key makes the
// drain yield, a sleep too); a key pressed then and released must end it. Drained after the
// print, that key would be thrown away with the old one.
TEST_F(program_end, a_key_pressed_once_the_prompt_shows_answers_it) {
    may_end = false;
    runtime.start(program_that_ends);
    ASSERT_TRUE(runtime.wait_for_row(10, "row 10"));
    runtime.type("a");
    ASSERT_TRUE(runtime.hold_program());
    may_end = true;
    // A deadline, not a count of sleeps: a slow build makes the program wait for the frame
    // builder in more, shorter sleeps before its prompt is on the page.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (trimmed(runtime.row(25)) != "Press any key to continue") {
        ASSERT_TRUE(std::chrono::steady_clock::now() < give_up) << "the prompt never showed";
        ASSERT_TRUE(runtime.clock().let_one_sleep_pass(std::chrono::seconds(20)));
    }
    runtime.press('z');
    runtime.release_program();
    EXPECT_TRUE(runtime.wait_until([&] { return runtime.finished(); }, std::chrono::seconds(5)));
    EXPECT_EQ(shared.exit_requested.load(), 1);
}

TEST_F(program_end, a_shutdown_ends_the_wait_without_a_key) {
    runtime.start(program_that_ends);
    ASSERT_TRUE(runtime.wait_for_row(25, "Press any key to continue"));
    ASSERT_TRUE(runtime.wait_until_waiting_for_key());
    shared.stop_threads = 1;
    EXPECT_TRUE(runtime.wait_finished());
    EXPECT_EQ(shared.exit_requested.load(), 0);
}

} // namespace
} // namespace gh
