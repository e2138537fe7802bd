// The runtime-error box in the real window: Yes goes on with the next statement, No ends the
// program with exit code 0 and without the closing prompt. On a desktop the box stays above a
// full-screen game and has the focus, and Escape goes on; on a 16-bit screen it appears too.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/x11_private_server.h"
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
    EXPECT_EQ(xprop_window_class("", "-name '" + box_title + "'"),
              "WM_CLASS(STRING) = \"gravenhold\", \"Gravenhold\"");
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

// A full-screen game looked frozen when the box opened behind it.
TEST(error_box_on_a_desktop, stays_above_the_full_screen_game_with_the_focus_and_escape_goes_on) {
    if (desktop_display().empty())
        GTEST_SKIP() << "no desktop display (GH_DESKTOP_DISPLAY is not set)";
    x11_window_harness harness(desktop_display());
    ASSERT_TRUE(harness.available()) << harness.error();
    ASSERT_TRUE(harness.open_program({GH_E2E_PROGRAM_DIR "/e2e_error_box", {"wait"}, {}, ""},
                                     [](const decoded_screen& s) {
                                         return s.row_text(0).rfind("space bar for the error", 0) ==
                                                0;
                                     }))
        << harness.error();
    const window_geometry screen = harness.screen_size();
    harness.tap(XK_Return, key_alt); // full screen, stretched
    ASSERT_TRUE(harness.wait_for_geometry([&](const window_geometry& g) {
        return g.width == screen.width && g.height == screen.height;
    }));
    harness.tap(XK_space);

    EXPECT_TRUE(wait_until([&] {
        const auto stack = harness.stacking_titles();
        return !stack.empty() && stack.back() == box_title;
    })) << "the box is not the topmost window";
    EXPECT_TRUE(wait_until([&] { return harness.focused_title() == box_title; }))
        << "the focus is on \"" << harness.focused_title() << "\"";

    harness.tap(XK_Escape);
    const float scale_x = static_cast<float>(screen.width) / 640.0f;
    const float scale_y = static_cast<float>(screen.height) / 400.0f;
    EXPECT_TRUE(harness.wait_for_capture([&](const capture& c) {
        return c.width == screen.width && decode_screen(c, scale_x, scale_y)
                                                  .row_text(2)
                                                  .rfind("continued after the error", 0) == 0;
    })) << "Escape did not go on";
    const auto titles = harness.window_titles();
    EXPECT_EQ(std::count(titles.begin(), titles.end(), box_title), 0);
    harness.request_close();
    EXPECT_EQ(harness.wait_exit(), 0);
}

// On a 16-bit screen the box never appeared and No was assumed. The text colours of such a
// screen do not decode, so the line printed after the box shows as lit pixels in its row.
TEST(error_box_on_a_desktop, appears_and_answers_on_a_16_bit_screen) {
    if (desktop_display().empty())
        GTEST_SKIP() << "no desktop display (GH_DESKTOP_DISPLAY is not set)";
    private_x_server server(16, false);
    ASSERT_TRUE(server.running()) << server.error();
    x11_window_harness harness(server.name());
    ASSERT_TRUE(harness.available()) << harness.error();
    ASSERT_TRUE(harness.start({GH_E2E_PROGRAM_DIR "/e2e_error_box", {}, {}, ""}));
    ASSERT_TRUE(harness.find_window()) << harness.error();
    ASSERT_TRUE(harness.move_to_origin());
    ASSERT_TRUE(harness.focus_window_titled(box_title)) << harness.error();
    auto second_row_lit = [](const capture& c) {
        for (int32_t y = 16; y < 32 && y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                if (c.at(x, y) != 0) return true;
        return false;
    };
    ASSERT_TRUE(harness.wait_for_capture([&](const capture& c) { return !second_row_lit(c); }));
    harness.tap(XK_Escape);
    EXPECT_TRUE(harness.wait_for_capture(second_row_lit)) << "Escape did not go on";
    harness.request_close();
    EXPECT_EQ(harness.wait_exit(), 0);
}

} // namespace
} // namespace gh::testing
