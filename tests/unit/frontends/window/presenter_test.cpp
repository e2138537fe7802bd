// The presenter on the recording backends: frame choice, texture reuse, window sizing, the
// full-screen cycle, the viewport maths and the render-command walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "runtime/core/shared_words.h"
#include "runtime/frames/frame_builder.h"
#include "runtime/frontends/window/gl_state.h"
#include "runtime/frontends/window/handle_list.h"
#include "runtime/frontends/window/hardware_image.h"
#include "runtime/frontends/window/presenter.h"
#include "runtime/frontends/window/window_wake.h"
#include "tests/support/box_recorder.h"
#include "tests/unit/frontends/window/recording_backend.h"

namespace gh {
namespace {

class presenter_test : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_control_words();
        init_frame_ring();
        init_hardware_images();
        reset_gl_state_cache();
        init_presenter();
    }
    void TearDown() override { init_frame_ring(); }

    // Puts a finished frame into a ring slot, as the builder would.
    void ready_frame(int slot, uint32_t colour, int32_t w = 640, int32_t h = 400) {
        software_frame& f = frame_ring[slot];
        free_frame_pixels(f.pixels);
        f.pixels = allocate_frame_pixels(static_cast<std::size_t>(w) * h);
        std::fill_n(f.pixels, static_cast<std::size_t>(w) * h, colour);
        f.width = w;
        f.height = h;
        f.capacity = w * h * 4;
        const int64_t order = frame_order_counter++;
        f.status.store({frame_state::ready, order});
        last_built_order = order;
        f.damage_base = 0; // drawn whole
    }
    // A tick of the redisplay timer: a present when the tick asks for one.
    static void present_on_tick() {
        if (present_wanted()) present_frame();
    }
    // A frame copied from the shown one with rows top..bottom drawn anew, as the builder makes
    // it; the calls so far are forgotten.
    void follow_shown(int slot, int32_t top, int32_t bottom, uint32_t colour = 2) {
        const int64_t base = last_built_order.load();
        ready_frame(slot, colour);
        frame_ring[slot].damage_base = base;
        frame_ring[slot].damage_top = top;
        frame_ring[slot].damage_bottom = bottom;
        forget_calls();
        window.copies.clear();
    }
    // A new frame asks for its present through the window wake.
    static void present_for_new_frame() {
        platform::request_window_redraw();
        present_frame();
    }
    void forget_calls() {
        gl_calls.forget();
        window.calls.clear();
        window.swaps = 0;
    }

    testing::recording_gl gl_calls;
    testing::recording_window window;
    testing::box_recorder boxes;
};

TEST_F(presenter_test, before_the_first_frame_nothing_is_drawn_or_swapped) {
    present_on_tick();
    EXPECT_TRUE(gl_calls.calls.empty());
    EXPECT_EQ(window.swaps, 0);
    EXPECT_FALSE(presenter.in_present);
}

TEST_F(presenter_test, a_new_frame_is_uploaded_once_and_redrawn_only_when_needed) {
    ready_frame(2, 0xFF00AA00u);
    present_on_tick();
    EXPECT_EQ(frame_ring[2].state(), frame_state::shown);
    EXPECT_EQ(gl_calls.count("tex_image 640x400"), 1);
    ASSERT_EQ(gl_calls.uploaded_first_pixels.size(), 1u);
    EXPECT_EQ(gl_calls.uploaded_first_pixels[0], 0xFF00AA00u);
    EXPECT_EQ(gl_calls.count("draw_triangles 6"), 1);
    EXPECT_EQ(window.swaps, 1);
    EXPECT_TRUE(window.reshapes.empty()) << "the window already has the frame's size";

    forget_calls();
    present_on_tick(); // nothing new
    EXPECT_TRUE(gl_calls.calls.empty());
    EXPECT_EQ(window.swaps, 0);

    // A reshape forces a redraw of the same texture, twice (the GL learns the size at a swap).
    window_reshaped(640, 400);
    present_on_tick();
    present_on_tick();
    EXPECT_EQ(gl_calls.count("tex_image"), 0);
    EXPECT_EQ(gl_calls.count("draw_triangles 6"), 2);
    EXPECT_EQ(window.swaps, 2);

    // A build that produced no frame still moves the number; with no render command waiting
    // for it the picture is the same, so nothing is drawn.
    forget_calls();
    ++last_built_order;
    present_on_tick();
    EXPECT_TRUE(gl_calls.calls.empty());
    EXPECT_EQ(window.swaps, 0);

    // A render command queued for the new number makes the present draw the same texture.
    ++last_built_order;
    queue_render_command(4, 0, 0);
    present_on_tick();
    EXPECT_EQ(gl_calls.count("tex_image"), 0);
    EXPECT_EQ(gl_calls.count("draw_triangles 6"), 1);
    EXPECT_EQ(window.swaps, 1);
}

