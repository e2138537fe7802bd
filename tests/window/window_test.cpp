// The runtime in a real window: the pixels read back from the window decode to the page the
// program wrote, the window keeps the frame's size, Alt+Enter cycles through full screen and
// back, and closing the window ends the program.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#include "tests/support/failed_test_capture.h"
#include "tests/support/x11_window_harness.h"

namespace gh::testing {
namespace {

class window_test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.available()) GTEST_SKIP() << "no X display (DISPLAY is not set)";
        ASSERT_EQ(harness.error(), "");
    }
    void TearDown() override {
        if (!dump_path.empty()) std::filesystem::remove(dump_path);
        keep_capture_of_failed_test(harness);
    }

    // Starts the screen program and waits until its window is on screen and its page dumped.
    void start_show_screen() {
        static int runs = 0;
        dump_path = (std::filesystem::temp_directory_path() /
                     ("gravenhold-window-" + std::to_string(getpid()) + "-" +
                      std::to_string(++runs) + ".cells"))
                        .string();
        ASSERT_TRUE(harness.start({GH_SHOW_SCREEN_PROGRAM, {dump_path}, {}, ""}));
        ASSERT_TRUE(harness.find_window()) << harness.error();
        ASSERT_TRUE(harness.move_to_origin());
        harness.focus();
        auto until = std::chrono::steady_clock::now() + window_deadline;
        while (page.size() != 4000 && std::chrono::steady_clock::now() < until) {
            std::ifstream file(dump_path, std::ios::binary);
            page.assign(std::istreambuf_iterator<char>(file), {});
            if (page.size() != 4000) std::this_thread::sleep_for(milliseconds(10));
        }
        ASSERT_EQ(page.size(), 4000u) << "the program did not write its page";
        // The page can be written before the window thread takes keys; once the window shows
        // it, keys reach the program (a player sees the screen before typing, too).
        ASSERT_TRUE(harness.wait_for_screen([&](const decoded_screen& s) { return shows_page(s); }))
            << "the window did not show the page";
    }

    // Every cell as the page has it; blinking cells all in one phase or all in the other.
    bool shows_page(const decoded_screen& screen, std::string* difference = nullptr) const {
        for (int phase : {0, 1}) {
            bool same = true;
            for (int i = 0; i < 2000 && same; ++i) {
                decoded_cell want = expected_cell(static_cast<uint8_t>(page[i * 2]),
                                                  static_cast<uint8_t>(page[i * 2 + 1]), phase);
                if (screen.cells[i] != want) {
                    same = false;
                    if (difference && phase == 0)
                        *difference = "row " + std::to_string(i / 80 + 1) + " column " +
                                      std::to_string(i % 80 + 1) + ": shows " +
                                      describe(screen.cells[i]) + ", page has " + describe(want);
                }
            }
            if (same) return true;
        }
        return false;
    }

    std::string screen_report() const {
        std::string difference;
        shows_page(harness.last_screen(), &difference);
        std::string text = difference + "\n";
        for (int row = 0; row < 25; ++row)
            text += harness.last_screen().row_text(row) + "\n";
        return text;
    }

    x11_window_harness harness;
    std::string dump_path;
    std::string page;
};

TEST_F(window_test, the_decoded_window_equals_the_page_cell_for_cell) {
    start_show_screen();
    ASSERT_TRUE(harness.wait_for_screen([&](const decoded_screen& s) { return shows_page(s); }))
        << screen_report();
    EXPECT_EQ(harness.last_screen().row_text(0).substr(0, 24), " Gravenhold window test ");
    const decoded_cell title = harness.last_screen().at(1, 0);
    EXPECT_EQ(title.fg, 15);
    EXPECT_EQ(title.bg, 1);
}

// A size given to the window is kept (no request back to 640 x 400), and the picture fills it
// at the largest whole scale, centred.
TEST_F(window_test, a_client_resize_is_kept_and_the_picture_scales_into_it) {
    start_show_screen();
    harness.watch_size_changes();
    harness.request_resize(1400, 900);
    ASSERT_TRUE(harness.wait_for_geometry(
        [](const window_geometry& g) { return g.width == 1400 && g.height == 900; }));
    EXPECT_TRUE(harness.wait_for_capture([&](const capture& c) {
        return c.width == 1400 && shows_page(decode_screen(c, 2.0f, 2.0f, 60, 50));
    })) << "the page is not shown 2 x, centred";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::vector<std::pair<int32_t, int32_t>> sizes = harness.size_changes();
    EXPECT_EQ(sizes, (std::vector<std::pair<int32_t, int32_t>>{{1400, 900}}))
        << "the window asked for another size";
}

