// Alt+Enter hammered: fifty presses as fast as XTEST sends them, while the presenter is
// still carrying out the first. The cycle has five steps, so the window must end as a
// window again, and the game must go on answering; three more presses give full screen with
// the aspect kept, two more the window again.
#include "tests/window/reliability_game.h"

namespace gh::testing {
namespace {

using reliability_fullscreen = reliability_test;

bool windowed(const window_geometry& g) {
    return g.width == 640 && g.height == 400;
}

TEST_F(reliability_fullscreen, fifty_quick_alt_enters_end_in_the_window_and_the_game_answers) {
    ASSERT_NO_FATAL_FAILURE(start_playing());
    const window_geometry screen = harness.screen_size();
    auto full_screen = [&](const window_geometry& g) {
        return g.x == 0 && g.y == 0 && g.width == screen.width && g.height == screen.height;
    };

    for (int i = 0; i < 50; ++i)
        harness.tap(XK_Return, key_alt);
    // The game answers a command; by the time its screen is drawn every switch has been
    // carried out, and the screen decodes pixel for pixel only in the window.
    harness.type_text("help\n");
    ASSERT_TRUE(harness.wait_for_geometry(windowed));
    ASSERT_TRUE(harness.move_to_origin());
    ASSERT_TRUE(harness.wait_for_screen(at_help)) << report();
    EXPECT_TRUE(windowed(harness.geometry()));
    EXPECT_TRUE(alive());

    // Three more: full screen with the aspect kept and no smoothing, black bars at the sides.
    for (int i = 0; i < 3; ++i)
        harness.tap(XK_Return, key_alt);
    ASSERT_TRUE(harness.wait_for_geometry(full_screen));
    const float keep = std::min(static_cast<float>(screen.width) / 640.0f,
                                static_cast<float>(screen.height) / 400.0f);
    const int32_t keep_width = static_cast<int32_t>(static_cast<float>(screen.height) * 1.6f);
    const int32_t keep_x =
        screen.width * 400 > screen.height * 640 ? screen.width / 2 - keep_width / 2 : 0;
    EXPECT_TRUE(harness.wait_for_capture([&](const capture& c) {
        return c.width == screen.width && c.height == screen.height &&
               at_help(decode_screen(c, keep, keep, keep_x, 0));
    })) << "the help screen, scaled with its aspect kept";

    // Two more: the window again, and the game goes on from its help screen.
    harness.tap(XK_Return, key_alt);
    harness.tap(XK_Return, key_alt);
    ASSERT_TRUE(harness.wait_for_geometry(windowed));
    ASSERT_TRUE(harness.move_to_origin());
    harness.focus();
    harness.tap(XK_space); // ends the help screen's wait
    harness.tap(XK_space); // and the key it then waits for
    ASSERT_TRUE(harness.wait_for_screen(at_prompt)) << report();
    harness.type_text("inventory\n");
    ASSERT_TRUE(harness.wait_for_screen(at_inventory)) << report();
    EXPECT_EQ(joined(boxes()), "");

    harness.request_close();
    const std::optional<int> code = harness.wait_exit();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
}

} // namespace
} // namespace gh::testing