// A frame copied from the one on the screen, with a few rows drawn anew, is uploaded, drawn
// and copied to the window by those rows alone where the GL can copy part of the back buffer.
TEST_F(presenter_test, a_frame_that_follows_the_shown_one_is_presented_by_its_changed_rows) {
    using rect = std::array<int32_t, 4>;
    const auto copies_of = [](int32_t x, int32_t y, int32_t w, int32_t h) {
        return std::vector<rect>{rect{x, y, w, h}};
    };
    window.offers_copy = true;
    ready_frame(2, 1);
    present_on_tick();
    EXPECT_EQ(window.swaps, 1) << "a whole frame is swapped";
    EXPECT_TRUE(window.copies.empty());

    // After a swap the back buffer is undefined: the picture is drawn whole once, and still
    // only the changed rows are uploaded and copied.
    follow_shown(1, 32, 47); // text row 3
    present_for_new_frame();
    EXPECT_EQ(gl_calls.count("tex_sub_image 640x16 at 32"), 1);
    EXPECT_EQ(gl_calls.count("tex_sub_image"), 1);
    EXPECT_EQ(gl_calls.count("scissor"), 0);
    EXPECT_EQ(window.copies, copies_of(0, 352, 640, 16)) << "window rows count from the bottom";
    EXPECT_EQ(window.swaps, 0);

    // The back buffer now holds the picture: the rows are drawn alone.
    follow_shown(0, 16, 31);
    present_for_new_frame();
    EXPECT_EQ(gl_calls.count("tex_sub_image 640x16 at 16"), 1);
    EXPECT_EQ(gl_calls.count("scissor 0 368 640 16"), 1);
    EXPECT_EQ(window.copies, copies_of(0, 368, 640, 16));
    EXPECT_EQ(window.swaps, 0);

    follow_shown(2, 0, -1); // nothing drawn: nothing to upload or show
    present_for_new_frame();
    EXPECT_TRUE(gl_calls.calls.empty());
    EXPECT_TRUE(window.copies.empty());

    // The window system asks for the picture (not the tick, not a new frame): it is drawn whole.
    follow_shown(1, 16, 31);
    present_frame();
    EXPECT_EQ(gl_calls.count("tex_sub_image 640x400"), 1);
    EXPECT_EQ(window.swaps, 1);

    // An expose of the window merged into a new frame's display call: drawn whole.
    follow_shown(0, 16, 31);
    platform::note_window_exposed();
    present_for_new_frame();
    EXPECT_EQ(gl_calls.count("tex_sub_image 640x400"), 1);
    EXPECT_EQ(window.swaps, 1);
    EXPECT_TRUE(window.copies.empty());

    // A frame that follows one the presenter skipped is compared whole with the uploaded
    // picture, and what differs (here all of it) is shown.
    follow_shown(0, 16, 31, 5);
    frame_ring[0].damage_base = 1;
    present_for_new_frame();
    EXPECT_EQ(gl_calls.count("tex_sub_image 640x400"), 1);
    EXPECT_EQ(window.copies, copies_of(0, 0, 640, 400));
    EXPECT_EQ(window.swaps, 0);

    // Without the copy the rows are still all that is uploaded, and the frame is swapped whole.
    window.offers_copy = false;
    follow_shown(2, 16, 31, 3);
    present_for_new_frame();
    EXPECT_EQ(gl_calls.count("tex_sub_image 640x16 at 16"), 1);
    EXPECT_EQ(window.swaps, 1);
    EXPECT_TRUE(window.copies.empty());
}

