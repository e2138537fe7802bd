// The game as a player meets it: the real executable in a real window, keys through XTEST,
// the screen read back from the window's pixels.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>

#include "tests/support/failed_test_capture.h"
#include "tests/support/trimmed.h"
#include "tests/support/x11_window_harness.h"

namespace gh::testing {
namespace {

// Row r (1-based) of the decoded window, without trailing blanks.
std::string row(const decoded_screen& screen, int r) {
    return trimmed(screen.row_text(r - 1));
}

// The countdown on row 2 in seconds, or -1 when it is not there.
double countdown_seconds(const decoded_screen& screen) {
    const std::string text = screen.row_text(1);
    std::smatch parts;
    if (!std::regex_match(text, parts, std::regex(" {32}([ \\d]{3}):(\\d*\\.?\\d*) *"))) return -1;
    return std::stoi(parts[1].str()) * 60.0 + std::stod("0" + parts[2].str());
}

class game_window : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.available()) GTEST_SKIP() << "no X display (DISPLAY is not set)";
        ASSERT_EQ(harness.error(), "");
    }
    void TearDown() override { keep_capture_of_failed_test(harness); }

    std::string report() const {
        std::string text;
        for (int r = 0; r < 25; ++r)
            text += harness.last_screen().row_text(r) + "\n";
        return text;
    }

    // Starts the game and waits for its introduction.
    void start_game(const std::string& faketime = "") {
        ASSERT_TRUE(harness.open_program(
            {GH_GAME_PROGRAM, {}, {}, faketime},
            [](const decoded_screen& s) { return row(s, 6) == "brave enough to continue?"; }))
            << harness.error() << "\n"
            << report();
    }

    // Waits for the turn screen with this moves counter and the countdown running over it:
    // the prompt takes keys from then on.
    bool wait_for_turn(int moves) {
        const std::string counter = "Moves: " + std::to_string(moves);
        return harness.wait_for_screen([&](const decoded_screen& s) {
            return row(s, 14) == counter && countdown_seconds(s) > 0;
        });
    }

    bool wait_for_row(int r, const std::string& text,
                      std::chrono::milliseconds deadline = window_deadline) {
        return harness.wait_for_screen([&](const decoded_screen& s) { return row(s, r) == text; },
                                       deadline);
    }

    x11_window_harness harness;
};

TEST_F(game_window, introduction_then_the_countdown_running_over_the_turn_screen) {
    start_game();
    const decoded_screen intro = harness.last_screen();
    EXPECT_EQ(row(intro, 3).size(), 65u);
    EXPECT_EQ(row(intro, 2), "");
    harness.tap(XK_space);
    ASSERT_TRUE(wait_for_turn(0)) << report();
    const decoded_screen first = harness.last_screen();
    EXPECT_EQ(row(first, 3), "                               Gravenhold");
    EXPECT_EQ(row(first, 12), "If you are stuck just type HELP.");
    EXPECT_EQ(row(first, 18), ">");
    EXPECT_EQ(first.at(0, 0).bg, 0);
    EXPECT_EQ(first.at(31, 2).fg, 2); // the title in green
    const double start = countdown_seconds(first);
    EXPECT_GT(start, 590);
    EXPECT_LE(start, 600);
    // The countdown goes down while the player thinks.
    ASSERT_TRUE(harness.wait_for_screen([&](const decoded_screen& s) {
        const double now = countdown_seconds(s);
        return now > 0 && now <= start - 1.5;
    })) << report();

    harness.type_text("look");
    EXPECT_TRUE(wait_for_row(18, "> LOOK")) << report();
    harness.request_close();
}

TEST_F(game_window, a_whole_game_to_the_good_ending) {
    start_game();
    harness.tap(XK_space);
    int moves = 0;
    for (const char* step : {"west", "west", "south", "south", "south", "east", "east"}) {
        ASSERT_TRUE(wait_for_turn(moves)) << step << "\n" << report();
        harness.type_text(std::string(step) + "\n");
        ++moves;
    }
    ASSERT_TRUE(wait_for_turn(moves)) << report();
    EXPECT_EQ(row(harness.last_screen(), 19),
              "A gold statue catches your eye. Resting upon his crypt.");

    harness.type_text("take statue");
    ASSERT_TRUE(wait_for_row(20, "> TAKE STATUE")) << report();
    // A picture of a turn screen for the README, when asked for.
    if (const char* path = std::getenv("GH_TURN_SCREEN_PPM")) {
        EXPECT_TRUE(save_ppm(harness.last_capture(), path));
    }
    harness.type_text("\n");
    ++moves;

    ASSERT_TRUE(wait_for_turn(moves)) << report();
    harness.type_text("return statue\n");
    ASSERT_TRUE(wait_for_row(25, "Press any key to continue")) << report();
    const decoded_screen ending = harness.last_screen();
    EXPECT_EQ(row(ending, 1).size(), 71u);
    EXPECT_EQ(row(ending, 5), "Thank you for playing!");

    harness.tap(XK_space);
    const std::optional<int> code = harness.wait_exit();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
}

TEST_F(game_window, closing_the_window_at_the_prompt_ends_the_game_at_once) {
    start_game();
    harness.tap(XK_space);
    ASSERT_TRUE(wait_for_turn(0)) << report();
    harness.type_text("lo");
    ASSERT_TRUE(wait_for_row(18, "> LO")) << report();
    const auto asked = std::chrono::steady_clock::now();
    harness.request_close();
    // No closing prompt: the program ends without waiting for a key.
    const std::optional<int> code = harness.wait_exit();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    std::cout << "closed after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - asked)
                     .count()
              << " ms\n";
}

TEST_F(game_window, the_time_runs_out) {
    // Twenty times faster: the ten minutes pass in half a minute.
    start_game("+0 x20");
    harness.tap(XK_space);
    ASSERT_TRUE(wait_for_turn(0)) << report();
    ASSERT_TRUE(wait_for_row(1, "You must be new at this. Go back and try again. No hard feelings.",
                             std::chrono::seconds(180)))
        << report();
    ASSERT_TRUE(wait_for_row(25, "Press any key to continue")) << report();
    for (int r = 2; r <= 24; ++r)
        EXPECT_EQ(row(harness.last_screen(), r), "") << r;
    harness.tap(XK_space);
    const std::optional<int> code = harness.wait_exit();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
}

} // namespace
} // namespace gh::testing
