// The runtime-error box in the real window: Yes goes on with the next statement, No ends the
// program with exit code 0 and without the closing prompt.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/x11_window_harness.h"

namespace gh::testing {
namespace {

const std::string box_title = "Unhandled Error #5";

class error_box_test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.available()) GTEST_SKIP() << "no X display (DISPLAY is not set)";
        ASSERT_TRUE(harness.start({GH_E2E_PROGRAM_DIR "/e2e_error_box", {}, {}, ""}));
        ASSERT_TRUE(harness.find_window()) << harness.error();
        ASSERT_TRUE(harness.move_to_origin());
        ASSERT_TRUE(harness.wait_for_screen([](const decoded_screen& s) {
            return s.row_text(0).rfind("before the error", 0) == 0;
        }));
        ASSERT_TRUE(harness.focus_window_titled(box_title)) << harness.error();
    }
    x11_window_harness harness;
};

TEST_F(error_box_test, yes_goes_on_with_the_next_statement) {
    harness.tap(XK_y);
    EXPECT_TRUE(harness.wait_for_screen([](const decoded_screen& s) {
        return s.row_text(1).rfind("continued after the error", 0) == 0;
    })) << harness.last_screen().row_text(1);
    const auto titles = harness.window_titles();
    EXPECT_EQ(std::count(titles.begin(), titles.end(), box_title), 0);
    harness.request_close();
    EXPECT_EQ(harness.wait_exit(), 0);
}

TEST_F(error_box_test, no_ends_the_program_without_the_closing_prompt) {
    harness.tap(XK_n);
    // The closing prompt would wait for a key that never comes: ending at all shows it was
    // skipped.
    EXPECT_EQ(harness.wait_exit(), 0);
}

} // namespace
} // namespace gh::testing