// Scaled (full screen, a maximised window) the band of changed rows is drawn and copied at its
// place in the window: the whole frame is not redrawn for a few rows.
TEST_F(presenter_test, scaled_pictures_are_presented_by_their_changed_rows_too) {
    window.offers_copy = true;
    presenter.setting = {screen_mode::aspect_kept, false};
    window_reshaped(1920, 1080);
    ready_frame(2, 1);
    present_on_tick();
    present_on_tick();
    follow_shown(1, 32, 47); // after the swap the whole picture is drawn, the band copied
    present_for_new_frame();
    EXPECT_EQ(window.copies.size(), 1u);
    follow_shown(0, 16, 31);
    present_for_new_frame();
    EXPECT_EQ(gl_calls.count("tex_sub_image 640x16 at 16"), 1);
    EXPECT_EQ(gl_calls.count("scissor 96 993 1728 44"), 1);
    using rect = std::array<int32_t, 4>;
    EXPECT_EQ(window.copies, (std::vector<rect>{rect{96, 993, 1728, 44}}));
    EXPECT_EQ(window.swaps, 0);

    // Rows drawn anew but changed in a few pixels only: their rectangle is drawn and copied.
    follow_shown(1, 16, 31);
    frame_ring[1].pixels[20 * 640 + 100] = 7;
    frame_ring[1].pixels[30 * 640 + 107] = 7;
    present_for_new_frame();
    EXPECT_EQ(gl_calls.count("tex_sub_image 640x11 at 20"), 1) << "whole rows are uploaded";
    // Columns 270 to 291.6 and rows 54 to 83.7 of the picture.
    EXPECT_EQ(window.copies, (std::vector<rect>{rect{366, 996, 22, 30}}));
    follow_shown(0, 16, 31); // drawn again the same: nothing to do
    frame_ring[0].pixels[20 * 640 + 100] = 7;
    frame_ring[0].pixels[30 * 640 + 107] = 7;
    present_for_new_frame();
    EXPECT_TRUE(gl_calls.calls.empty());
    EXPECT_TRUE(window.copies.empty());
}

