// The X server going away under the game (a logout, a dropped forwarding, a crash): wherever
// the game waits, the process ends with exit code 1, not by a signal and without hanging. Each
// round kills an X server of the test's own, with a window manager. How soon it ends is printed,
// not asserted: on a loaded machine (a shared CI runner, a sanitizer build) the threads that
// notice may not run for a second or two; the deadline only catches a hang.
#include "tests/support/x11_private_server.h"
#include "tests/window/reliability_game.h"

namespace gh::testing {
namespace {

struct waiting_place {
    const char* name;
    const char* typed; // at the prompt, to get there ("" for the prompt itself)
    bool (*shown)(const decoded_screen&);
};

TEST(x_server_loss, the_game_ends_with_code_1_wherever_it_waits) {
    if (desktop_display().empty()) GTEST_SKIP() << "no desktop (GH_DESKTOP_DISPLAY is not set)";
    const waiting_place places[] = {
        {"at the prompt", "", at_prompt},
        {"on a waiting screen", "help\n", at_help},
        {"during the closing prompt", "quit\n", at_closing_prompt},
    };
    for (int round = 1; round <= 2; ++round) {
        for (const waiting_place& place : places) {
            SCOPED_TRACE(std::string(place.name) + ", round " + std::to_string(round));
            private_x_server server(24, true);
            ASSERT_TRUE(server.running()) << server.error();
            x11_window_harness harness(server.name());
            ASSERT_TRUE(harness.available()) << harness.error();
            ASSERT_TRUE(harness.open_program({GH_GAME_PROGRAM, {}, {}, ""}, at_introduction))
                << harness.error();
            harness.tap(XK_space);
            ASSERT_TRUE(harness.wait_for_screen(at_prompt));
            harness.type_text(place.typed);
            ASSERT_TRUE(harness.wait_for_screen(place.shown));

            server.kill_server();
            harness.server_gone();
            const auto killed = std::chrono::steady_clock::now();
            const std::optional<int> code = harness.wait_exit(std::chrono::seconds(15));
            const auto taken = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - killed);
            EXPECT_EQ(harness.end_signal(), 0) << "ended by a signal";
            ASSERT_TRUE(code.has_value()) << "still running 15 s after the server went";
            EXPECT_EQ(*code, 1);
            std::cout << place.name << ", round " << round << ": ended " << taken.count()
                      << " ms after the server\n";
        }
    }
}

} // namespace
} // namespace gh::testing
