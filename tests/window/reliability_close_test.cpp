// Ending the game from outside at awkward moments: the window's close request at every kind
// of moment of a game, and Ctrl+Break while a screen is being printed. Each must end the
// process with exit code 0 and, for these two ways out, without the closing prompt's wait.
#include <functional>

#include "tests/window/reliability_game.h"

namespace gh::testing {
namespace {

using reliability_close = reliability_test;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Waits for the program to end while reading the window, so that a closing prompt that
// appears on the way is seen. The exit code, or nothing when the program did not end (or
// ended from a signal).
std::optional<int> watch_until_exit(x11_window_harness& harness, bool& closing_prompt_seen,
                                    milliseconds deadline = window_deadline) {
    const auto until = steady_clock::now() + deadline;
    while (steady_clock::now() < until) {
        if (std::optional<int> code = harness.wait_exit(milliseconds(0))) return code;
        if (std::optional<capture> picture = harness.capture_window()) {
            if (picture->width >= 640 && picture->height >= 400 &&
                at_closing_prompt(decode_screen(*picture)))
                closing_prompt_seen = true;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    return std::nullopt;
}

TEST_F(reliability_close, a_close_request_at_every_kind_of_moment_ends_the_program_with_0) {
    auto type_and_wait = [&](const std::string& text,
                             const std::function<bool(const decoded_screen&)>& shown) {
        harness.type_text(text);
        return harness.wait_for_screen(shown);
    };
    auto turn = [](int moves) {
        return [moves](const decoded_screen& s) { return at_prompt(s) && moves_shown(s) == moves; };
    };
    struct moment {
        const char* name;
        std::function<void()> reach;
    };
    const moment moments[] = {
        {"the introduction", [&] { ASSERT_NO_FATAL_FAILURE(start_game()); }},
        {"the prompt",
         [&] {
             ASSERT_NO_FATAL_FAILURE(start_playing());
             ASSERT_TRUE(type_and_wait("loo", [](const decoded_screen& s) {
                 return row(s, 18) == "> LOO";
             })) << report();
         }},
        {"the help screen",
         [&] {
             ASSERT_NO_FATAL_FAILURE(start_playing());
             ASSERT_TRUE(type_and_wait("help\n", at_help)) << report();
         }},
        {"the inventory",
         [&] {
             ASSERT_NO_FATAL_FAILURE(start_playing());
             ASSERT_TRUE(type_and_wait("inventory\n", at_inventory)) << report();
         }},
        {"the good ending",
         [&] {
             ASSERT_NO_FATAL_FAILURE(start_playing());
             int moves = 0;
             for (const char* step : {"w", "w", "s", "s", "s", "e", "e", "take statue"})
                 ASSERT_TRUE(type_and_wait(std::string(step) + "\n", turn(++moves))) << step << "\n"
                                                                                     << report();
             ASSERT_TRUE(type_and_wait("return statue\n", [](const decoded_screen& s) {
                 return row(s, 5) == "Thank you for playing!" && at_closing_prompt(s);
             })) << report();
         }},
        {"the closing prompt",
         [&] {
             ASSERT_NO_FATAL_FAILURE(start_playing());
             ASSERT_TRUE(type_and_wait("quit\n", at_closing_prompt)) << report();
         }},
    };

    constexpr int rounds = 3;
    int requests = 0;
    long slowest_ms = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const moment& m : moments) {
            SCOPED_TRACE(std::string(m.name) + ", round " + std::to_string(round + 1));
            ASSERT_NO_FATAL_FAILURE(m.reach());
            const auto asked = steady_clock::now();
            harness.request_close();
            ++requests;
            bool closing_prompt_seen = false;
            const std::optional<int> code = watch_until_exit(harness, closing_prompt_seen);
            const long took = static_cast<long>(
                std::chrono::duration_cast<milliseconds>(steady_clock::now() - asked).count());
            ASSERT_TRUE(code.has_value()) << "the program did not end";
            EXPECT_EQ(*code, 0);
            EXPECT_EQ(joined(boxes()), "");
            slowest_ms = std::max(slowest_ms, took);
            std::cout << "close request at " << m.name << ": ended after " << took << " ms\n";
        }
    }
    // How long it takes is measured here, not asserted (the machine may be loaded).
    std::cout << requests << " close requests; the slowest end took " << slowest_ms << " ms\n";
    RecordProperty("close_requests", requests);
    RecordProperty("slowest_close_ms", static_cast<int>(slowest_ms));
}

TEST_F(reliability_close, ctrl_break_while_a_screen_prints_ends_with_0_without_the_closing_prompt) {
    struct moment {
        const char* name;
        std::function<void()> reach; // ends with the keys that start a screen being printed
    };
    const moment moments[] = {
        {"the turn screen",
         [&] {
             ASSERT_NO_FATAL_FAILURE(start_game());
             harness.tap(XK_space);
         }},
        {"the help screen",
         [&] {
             ASSERT_NO_FATAL_FAILURE(start_playing());
             harness.type_text("help\n");
         }},
        {"the inventory",
         [&] {
             ASSERT_NO_FATAL_FAILURE(start_playing());
             harness.type_text("i\n");
         }},
        {"a move",
         [&] {
             ASSERT_NO_FATAL_FAILURE(start_playing());
             harness.type_text("w\n");
         }},
    };
    for (const moment& m : moments) {
        SCOPED_TRACE(m.name);
        ASSERT_NO_FATAL_FAILURE(m.reach());
        harness.tap(XK_Pause, key_control); // Ctrl+Pause is Break
        bool closing_prompt_seen = false;
        const std::optional<int> code = watch_until_exit(harness, closing_prompt_seen);
        ASSERT_TRUE(code.has_value()) << "the program did not end";
        EXPECT_EQ(*code, 0);
        EXPECT_FALSE(closing_prompt_seen);
        EXPECT_EQ(joined(boxes()), "");
    }
}

} // namespace
} // namespace gh::testing
