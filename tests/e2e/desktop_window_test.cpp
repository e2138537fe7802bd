// The game on a desktop: a window manager (openbox) frames the window and the X server's key
// auto-repeat is on, as players have it. Runs on $GH_DESKTOP_DISPLAY (scripts/test).
#include "tests/e2e/reliability_game.h"

namespace gh::testing {
namespace {

TEST(desktop, the_game_plays_a_command_in_a_framed_window) {
    const std::string name = desktop_display();
    if (name.empty()) GTEST_SKIP() << "no desktop display (GH_DESKTOP_DISPLAY is not set)";
    x11_window_harness harness(name);
    ASSERT_TRUE(harness.available()) << harness.error();
    ASSERT_TRUE(harness.open_program({GH_GAME_PROGRAM, {}, {}, ""}, at_introduction))
        << harness.error();
    harness.tap(XK_space);
    ASSERT_TRUE(harness.wait_for_screen(at_prompt));
    harness.type_text("help\n");
    EXPECT_TRUE(harness.wait_for_screen(at_help));
    harness.request_close();
    EXPECT_EQ(harness.wait_exit(), 0);
}

} // namespace
} // namespace gh::testing