// The GL learns the window's size at a swap, so the first whole picture after a change of size
// may be drawn at the old size, and the back buffer is made anew after it. After freeglut's
// reshape, and after the server's own report of the change (which may come later), the picture
// is drawn whole twice; then by its changed rows again.
TEST_F(presenter_test, after_a_change_of_size_the_picture_is_drawn_whole_twice) {
    window.offers_copy = true;
    ready_frame(2, 1);
    present_on_tick();
    const std::pair<const char*, void (*)()> changes[] = {
        {"reshaped", [] { window_reshaped(640, 400); }},
        {"the server's report", [] { platform::note_window_resized(); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        for (const int slot : {1, 0}) {
            follow_shown(slot, 16, 31);
            present_for_new_frame();
            EXPECT_EQ(window.swaps, 1);
            EXPECT_TRUE(window.copies.empty());
        }
        follow_shown(1, 16, 31, 3);
        present_for_new_frame();
        EXPECT_EQ(window.swaps, 0);
        EXPECT_EQ(window.copies.size(), 1u);
    }
}

// Maximised at 3840 x 2160 (5 x): the countdown and the echo, 17 text rows apart, are uploaded,
// drawn and copied as two small rectangles, not as one reaching from the one to the other.
TEST_F(presenter_test, changed_rows_far_apart_are_presented_as_rectangles_of_their_own) {
    using rect = std::array<int32_t, 4>;
    const std::vector<rect> countdown_and_echo = {rect{1620, 1966, 5, 5}, rect{400, 616, 5, 5}};
    window.offers_copy = true;
    window_reshaped(3840, 2141);
    ready_frame(2, 2);
    present_on_tick();
    present_on_tick();
    // After the swap the whole picture is drawn once; then the areas alone. Either way only
    // they are uploaded and copied.
    for (const int slot : {1, 0}) {
        SCOPED_TRACE(slot);
        follow_shown(slot, 16, 303);
        frame_ring[slot].pixels[20 * 640 + 260] = static_cast<uint32_t>(7 + slot);
        frame_ring[slot].pixels[290 * 640 + 16] = static_cast<uint32_t>(7 + slot);
        present_for_new_frame();
        EXPECT_EQ(gl_calls.count("tex_sub_image"), 2);
        EXPECT_EQ(gl_calls.count("tex_sub_image 640x1 at 20"), 1);
        EXPECT_EQ(gl_calls.count("tex_sub_image 640x1 at 290"), 1);
        EXPECT_EQ(window.copies, countdown_and_echo);
        EXPECT_EQ(window.swaps, 0);
    }
    EXPECT_EQ(gl_calls.count("scissor"), 2);
    EXPECT_EQ(gl_calls.count("scissor 1620 1966 5 5"), 1);
    EXPECT_EQ(gl_calls.count("scissor 400 616 5 5"), 1);
}

TEST_F(presenter_test, the_newest_ready_frame_is_shown_and_older_ones_are_freed) {
    ready_frame(2, 1);
    present_on_tick();
    uint32_t first_texture =
        hardware_image_record(presenter.software_screen_hardware_frame)->texture;
    ready_frame(1, 2);
    ready_frame(0, 3);
    forget_calls();

    present_on_tick();
    EXPECT_EQ(frame_ring[0].state(), frame_state::shown);
    EXPECT_EQ(frame_ring[1].state(), frame_state::free)
        << "a ready frame older than the choice is dropped";
    EXPECT_EQ(frame_ring[2].state(), frame_state::free) << "the previously shown frame is freed";
    ASSERT_EQ(gl_calls.uploaded_first_pixels.size(), 1u);
    EXPECT_EQ(gl_calls.uploaded_first_pixels[0], 3u);
    // Same size: the new pixels go into the same texture, nothing is freed or allocated.
    EXPECT_EQ(gl_calls.count("tex_sub_image 640x400"), 1);
    EXPECT_EQ(gl_calls.count("gen_texture"), 0);
    EXPECT_EQ(gl_calls.count("delete_texture"), 0);
    EXPECT_EQ(hardware_image_record(presenter.software_screen_hardware_frame)->texture,
              first_texture);
}

TEST_F(presenter_test, a_frame_of_another_size_or_a_failed_replacement_gets_a_new_texture) {
    ready_frame(2, 1);
    present_on_tick();
    struct step {
        const char* name;
        int32_t width, height;
        bool replacement_fails;
    };
    for (const step& c :
         {step{"another size", 320, 200, false}, step{"the replacement fails", 320, 200, true}}) {
        SCOPED_TRACE(c.name);
        const uint32_t old_texture =
            hardware_image_record(presenter.software_screen_hardware_frame)->texture;
        gl_calls.sub_upload_fails = c.replacement_fails;
        ready_frame(presenter.frame_width == 640 ? 1 : 0, 7, c.width, c.height);
        forget_calls();
        present_on_tick();
        EXPECT_EQ(gl_calls.count("delete_texture " + std::to_string(old_texture)), 1);
        EXPECT_EQ(
            gl_calls.count("tex_image " + std::to_string(c.width) + "x" + std::to_string(c.height)),
            1);
        EXPECT_EQ(gl_calls.uploaded_first_pixels.back(), 7u);
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

TEST_F(presenter_test, while_paused_frames_are_drawn_but_not_swapped) {
    shared.paused = 1;
    ready_frame(2, 1);
    present_on_tick();
    EXPECT_EQ(gl_calls.count("draw_triangles"), 1);
    EXPECT_EQ(window.swaps, 0);
    EXPECT_EQ(frame_ring[2].state(), frame_state::shown);

    shared.paused = 0;
    present_on_tick(); // nothing new, but the paused picture was never shown
    EXPECT_EQ(window.swaps, 1);
    present_on_tick();
    EXPECT_EQ(window.swaps, 1);

    ready_frame(1, 2);
    present_on_tick();
    EXPECT_EQ(window.swaps, 2);
}

// The tick asks for a present only when there is something new to show: every display call
// draws, so a request for nothing would cost a draw and a swap.
TEST_F(presenter_test, redisplay_tick_asks_for_a_present_of_something_new_and_rearms_itself) {
    redisplay_tick(0);
    EXPECT_TRUE(window.calls.empty()) << "nothing built yet";
    ASSERT_EQ(window.timers.size(), 1u);
    EXPECT_EQ(window.timers[0], 12u);

    ready_frame(2, 1);
    redisplay_tick(0);
    EXPECT_EQ(window.calls, std::vector<std::string>{"post_redisplay"});
    present_frame();
    forget_calls();
    redisplay_tick(0);
    EXPECT_TRUE(window.calls.empty()) << "the frame is shown already";

    presenter.refresh_rate = 250.0; // 4 ms, minus the 4 ms sleep: at least 1
    redisplay_tick(0);
    EXPECT_EQ(window.timers.back(), 1u);
}

TEST(map_rect_to_window, table) {
    struct map_case {
        float scale_x, scale_y;
        int32_t view_x1, view_y1;
        window_rect in, out;
    } cases[] = {
        {1.0f, 1.0f, 0, 0, {0, 0, 639, 399}, {0, 0, 639, 399}}, // identity
        {1.0f, 1.0f, 0, 0, {10, 20, 17, 35}, {10, 20, 17, 35}},
        {2.7f, 2.7f, 96, 0, {0, 0, 639, 399}, {96, 0, 1823, 1079}}, // aspect kept full screen
        {3.0f, 2.7f, 0, 0, {8, 16, 15, 31}, {24, 43, 47, 86}},      // 43.2 -> 43; 16 * 2.7 + .99
        {1.5f, 1.5f, 0, 0, {1, 3, 1, 3}, {2, 4, 3, 5}},             // 1.5 -> 2, 4.5 -> 4 (even)
        {2.0f, 2.0f, 5, 7, {4, 4, 0, 0}, {13, 15, 22, 24}}, // reversed: width from |x2 - x1|
    };
    for (const map_case& c : cases) {
        init_presenter();
        presenter.view.scale_x = c.scale_x;
        presenter.view.scale_y = c.scale_y;
        presenter.view.x1 = c.view_x1;
        presenter.view.y1 = c.view_y1;
        window_rect r = map_rect_to_window(c.in.x1, c.in.y1, c.in.x2, c.in.y2);
        EXPECT_EQ(r.x1, c.out.x1) << c.in.x1 << "," << c.in.y1;
        EXPECT_EQ(r.y1, c.out.y1) << c.in.x1 << "," << c.in.y1;
        EXPECT_EQ(r.x2, c.out.x2) << c.in.x1 << "," << c.in.y1;
        EXPECT_EQ(r.y2, c.out.y2) << c.in.x1 << "," << c.in.y1;
    }
}

// Alt+Enter five times from a window, with presents (and the window system's reshapes) in
// between: stretched, stretched smoothed, aspect kept, aspect kept smoothed, windowed.
TEST_F(presenter_test, five_alt_enter_presses_cycle_back_to_the_window) {
    ready_frame(2, 1);
    present_on_tick();
    const screen_setting expected[] = {alt_enter_cycle[1], alt_enter_cycle[2], alt_enter_cycle[3],
                                       alt_enter_cycle[4], alt_enter_cycle[0], alt_enter_cycle[1]};
    for (int press = 0; press < 6; ++press) {
        SCOPED_TRACE(press + 1);
        toggle_full_screen();
        EXPECT_EQ(display_settings_changed, 1);
        display_settings_changed = 0;
        int full_screens = window.full_screens;
        std::size_t reshapes = window.reshapes.size();
        ++last_built_order; // the display thread's build cycle moves it all the time
        present_on_tick();
        // The window system answers a full-screen or size request with a reshape.
        if (window.full_screens > full_screens) window_reshaped(1920, 1080);
        if (window.reshapes.size() > reshapes)
            window_reshaped(window.reshapes.back().first, window.reshapes.back().second);
        ++last_built_order;
        present_on_tick();
        const bool full = expected[press].mode != screen_mode::windowed;
        EXPECT_TRUE(presenter.setting == expected[press]);
        EXPECT_FALSE(presenter.mode_request);
        EXPECT_EQ(presenter.window_width, full ? 1920 : 640);
        EXPECT_EQ(presenter.view.smooth, full && expected[press].smooth);
    }
    EXPECT_EQ(window.full_screens, 2) << "entered full screen from the window twice";
}

TEST_F(presenter_test, quick_presses_before_a_present_leave_no_stale_request) {
    for (int press = 0; press < 5; ++press)
        toggle_full_screen();
    EXPECT_FALSE(presenter.mode_request);
    EXPECT_EQ(presenter.setting.mode, screen_mode::windowed);

    ready_frame(2, 1);
    present_on_tick();
    EXPECT_EQ(window.full_screens, 0);
}

TEST_F(presenter_test, letterbox_bars_cover_exactly_the_window_outside_the_viewport) {
    presenter.setting.mode = screen_mode::aspect_kept;
    window_reshaped(1920, 1080);
    ready_frame(2, 1);
    present_on_tick();
    // The frame, then one batch of two bars.
    ASSERT_EQ(gl_calls.drawn_vertices.size(), 2u);
    EXPECT_EQ(gl_calls.drawn_vertices[0],
              (std::vector<float>{96, 0, 1824, 0, 96, 1080, 96, 1080, 1824, 0, 1824, 1080}));
    EXPECT_EQ(gl_calls.drawn_vertices[1],
              (std::vector<float>{0,    0, 96,   0, 0,    1080, 0,    1080, 96,   0, 96,   1080,
                                  1824, 0, 1920, 0, 1824, 1080, 1824, 1080, 1920, 0, 1920, 1080}));
    EXPECT_EQ(gl_calls.count("tex_image 1x1"), 1);

    forget_calls();
    window_reshaped(640, 800); // bars top and bottom now
    present_on_tick();
    ASSERT_EQ(gl_calls.drawn_vertices.size(), 2u);
    EXPECT_EQ(gl_calls.drawn_vertices[1],
              (std::vector<float>{0, 0,   640, 0,   0, 200, 0, 200, 640, 0,   640, 200,
                                  0, 600, 640, 600, 0, 800, 0, 800, 640, 600, 640, 800}));
    EXPECT_EQ(gl_calls.count("tex_image 1x1"), 0) << "the bar image is made once";
}

TEST_F(presenter_test, a_render_command_of_the_presented_frame_runs_in_its_layer) {
    int32_t image = new_hardware_img(1, 1, nullptr, hardware_img_deferred);
    ready_frame(2, 1);
    queue_render_command(4, hgc_free_image, image);
    present_on_tick();
    EXPECT_EQ(hardware_image_record(image), nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(presenter_test, stale_render_commands_are_skipped_but_still_free_their_images) {
    int32_t image = new_hardware_img(1, 1, nullptr, hardware_img_deferred);
    queue_render_command(2, hgc_free_image, image);
    last_built_order = 5;
    run_render_commands(2);
    run_render_commands(4);
    EXPECT_EQ(hardware_image_record(image), nullptr);
    EXPECT_EQ(render_commands.last_executed, 1);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(presenter_test, a_broken_render_command_chain_is_reported) {
    queue_render_command(2, 0, 0);
    int32_t b = queue_render_command(2, 0, 0);
    last_built_order = 7;
    run_render_commands(2); // both stale: a and b skipped, b is the last executed
    ASSERT_EQ(render_commands.last_executed, b);
    ASSERT_TRUE(list_remove(render_command_list(), b));
    run_render_commands(2);
    auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Rendering: Last HGC is NULL!");

    init_presenter();
    queue_render_command(2, 0, 0);
    b = queue_render_command(4, 0, 0);
    ASSERT_TRUE(list_remove(render_command_list(), b));
    run_render_commands(2);
    shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[1].text, "7");               // the current build order
    EXPECT_EQ(shown[2].text, "7");               // the first command run in this present
    EXPECT_EQ(shown[3].text, std::to_string(b)); // the missing handle
    EXPECT_EQ(shown[4].text, "Renderer: Command does not exist.");
    run_render_commands(4); // the rest of this present skips the list
    EXPECT_EQ(boxes.boxes().size(), 5u);
}

TEST_F(presenter_test, a_present_the_window_system_asks_for_draws_the_same_frame_again) {
    ready_frame(0, 0xFF00AA00);
    present_on_tick();
    forget_calls();
    present_on_tick(); // nothing new: nothing drawn
    EXPECT_EQ(window.swaps, 0);
    // An expose, e.g. the window was uncovered: its contents must come back, also when freeglut
    // merged it with a tick's request into one call.
    present_frame();
    EXPECT_EQ(window.swaps, 1);
    EXPECT_FALSE(gl_calls.calls.empty());
}

// A size the window manager or the player gives the window (maximised, tiled, dragged) is
// kept: the presenter asks for no other, the picture is scaled into it with bars around it,
// and the ticks that follow do not draw and swap again and again.
TEST_F(presenter_test, a_window_of_another_size_keeps_it_and_is_not_drawn_over_and_over) {
    ready_frame(2, 1);
    present_on_tick();
    window_reshaped(1920, 1061);
    forget_calls();
    present_on_tick(); // draws for the reshape
    EXPECT_TRUE(window.reshapes.empty());
    EXPECT_EQ(window.swaps, 1);
    EXPECT_EQ(presenter.view.x1, 320) << "2 x, centred";
    EXPECT_EQ(presenter.view.y1, 130);
    ASSERT_EQ(gl_calls.drawn_vertices.size(), 2u);
    EXPECT_EQ(gl_calls.drawn_vertices[1].size(), 4u * 12u) << "the picture, then four bars";
    present_on_tick(); // and once more after the swap
    forget_calls();
    for (int tick = 0; tick < 10; ++tick)
        present_on_tick();
    EXPECT_EQ(window.swaps, 0) << "no draw-and-swap loop while the size differs";
    EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "post_redisplay"), 0);

    present_frame(); // an expose from the window system still draws
    EXPECT_EQ(window.swaps, 1);

    toggle_full_screen();
    present_on_tick();
    EXPECT_EQ(window.full_screens, 1);
    EXPECT_FALSE(presenter.mode_request);
    toggle_full_screen(); // smoothed
    toggle_full_screen(); // aspect kept
    toggle_full_screen(); // smoothed
    toggle_full_screen(); // back to the window, at the size it had
    present_on_tick();
    ASSERT_EQ(window.reshapes.size(), 1u);
    EXPECT_EQ(window.reshapes[0], std::make_pair(1920, 1061));
}

// freeglut makes no display call for what was posted while the window was covered or
// minimised; when it can be seen again, a present is asked for and draws.
TEST_F(presenter_test, a_window_visible_again_is_drawn_at_once) {
    ready_frame(0, 0xFF00AA00);
    present_on_tick();
    window_visibility_changed(false);
    forget_calls();

    window_visibility_changed(true);
    EXPECT_EQ(window.calls, std::vector<std::string>{"post_redisplay"});
    present_on_tick();
    EXPECT_EQ(window.swaps, 1);
    EXPECT_EQ(gl_calls.count("draw_triangles 6"), 1);
}

} // namespace
} // namespace gh
