// The presenter's decisions as tables: the Alt+Enter cycle, where the picture sits, the
// window's starting size, whole frame or changed rows, and the changed rows' rectangle.
#include <gtest/gtest.h>

#include "runtime/frames/present_rules.h"

#include <utility>
#include <vector>

namespace gh {
namespace {

constexpr screen_setting windowed{screen_mode::windowed, false};
constexpr screen_setting stretched{screen_mode::stretched, false};
constexpr screen_setting stretched_smooth{screen_mode::stretched, true};
constexpr screen_setting aspect{screen_mode::aspect_kept, false};
constexpr screen_setting aspect_smooth{screen_mode::aspect_kept, true};

TEST(alt_enter_cycle, steps_through_the_list_and_back) {
    EXPECT_EQ(next_in_alt_enter_cycle(windowed), stretched);
    EXPECT_EQ(next_in_alt_enter_cycle(stretched), stretched_smooth);
    EXPECT_EQ(next_in_alt_enter_cycle(stretched_smooth), aspect);
    EXPECT_EQ(next_in_alt_enter_cycle(aspect), aspect_smooth);
    EXPECT_EQ(next_in_alt_enter_cycle(aspect_smooth), windowed);
    // The smoothing flag on a windowed setting does not change the step: it still goes to plain
    // stretched.
    EXPECT_EQ(next_in_alt_enter_cycle({screen_mode::windowed, true}), stretched);
}

// At 1920x1061 windowed, 2 is the largest whole scale that fits, and 1280x800 is centred at (1920
// - 1280) / 2 = 320 and (1061 - 800) / 2 = 130, so x2 = 320 + 1279 = 1599. At 800x600, where 2 x
// does not fit, the scale is min(800 / 640, 600 / 400) = 1.25, smoothed. Stretched scales each
// axis alone (1920 / 640 = 3, 1080 / 400 = 2.7). Aspect kept takes the smaller, 2.7, which gives
// 1728 columns and 96 on each side.
TEST(fit_picture, table) {
    struct fit_case {
        const char* name;
        int32_t window_w, window_h;
        screen_setting setting;
        int32_t x1, y1, x2, y2;
        float scale_x, scale_y;
        bool smooth;
    } cases[] = {
        {"window, frame size", 640, 400, windowed, 0, 0, 639, 399, 1.0f, 1.0f, false},
        {"window, --scale 2", 1280, 800, windowed, 0, 0, 1279, 799, 2.0f, 2.0f, false},
        {"window maximised on 1920x1080", 1920, 1061, windowed, 320, 130, 1599, 929, 2.0f, 2.0f,
         false},
        {"window maximised on 3840x2160", 3840, 2141, windowed, 320, 70, 3519, 2069, 5.0f, 5.0f,
         false},
        {"window dragged wider, 2 x does not fit: smoothed", 800, 600, windowed, 0, 50, 799, 549,
         1.25f, 1.25f, true},
        {"window dragged smaller", 320, 400, windowed, 0, 100, 319, 299, 0.5f, 0.5f, true},
        {"stretched 1920x1080", 1920, 1080, stretched, 0, 0, 1919, 1079, 3.0f, 2.7f, false},
        {"stretched, smoothed", 1920, 1080, stretched_smooth, 0, 0, 1919, 1079, 3.0f, 2.7f, true},
        {"aspect kept 1920x1080", 1920, 1080, aspect, 96, 0, 1823, 1079, 2.7f, 2.7f, false},
        {"aspect kept, taller", 640, 800, aspect_smooth, 0, 200, 639, 599, 1.0f, 1.0f, true},
        {"aspect kept, same aspect", 1280, 800, aspect, 0, 0, 1279, 799, 2.0f, 2.0f, false},
        {"full screen of the frame size", 640, 400, aspect_smooth, 0, 0, 639, 399, 1.0f, 1.0f,
         false},
    };
    for (const fit_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame is 640x400 in every case.
        const viewport v = fit_picture(640, 400, c.window_w, c.window_h, c.setting);
        EXPECT_EQ(v.x1, c.x1);
        EXPECT_EQ(v.y1, c.y1);
        EXPECT_EQ(v.x2, c.x2);
        EXPECT_EQ(v.y2, c.y2);
        EXPECT_FLOAT_EQ(v.scale_x, c.scale_x);
        EXPECT_FLOAT_EQ(v.scale_y, c.scale_y);
        EXPECT_EQ(v.smooth, c.smooth);
    }
}

// Scale 5 on 1920x1080 drops to 2, because 3 x would be 1200 rows high, while 3840x2160 allows all
// 5. A screen of 0 by 0 leaves the scale uncapped, and a scale of 0 gives 1 x.
TEST(starting_window_size, is_the_scale_capped_to_the_screen) {
    EXPECT_EQ(starting_window_size(1, 640, 400, 1920, 1080), (window_size{640, 400}));
    EXPECT_EQ(starting_window_size(2, 640, 400, 1920, 1080), (window_size{1280, 800}));
    EXPECT_EQ(starting_window_size(5, 640, 400, 1920, 1080), (window_size{1280, 800}));
    EXPECT_EQ(starting_window_size(5, 640, 400, 3840, 2160), (window_size{3200, 2000}));
    EXPECT_EQ(starting_window_size(3, 640, 400, 0, 0), (window_size{1920, 1200}));
    EXPECT_EQ(starting_window_size(2, 640, 400, 800, 600), (window_size{640, 400}));
    EXPECT_EQ(starting_window_size(0, 640, 400, 1920, 1080), (window_size{640, 400}));
}

// band is the baseline that yields changed_rows, and each case alters one fact. Row 399 is still a
// valid damage row, while a bottom of 400 or a negative top forces the whole frame. A damage
// bottom of -1 means nothing was drawn. A frame that does not follow the uploaded one gives
// changed_somewhere.
TEST(choose_present, table) {
    // The facts of a frame that follows the uploaded one, asked for by itself, rows 16-31.
    const present_facts band = [] {
        present_facts f;
        f.new_frame = true;
        f.follows_upload = true;
        f.texture_fits = true;
        f.damage_top = 16;
        f.damage_bottom = 31;
        return f;
    }();
    struct choice_case {
        const char* name;
        // A plain function pointer suffices because the case lambdas capture nothing.
        void (*change)(present_facts&);
        present_kind expected;
    } cases[] = {
        {"changed rows", [](present_facts&) {}, present_kind::changed_rows},
        {"the last row", [](present_facts& f) { f.damage_top = f.damage_bottom = 399; },
         present_kind::changed_rows},
        {"nothing drawn", [](present_facts& f) { f.damage_bottom = -1; },
         present_kind::nothing_changed},
        {"the same frame again", [](present_facts& f) { f.new_frame = false; },
         present_kind::whole_frame},
        {"the window system's call", [](present_facts& f) { f.asked_by_new_frame = false; },
         present_kind::whole_frame},
        {"an expose merged in", [](present_facts& f) { f.window_exposed = true; },
         present_kind::whole_frame},
        {"a paused picture unshown", [](present_facts& f) { f.picture_unshown = true; },
         present_kind::whole_frame},
        {"paused", [](present_facts& f) { f.paused = true; }, present_kind::whole_frame},
        {"render commands", [](present_facts& f) { f.commands_waiting = true; },
         present_kind::whole_frame},
        {"Alt+Enter or a reshape", [](present_facts& f) { f.settings_pending = true; },
         present_kind::whole_frame},
        {"follows a frame never shown", [](present_facts& f) { f.follows_upload = false; },
         present_kind::changed_somewhere},
        {"another size", [](present_facts& f) { f.texture_fits = false; },
         present_kind::whole_frame},
        {"rows outside the frame", [](present_facts& f) { f.damage_bottom = 400; },
         present_kind::whole_frame},
        {"negative top", [](present_facts& f) { f.damage_top = -1; }, present_kind::whole_frame},
    };
    for (const choice_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy of band, so the changes never pile up.
        present_facts facts = band;
        c.change(facts);
        EXPECT_EQ(choose_present(facts), c.expected);
    }
}

// Window rectangles count rows from the bottom, as glScissor and the copy take them.
TEST(changed_band, table) {
    // expected is in window pixels with y counted from the bottom, and top and bottom are
    // inclusive frame rows.
    struct band_case {
        const char* name;
        int32_t window_w, window_h;
        screen_setting setting;
        int32_t top, bottom;
        gl_rect expected;
    } cases[] = {
        {"1 x, text row 3", 640, 400, windowed, 32, 47, {0, 352, 640, 16}},
        {"1 x, the first row", 640, 400, windowed, 0, 15, {0, 384, 640, 16}},
        {"1 x, the last row", 640, 400, windowed, 384, 399, {0, 0, 640, 16}},
        {"2 x window", 1280, 800, windowed, 16, 31, {0, 736, 1280, 32}},
        {"2 x maximised, offset", 1920, 1061, windowed, 16, 31, {320, 867, 1280, 32}},
        {"5 x maximised on 3840x2160", 3840, 2141, windowed, 16, 31, {320, 1911, 3200, 80}},
        // 2.7 x: rows 16-31 cover window rows 43.2 up to 86.4: 43 to 86.
        {"stretched 3 x 2.7", 1920, 1080, stretched, 16, 31, {0, 993, 1920, 44}},
        {"aspect kept 2.7", 1920, 1080, aspect, 16, 31, {96, 993, 1728, 44}},
        // Smoothed: rows 15-32, window rows 40.5 up to 89.1: 40 to 89.
        {"aspect kept smoothed", 1920, 1080, aspect_smooth, 16, 31, {96, 990, 1728, 50}},
        {"smoothed at the top edge", 1920, 1080, stretched_smooth, 0, 15, {0, 1034, 1920, 46}},
        {"smoothed at the bottom edge", 1920, 1080, stretched_smooth, 384, 399, {0, 0, 1920, 46}},
        // 1.25 x smoothed, 50 rows of bar above: rows 15-32, window rows 68.75 up to 91.25.
        {"window 800x600, smoothed", 800, 600, windowed, 16, 31, {0, 508, 800, 24}},
    };
    for (const band_case& c : cases) {
        SCOPED_TRACE(c.name);
        const viewport v = fit_picture(640, 400, c.window_w, c.window_h, c.setting);
        // At 2 x maximised, rows 16 to 31 land on window rows 130 + 32 = 162 up to 194, so y =
        // 1061 - 194 = 867 and the height is 32. Fractional edges widen outward, so 43.2 to 86.4
        // gives height 44. Smoothed at the top edge, rows -1 to 16 clip to 0 to 16, and 17 * 2.7 =
        // 45.9 gives height 46 and y = 1080 - 46 = 1034.
        const gl_rect r = changed_band(v, c.window_h, 640, 400, {0, c.top, 639, c.bottom});
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

// The countdown's few cells at 6 x 5.4 (3840 x 2160 stretched): only their columns.
TEST(changed_band, of_some_columns) {
    // Stretched on 3840x2160 gives 6 x 5.4. Columns 256 to 351 map to 1536 up to 352 * 6 = 2112,
    // which is width 576, and y = 2160 - 173 = 1987.
    const viewport stretched_4k = fit_picture(640, 400, 3840, 2160, stretched);
    EXPECT_EQ(changed_band(stretched_4k, 2160, 640, 400, {256, 16, 351, 31}),
              (gl_rect{1536, 1987, 576, 87})); // 86.4 to 172.8: rows 86 to 172
    // Columns 8 to 15 at 2 x, after the 320-pixel bar, start at 320 + 16 = 336 and span 16 pixels;
    // the rows match the maximised case above.
    EXPECT_EQ(
        changed_band(fit_picture(640, 400, 1920, 1061, windowed), 1061, 640, 400, {8, 16, 15, 31}),
        (gl_rect{336, 867, 16, 32}));
    // Widened by one pixel each way and clipped to 0 to 1, two frame pixels at 2.7 x cover 5.4
    // window pixels, rounded out to 6, so y = 1080 - 6 = 1074.
    const viewport smooth = fit_picture(640, 400, 1920, 1080, aspect_smooth);
    EXPECT_EQ(changed_band(smooth, 1080, 640, 400, {0, 0, 0, 0}), (gl_rect{96, 1074, 6, 6}))
        << "one pixel and its neighbours, 2.7 x, clipped at the picture's corner";
}

// Only rows top to bottom are compared. Changed rows with up to 15 unchanged rows between them
// share one rectangle, and a gap of 16 starts a new one. Past four rectangles the fourth grows to
// cover the rest, as rows 60 to 100 in the last case show.
TEST(changed_areas, are_the_rectangles_around_what_differs_far_apart_rows_apart) {
    constexpr int32_t width = 8, height = 120;
    std::vector<uint32_t> before(width * height, 0);
    struct area_case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> changed; // (row, column)
        int32_t top, bottom;
        // frame_rect holds x1, y1, x2, y2 inclusive, columns before rows, so {5, 1, 5, 1} is the
        // single pixel at row 1, column 5.
        std::vector<frame_rect> expected;
    } cases[] = {
        {"nothing differs", {}, 0, 119, {}},
        {"one pixel", {{1, 5}}, 0, 119, {{5, 1, 5, 1}}},
        {"rows close together share", {{1, 5}, {3, 2}, {3, 6}}, 0, 119, {{2, 1, 6, 3}}},
        {"only the rows asked about", {{1, 5}, {3, 2}}, 2, 119, {{2, 3, 2, 3}}},
        {"15 rows between still share", {{1, 5}, {17, 0}}, 0, 119, {{0, 1, 5, 17}}},
        // A whole text row between: the countdown's row and the echo's are 16 apart.
        {"16 rows between part", {{1, 5}, {18, 0}}, 0, 119, {{5, 1, 5, 1}, {0, 18, 0, 18}}},
        {"at most four, the last takes the rest",
         {{0, 1}, {20, 2}, {40, 3}, {60, 4}, {80, 5}, {100, 6}},
         0,
         119,
         {{1, 0, 1, 0}, {2, 20, 2, 20}, {3, 40, 3, 40}, {4, 60, 6, 100}}},
    };
    for (const area_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case marks its pixels with 1 in a copy of the all-zero frame before.
        std::vector<uint32_t> after = before;
        for (const auto& [row, column] : c.changed)
            after[row * width + column] = 1;
        const changed_areas found =
            find_changed_areas(before.data(), after.data(), width, c.top, c.bottom);
        EXPECT_EQ(found.empty(), c.expected.empty());
        // found keeps its rectangles in area with count in use, so they are compared as a vector,
        // and empty() must agree with there being none.
        EXPECT_EQ(std::vector<frame_rect>(found.area, found.area + found.count), c.expected);
    }
}

} // namespace
} // namespace gh