TEST_F(window_test, a_close_request_ends_the_program_with_exit_code_0) {
    start_show_screen();
    harness.request_close();
    std::optional<int> code = harness.wait_exit();
    ASSERT_TRUE(code.has_value()) << "the program did not end";
    EXPECT_EQ(*code, 0);
}

// Full screen without a window manager is a move-and-resize to the screen size. Nearest
// scaling keeps every frame pixel whole, so sampling each one's centre decodes the page;
// smoothing blends neighbours into colours outside the palette.
TEST_F(window_test, alt_enter_cycles_through_full_screen_and_back_to_the_window) {
    start_show_screen();
    const window_geometry screen = harness.screen_size();
    const float stretch_x = static_cast<float>(screen.width) / 640.0f;
    const float stretch_y = static_cast<float>(screen.height) / 400.0f;
    const float keep = std::min(stretch_x, stretch_y);
    const int32_t keep_width = static_cast<int32_t>(static_cast<float>(screen.height) * 1.6f);
    const int32_t keep_x = stretch_x > stretch_y ? screen.width / 2 - keep_width / 2 : 0;
    auto fills_screen = [&](const window_geometry& g) {
        return g.x == 0 && g.y == 0 && g.width == screen.width && g.height == screen.height;
    };
    auto blended = [](const capture& c) {
        for (uint32_t pixel : c.pixels)
            if (!in_text_palette(pixel)) return true;
        return false;
    };
    auto shows_scaled_page = [&](float scale_x, float scale_y, int32_t x) {
        return [&, scale_x, scale_y, x](const capture& c) {
            return c.width == screen.width && c.height == screen.height && !blended(c) &&
                   shows_page(decode_screen(c, scale_x, scale_y, x, 0));
        };
    };

    harness.tap(XK_Return, key_alt); // stretched
    ASSERT_TRUE(harness.wait_for_geometry(fills_screen));
    EXPECT_TRUE(harness.wait_for_capture(shows_scaled_page(stretch_x, stretch_y, 0)));

    harness.tap(XK_Return, key_alt); // stretched, smoothed
    EXPECT_TRUE(harness.wait_for_capture(blended));

    harness.tap(XK_Return, key_alt); // aspect kept
    EXPECT_TRUE(harness.wait_for_capture([&](const capture& c) {
        if (!shows_scaled_page(keep, keep, keep_x)(c)) return false;
        for (int32_t y = 0; y < c.height; y += 7) // black bars beside the picture
            if (c.at(keep_x - 1, y) != 0 || c.at(keep_x + keep_width, y) != 0) return false;
        return true;
    }));

    harness.tap(XK_Return, key_alt); // aspect kept, smoothed
    EXPECT_TRUE(harness.wait_for_capture(blended));

    harness.tap(XK_Return, key_alt); // windowed again
    ASSERT_TRUE(harness.wait_for_geometry(
        [](const window_geometry& g) { return g.width == 640 && g.height == 400; }));
    ASSERT_TRUE(harness.move_to_origin());
    EXPECT_TRUE(harness.wait_for_screen([&](const decoded_screen& s) { return shows_page(s); }))
        << screen_report();
}

TEST_F(window_test, the_game_opens_its_window_with_the_introduction_and_closes) {
    ASSERT_TRUE(harness.start({GH_GAME_PROGRAM, {}, {}, ""}));
    ASSERT_TRUE(harness.find_window()) << harness.error();
    ASSERT_TRUE(harness.move_to_origin());
    EXPECT_TRUE(harness.wait_for_screen([](const decoded_screen& s) {
        for (int row = 0; row < 25; ++row)
            if (s.row_text(row).find("After a long venture") != std::string::npos) return true;
        return false;
    })) << screen_report();
    harness.request_close();
    std::optional<int> code = harness.wait_exit();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
}

} // namespace
} // namespace gh::testing
