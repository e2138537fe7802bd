// The frame builder on small pages: pixel-exact frames, change detection, blinking, the
// cursor, the frame ring and the display_now handshake.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "runtime/core/low_memory.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/shared_words.h"
#include "runtime/fonts/fonts.h"
#include "runtime/frames/frame_builder.h"
#include "runtime/frontends/window/presenter.h"
#include "runtime/platform/clock.h"
#include "runtime/screen/image_record.h"
#include "runtime/screen/page_cells.h"
#include "runtime/screen/pages.h"
#include "tests/support/box_recorder.h"
#include "tests/support/step_clock.h"

namespace gh {
namespace {

constexpr uint32_t black = 0xFF000000u;
constexpr uint32_t blue = 0xFF0000AAu;
constexpr uint32_t grey = 0xFFAAAAAAu;
constexpr uint32_t yellow = 0xFFFFFF55u;
constexpr uint32_t white = 0xFFFFFFFFu;

// A text page of its own, with cells and a palette the test owns.
struct test_page {
    std::vector<uint8_t> cells;
    std::vector<uint32_t> palette = std::vector<uint32_t>(256);
    image_record record{};

    test_page(int columns, int rows, int font = 16) : cells(columns * rows * 2) {
        for (std::size_t i = 0; i < cells.size(); i += 2) {
            cells[i] = 32;
            cells[i + 1] = 7;
        }
        std::memcpy(palette.data(), default_palette_256, 16 * sizeof(uint32_t));
        record.in_use = 1;
        record.is_text = 1;
        record.mode = 0;
        record.width = static_cast<uint16_t>(columns);
        record.height = static_cast<uint16_t>(rows);
        record.bytes_per_cell = 2;
        record.font = font;
        record.data = cells.data();
        record.palette = palette.data();
        record.cursor_column = 1;
        record.cursor_row = 1;
        record.cursor_start = 4;
        record.cursor_stop = 4;
    }
    void put(int x, int y, uint8_t c, uint8_t a) {
        cells[(y * record.width + x) * 2] = c;
        cells[(y * record.width + x) * 2 + 1] = a;
    }
};

class frame_builder_test : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_control_words();
        init_fonts_and_palettes();
        init_frame_ring();
        init_presenter();
    }
    void TearDown() override { init_frame_ring(); }

    static software_frame* newest_ready() {
        software_frame* newest = nullptr;
        for (auto& f : frame_ring)
            if (f.state() == frame_state::ready && (!newest || f.order() > newest->order()))
                newest = &f;
        return newest;
    }
    static uint32_t pixel(const software_frame& f, int x, int y) {
        return f.pixels[y * f.width + x];
    }
    // Every pixel of cell (x, y) as the glyph of c in the given colours (no cursor).
    static void expect_cell(const software_frame& f, const test_page& page, int x, int y, uint8_t c,
                            uint32_t fg, uint32_t bg) {
        int gw = font_width(page.record.font), gh = font_height(page.record.font);
        const uint8_t* glyph = glyph_rows(page.record.font, c);
        for (int row = 0; row < gh; ++row)
            for (int col = 0; col < gw; ++col) {
                bool on = glyph[row * 8 + (gw == 16 ? col / 2 : col)] != 0;
                ASSERT_EQ(pixel(f, x * gw + col, y * gh + row), on ? fg : bg)
                    << "cell " << x << "," << y << " row " << row << " col " << col;
            }
    }
    static void expect_uniform_cell(const software_frame& f, int gw, int gh, int x, int y,
                                    uint32_t colour) {
        for (int row = 0; row < gh; ++row)
            for (int col = 0; col < gw; ++col)
                ASSERT_EQ(pixel(f, x * gw + col, y * gh + row), colour)
                    << "cell " << x << "," << y << " row " << row << " col " << col;
    }

    // A visible cursor filling the whole top-left cell, bright white on black, built in the
    // cursor's phase.
    static void build_with_whole_cell_cursor(test_page& page) {
        page.put(0, 0, ' ', 0x0F);
        page.record.cursor_visible = 1;
        page.record.cursor_start = 0;
        page.record.cursor_stop = 15;
        shared.build_counter = 8;
        build_frame_from(&page.record);
        expect_uniform_cell(*newest_ready(), 8, 16, 0, 0, white);
    }

    testing::box_recorder boxes;
};

TEST_F(frame_builder_test, first_build_of_a_blank_80x25_page_is_640x400_black) {
    test_page page(80, 25);
    build_frame_from(&page.record);

    software_frame* f = newest_ready();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 640);
    EXPECT_EQ(f->height, 400);
    EXPECT_EQ(f->order(), 1);
    EXPECT_EQ(last_built_order, 1);
    EXPECT_EQ(f - frame_ring, 2) << "the free frame with the highest index is taken";
    for (int i = 0; i < 640 * 400; ++i)
        ASSERT_EQ(f->pixels[i], black) << "pixel " << i;
    EXPECT_EQ(shared.previous_frame_valid, 1);
}

TEST_F(frame_builder_test, first_build_draws_every_cell_with_its_glyph_and_colours) {
    for (int font : {16, 14, 8, 17, 9}) {
        SCOPED_TRACE(font);
        init_frame_ring();
        test_page page(3, 2, font);
        page.put(0, 0, 'A', 0x1E); // yellow on blue
        page.put(1, 0, 219, 0x07); // solid block
        page.put(2, 0, 178, 0x4F); // shading, white on red
        page.put(0, 1, 3, 0x0A);   // heart
        page.put(1, 1, 0, 0x70);   // blank glyph on grey
        page.put(2, 1, 'g', 0x8C); // blinking, shown in phase 0
        build_frame_from(&page.record);

        software_frame* f = newest_ready();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->width, 3 * font_width(font));
        ASSERT_EQ(f->height, 2 * font_height(font));
        expect_cell(*f, page, 0, 0, 'A', yellow, blue);
        expect_cell(*f, page, 1, 0, 219, grey, black);
        expect_cell(*f, page, 2, 0, 178, white, 0xFFAA0000u);
        expect_cell(*f, page, 0, 1, 3, 0xFF55FF55u, black);
        expect_cell(*f, page, 1, 1, 0, black, grey);
        expect_cell(*f, page, 2, 1, 'g', 0xFFFF5555u, black);
    }
}

TEST_F(frame_builder_test, unchanged_page_gives_no_frame_but_advances_last_built_order) {
    test_page page(4, 2);
    build_frame_from(&page.record);
    frame_state states[3];
    int64_t orders[3];
    for (int i = 0; i < 3; ++i) {
        states[i] = frame_ring[i].state();
        orders[i] = frame_ring[i].order();
    }

    build_frame_from(&page.record);

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frame_ring[i].state(), states[i]) << i;
        if (frame_ring[i].state() != frame_state::free) {
            EXPECT_EQ(frame_ring[i].order(), orders[i]) << i;
        }
    }
    EXPECT_EQ(last_built_order, 2);
    EXPECT_EQ(frame_order_counter, 3);
}

TEST_F(frame_builder_test, blinking_cell_shows_its_glyph_in_phase_0_and_background_in_phase_1) {
    test_page page(2, 1);
    page.put(0, 0, 219, 0x8F); // blinking bright white on black
    page.put(1, 0, 219, 0x0F); // the same without blink
    build_frame_from(&page.record);
    software_frame* shown = newest_ready();
    ASSERT_NE(shown, nullptr);
    expect_uniform_cell(*shown, 8, 16, 0, 0, white);
    expect_uniform_cell(*shown, 8, 16, 1, 0, white);

    shared.build_counter = 8; // bit 3: phase 1
    build_frame_from(&page.record);
    software_frame* hidden = newest_ready();
    ASSERT_NE(hidden, shown) << "a phase change produces a frame";
    expect_uniform_cell(*hidden, 8, 16, 0, 0, black);
    expect_uniform_cell(*hidden, 8, 16, 1, 0, white);

    shared.build_counter = 16; // bit 3 clear again
    build_frame_from(&page.record);
    expect_uniform_cell(*newest_ready(), 8, 16, 0, 0, white);
}

// A frame records which of its pixel rows differ from the frame it was copied from, so that the
// presenter can show those alone; a blink phase that changes no pixel makes no frame.
TEST_F(frame_builder_test, a_frame_records_its_changed_rows_and_blinking_nothing_makes_none) {
    test_page page(4, 5);
    build_frame_from(&page.record);
    software_frame* first = newest_ready();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->damage_base, 0) << "drawn whole";
    EXPECT_EQ(first->damage_top, 0);
    EXPECT_EQ(first->damage_bottom, 79);

    page.put(1, 1, 'A', 0x07);
    page.put(3, 3, 'B', 0x07);
    build_frame_from(&page.record);
    software_frame* second = newest_ready();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->damage_base, first->order());
    EXPECT_EQ(second->damage_top, 16);
    EXPECT_EQ(second->damage_bottom, 63);

    // Nothing blinks and the cursor is hidden: the new phase changes no pixel.
    const int64_t orders_before = frame_order_counter.load();
    shared.build_counter = 8;
    build_frame_from(&page.record);
    EXPECT_EQ(newest_ready(), second);
    EXPECT_EQ(frame_order_counter.load(), orders_before + 1) << "a build all the same";

    // With a visible cursor the phase shows: a frame of the cursor's row only.
    page.record.cursor_visible = 1;
    page.record.cursor_row = 5;
    shared.build_counter = 16;
    build_frame_from(&page.record);
    software_frame* third = newest_ready();
    ASSERT_NE(third, second);
    shared.build_counter = 24;
    build_frame_from(&page.record);
    software_frame* fourth = newest_ready();
    ASSERT_NE(fourth, third);
    EXPECT_EQ(fourth->damage_base, third->order());
    EXPECT_EQ(fourth->damage_top, 64);
    EXPECT_EQ(fourth->damage_bottom, 79);
}

// A frame taken again still holds the picture it was built with: only the rows drawn anew
// since then are copied from the newest frame. Pixels scribbled into the newest frame outside
// those rows show that the rest was not copied.
TEST_F(frame_builder_test, a_frame_taken_again_copies_only_the_rows_changed_since_it_was_drawn) {
    test_page page(4, 4);
    build_frame_from(&page.record);
    software_frame* a = newest_ready();
    page.put(0, 1, 'B', 0x07);
    build_frame_from(&page.record);
    page.put(0, 2, 'C', 0x07);
    build_frame_from(&page.record);
    software_frame* c = newest_ready();
    ASSERT_NE(c, a);
    constexpr uint32_t scribble = 0xFF123456u;
    c->pixels[3 * 16 * c->width] = scribble; // row 3, not changed since a was drawn

    page.put(1, 0, 'D', 0x07);
    build_frame_from(&page.record); // takes a, the oldest ready frame
    software_frame* d = newest_ready();
    ASSERT_EQ(d, a);
    expect_cell(*d, page, 0, 1, 'B', grey, black);
    expect_cell(*d, page, 0, 2, 'C', grey, black);
    expect_cell(*d, page, 1, 0, 'D', grey, black);
    EXPECT_EQ(pixel(*d, 0, 48), black) << "row 3 was not copied";
}

// A later frame starts as a copy of the newest one and only changed cells are drawn again;
// a palette change draws every cell. Pixels scribbled into the newest frame show which.
TEST_F(frame_builder_test, only_changed_cells_are_redrawn_and_a_palette_change_redraws_all) {
    test_page page(3, 1);
    page.put(0, 0, 'X', 0x07);
    build_frame_from(&page.record);
    software_frame* first = newest_ready();
    ASSERT_NE(first, nullptr);
    constexpr uint32_t scribble = 0xFF123456u;
    for (int i = 0; i < 16; ++i)
        first->pixels[i * first->width + 20] = scribble; // cell 2

    page.put(1, 0, 'Y', 0x07);
    build_frame_from(&page.record);
    software_frame* second = newest_ready();
    ASSERT_NE(second, first);
    expect_cell(*second, page, 1, 0, 'Y', grey, black);
    EXPECT_EQ(pixel(*second, 20, 5), scribble) << "an unchanged cell is copied, not drawn";

    page.palette[0] = 0xFF000011u;
    build_frame_from(&page.record);
    software_frame* third = newest_ready();
    expect_cell(*third, page, 0, 0, 'X', grey, 0xFF000011u);
    expect_cell(*third, page, 1, 0, 'Y', grey, 0xFF000011u);
    expect_uniform_cell(*third, 8, 16, 2, 0, 0xFF000011u);
}

TEST_F(frame_builder_test, cursor_shapes) {
    struct row_case {
        int t, s, h;
        bool drawn;
        int first, last;
    };
    const row_case cases[] = {
        {0, 0, 16, true, 0, 0},   // s = 0, t = 0: row 0
        {5, 0, 16, false, 0, 0},  // s = 0, t != 0: none
        {9, 6, 16, true, 6, 15},  // 0 < s < t: rows s to h - 1
        {12, 9, 8, false, 0, 0},  // ... a first row beyond the cell draws nothing
        {2, 2, 16, true, 2, 2},   // t = s <= 3: row t
        {4, 4, 16, true, 14, 14}, // t = s >= 4: one row at the bottom, row 14 in font 16
        {4, 4, 14, true, 13, 13}, //   row 13 in font 14
        {4, 4, 8, true, 7, 7},    //   row 7 in font 8
        {3, 4, 16, true, 13, 14}, // t >= 3, s = t + 1: 2 rows at the bottom
        {3, 4, 8, true, 6, 7},
        {5, 7, 16, true, 12, 14}, // t >= 3, s = t + 2: 3 rows at the bottom
        {5, 7, 14, true, 11, 13},
        {3, 6, 16, true, 8, 15}, // t >= 3, s >= t + 3: lower half, down to row 15
        {6, 31, 14, true, 7, 13},
        {0, 3, 16, true, 0, 3}, // t <= 1, t < s <= 3: rows t to s
        {1, 2, 8, true, 1, 2},
        {1, 4, 16, true, 1, 15}, // t <= 1, s >= 4: rows t to h - 1
        {0, 12, 8, true, 0, 7},
        {2, 3, 16, true, 2, 3},   // t = 2, s = 3
        {2, 4, 16, true, 12, 14}, // t = 2, s = 4: 3 rows at the bottom
        {2, 4, 8, true, 5, 7},
        {2, 5, 16, true, 2, 15}, // t = 2, s >= 5: rows 2 to h - 1
        {2, 9, 14, true, 2, 13},
    };
    for (const row_case& c : cases) {
        int first = -1, last = -1;
        bool drawn = cursor_rows(c.t, c.s, c.h, first, last);
        EXPECT_EQ(drawn, c.drawn) << "t=" << c.t << " s=" << c.s << " h=" << c.h;
        if (drawn && c.drawn) {
            EXPECT_EQ(first, c.first) << "t=" << c.t << " s=" << c.s << " h=" << c.h;
            EXPECT_EQ(last, c.last) << "t=" << c.t << " s=" << c.s << " h=" << c.h;
        }
    }
}

TEST_F(frame_builder_test, visible_cursor_is_drawn_in_phase_1_in_the_cell_foreground) {
    test_page page(2, 1);
    page.put(1, 0, ' ', 0x1E);
    page.record.cursor_visible = 1;
    page.record.cursor_column = 2;
    build_frame_from(&page.record);
    expect_uniform_cell(*newest_ready(), 8, 16, 1, 0, blue); // phase 0: no cursor

    shared.build_counter = 8;
    build_frame_from(&page.record);
    software_frame* f = newest_ready();
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 8; ++col)
            ASSERT_EQ(pixel(*f, 8 + col, row), row == 14 ? yellow : blue) << row << "," << col;
}

TEST_F(frame_builder_test, moving_the_cursor_redraws_its_old_cell_only) {
    test_page page(3, 1);
    page.put(1, 0, ' ', 0x0F);
    ASSERT_NO_FATAL_FAILURE(build_with_whole_cell_cursor(page));

    page.record.cursor_column = 2;
    build_frame_from(&page.record);
    software_frame* f = newest_ready();
    ASSERT_EQ(f->order(), 2) << "a moved cursor alone produces a frame";
    expect_uniform_cell(*f, 8, 16, 0, 0, black);
    // The new cell gets the cursor when it is next drawn.
    expect_uniform_cell(*f, 8, 16, 1, 0, black);

    page.put(1, 0, ' ', 0x0E);
    build_frame_from(&page.record);
    expect_uniform_cell(*newest_ready(), 8, 16, 1, 0, yellow);
}

// The cursor phase rule: a phase change that alters no pixel is passed over without a frame,
// but a cursor the newest frame still shows is such a pixel even after the program hid it.
TEST_F(frame_builder_test, a_hidden_cursor_still_drawn_is_erased_at_the_next_phase) {
    test_page page(2, 2);
    page.record.cursor_visible = 1;
    page.record.cursor_start = 0;
    page.record.cursor_stop = 15; // the whole cell
    shared.build_counter = 8;
    build_frame_from(&page.record);
    expect_uniform_cell(*newest_ready(), 8, 16, 0, 0, grey);

    page.record.cursor_visible = 0; // nothing blinks, nothing else changes
    shared.build_counter = 16;
    build_frame_from(&page.record);
    software_frame* erased = newest_ready();
    ASSERT_EQ(erased->order(), 2) << "the phase change is built while the cursor shows";
    expect_uniform_cell(*erased, 8, 16, 0, 0, black);
    EXPECT_EQ(erased->damage_top, 0);
    EXPECT_EQ(erased->damage_bottom, 15) << "the cursor's row alone";

    shared.build_counter = 24; // the cursor is gone: phases change no pixel again
    build_frame_from(&page.record);
    EXPECT_EQ(newest_ready(), erased);
}

// The row the cursor left has no other change: it must still be drawn again, and be among
// the rows the frame says it changed, or the old cursor stays on the screen.
TEST_F(frame_builder_test, moving_the_cursor_to_another_row_clears_it_from_the_row_it_left) {
    test_page page(3, 2);
    ASSERT_NO_FATAL_FAILURE(build_with_whole_cell_cursor(page));

    page.record.cursor_row = 2;
    build_frame_from(&page.record);
    software_frame* f = newest_ready();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->order(), 2) << "a moved cursor alone produces a frame";
    expect_uniform_cell(*f, 8, 16, 0, 0, black);
    if (f->damage_base != 0) {
        EXPECT_LE(f->damage_top, 0);
        EXPECT_GE(f->damage_bottom, 15);
    }
}

TEST_F(frame_builder_test, deferred_wrap_shows_the_cursor_on_the_next_row_except_on_the_last) {
    test_page page(3, 2);
    struct wrap_case {
        int row, wrap, x, y;
    } cases[] = {{1, 1, 2, 0}, {1, 2, 0, 1}, {2, 2, 2, 1}, {2, 0, 2, 1}};
    for (const wrap_case& c : cases) {
        page.record.cursor_row = static_cast<int16_t>(c.row);
        page.record.cursor_column = 3;
        page.record.pending_wrap = static_cast<uint8_t>(c.wrap);
        build_frame_from(&page.record);
        EXPECT_EQ(frame_builder.prev_cursor_x, c.x) << c.row << "/" << c.wrap;
        EXPECT_EQ(frame_builder.prev_cursor_y, c.y) << c.row << "/" << c.wrap;
    }
}

TEST_F(frame_builder_test, with_no_free_frame_the_oldest_ready_frame_is_taken) {
    test_page page(1, 1);
    for (int n = 0; n < 3; ++n) {
        page.put(0, 0, static_cast<uint8_t>('a' + n), 7);
        build_frame_from(&page.record);
    }
    int oldest = -1;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(frame_ring[i].state(), frame_state::ready);
        if (frame_ring[i].order() == 1) oldest = i;
    }
    ASSERT_EQ(oldest, 2);

    page.put(0, 0, 'z', 7);
    build_frame_from(&page.record);
    EXPECT_EQ(frame_ring[oldest].order(), 4);
    EXPECT_EQ(frame_ring[oldest].state(), frame_state::ready);
    expect_cell(frame_ring[oldest], page, 0, 0, 'z', grey, black);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(frame_builder_test, alerts_when_no_frame_can_be_taken_and_still_ends_the_switch_off) {
    test_page page(1, 1);
    frame_ring[0].status.store({frame_state::shown, 1});
    frame_ring[1].status.store({frame_state::being_written, 2});
    frame_ring[2].status.store({frame_state::shown, 3});
    shared.auto_display = -1;
    build_frame_from(&page.record);

    auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Alert");
    EXPECT_EQ(shown[0].text, "Software frame buffer: Failed to find available frame");
    EXPECT_EQ(frame_ring[1].state(), frame_state::being_written);
    EXPECT_EQ(shared.auto_display, 0) << "display_now must not wait for ever";
}

TEST_F(frame_builder_test, alerts_when_the_previous_frame_is_gone_and_draws_everything) {
    test_page page(2, 1);
    page.put(0, 0, 'P', 0x0E);
    build_frame_from(&page.record);
    for (auto& f : frame_ring)
        f.status.store({frame_state::free, f.order()}); // nothing left to copy from

    page.put(1, 0, 'Q', 0x0A);
    build_frame_from(&page.record);
    auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "Text Screen Update: Failed to locate previous frame's data for comparison");
    software_frame* f = newest_ready();
    ASSERT_NE(f, nullptr);
    expect_cell(*f, page, 0, 0, 'P', yellow, black);
    expect_cell(*f, page, 1, 0, 'Q', 0xFF55FF55u, black);
}

// A font change that left the valid flag set must not copy a frame of the old size.
TEST_F(frame_builder_test, a_frame_of_another_size_is_not_copied) {
    test_page page(2, 1, 16);
    page.put(0, 0, 'M', 0x07);
    build_frame_from(&page.record);

    page.record.font = 8;
    page.put(1, 0, 'N', 0x07);
    build_frame_from(&page.record);
    software_frame* f = newest_ready();
    ASSERT_EQ(f->height, 8);
    expect_cell(*f, page, 0, 0, 'M', grey, black);
    expect_cell(*f, page, 1, 0, 'N', grey, black);
}

TEST_F(frame_builder_test, a_cleared_valid_flag_forces_a_full_frame) {
    test_page page(2, 1);
    build_frame_from(&page.record);
    shared.previous_frame_valid = 0;
    build_frame_from(&page.record);
    EXPECT_EQ(newest_ready()->order(), 2);
}

TEST_F(frame_builder_test, screen_change_request_is_granted_and_nothing_is_built) {
    test_page page(2, 1);
    shared.screen_change_state = handshake::requested;
    build_frame_from(&page.record);
    EXPECT_EQ(shared.screen_change_state, handshake::granted);
    EXPECT_EQ(last_built_order, 0);
    EXPECT_EQ(frame_order_counter, 1);

    build_frame_from(&page.record); // still granted: nothing
    EXPECT_EQ(frame_order_counter, 1);

    shared.screen_change_state = handshake::idle;
    build_frame_from(&page.record);
    EXPECT_EQ(last_built_order, 1);
}

TEST_F(frame_builder_test, a_completed_build_clears_display_settings_changed) {
    test_page page(1, 1);
    display_settings_changed = 1;
    build_frame_from(&page.record);
    EXPECT_EQ(display_settings_changed, 0);
}

// In a terminal nobody shows pixels: builds keep their cycle and handshakes but draw nothing.
TEST_F(frame_builder_test, cells_only_builds_answer_the_handshakes_and_draw_no_pixels) {
    test_page page(80, 25);
    set_frame_target(frame_target::cells_only);
    shared.auto_display = -1;
    build_frame_from(&page.record);
    EXPECT_EQ(shared.auto_display, 0) << "display_now's request is answered";
    EXPECT_EQ(last_built_order, 1);
    shared.screen_change_state = handshake::requested;
    build_frame_from(&page.record);
    EXPECT_EQ(shared.screen_change_state, handshake::granted);
    shared.screen_change_state = handshake::idle;
    build_frame_from(&page.record);
    EXPECT_EQ(last_built_order, 2) << "a build moves the order the terminal watches";
    for (const software_frame& f : frame_ring) {
        EXPECT_EQ(f.pixels, nullptr);
        EXPECT_EQ(f.state(), frame_state::free);
    }

    set_frame_target(frame_target::pixels);
    build_frame_from(&page.record);
    software_frame* f = newest_ready();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->damage_base, 0) << "drawn whole";
}

TEST_F(frame_builder_test, no_page_gives_no_frame) {
    build_frame_from(nullptr);
    EXPECT_EQ(newest_ready(), nullptr);
    EXPECT_EQ(last_built_order, 1);
    for (auto& f : frame_ring)
        EXPECT_EQ(f.state(), frame_state::free);
}

// display_now with automatic display on waits for the display thread's next build; with it
// off it builds the display page at once on the calling thread. The display thread here is a
// stand-in loop.
TEST_F(frame_builder_test, display_now_hands_over_from_the_display_thread) {
    clear_low_memory();
    init_image_table();
    set_screen_mode(0, 0, 0, 0);
    image_record* screen = display_image();
    ASSERT_NE(screen, nullptr);
    // Written the way text output writes while a builder may read.
    auto put = [&](int x, uint8_t c) {
        store_cell(screen->data + x * 2, c, screen->data[x * 2 + 1]);
    };

    std::atomic<bool> stop{false};
    std::atomic<int> builds{0};
    std::thread display([&] {
        while (!stop) {
            if (shared.auto_display != 0) {
                ++builds; // counted before: the handover happens inside the build
                build_frame();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    put(0, 'D');
    display_now();
    EXPECT_EQ(shared.auto_display, 0);
    software_frame* f = newest_ready();
    ASSERT_NE(f, nullptr);
    EXPECT_NE(pixel(*f, 1, 5), black) << "the frame shows the D";
    int builds_after_handover = builds;

    put(1, 219);
    int64_t before = last_built_order;
    display_now();
    EXPECT_GT(last_built_order, before) << "built on this thread before returning";
    expect_uniform_cell(*newest_ready(), 8, 16, 1, 0, grey);
    EXPECT_EQ(builds, builds_after_handover);

    auto_display_on();
    EXPECT_EQ(shared.auto_display, 1);
    stop = true;
    display.join();
}

struct parked {};

TEST_F(frame_builder_test, display_now_parks_when_shutdown_has_begun) {
    set_park_hook([] { throw parked{}; });
    shared.stop_threads = 1;
    bool was_parked = false;
    std::thread program([&] {
        try {
            display_now();
        } catch (parked) {
            was_parked = true;
        }
    });
    program.join();
    set_park_hook(nullptr);
    EXPECT_TRUE(was_parked);
}

// The presenter looks at the ring and is held before it frees the older frames; meanwhile the
// builder, finding no free slot, refills the oldest ready one with a newer picture. The
// presenter must free only frames that are still the ones it saw, so the new picture stays
// and is shown by the next present.
TEST_F(frame_builder_test, a_frame_built_while_the_presenter_is_held_is_not_freed_unseen) {
    test_page page(2, 1);
    frame_choice choice;
    page.put(0, 0, 'a', 7);
    build_frame_from(&page.record);
    ASSERT_TRUE(take_newest_frame(look_at_ring(), choice));
    page.put(0, 0, 'b', 7);
    build_frame_from(&page.record);
    page.put(0, 0, 'c', 7);
    build_frame_from(&page.record); // the ring: shown 'a', ready 'b', ready 'c'

    const ring_view seen = look_at_ring();
    page.put(0, 0, 'd', 7);
    build_frame_from(&page.record); // into the slot of 'b'
    ASSERT_EQ(last_built_order, 4);

    ASSERT_TRUE(take_newest_frame(seen, choice));
    EXPECT_EQ(frame_ring[choice.chosen].order(), 3);
    int32_t newest = -1;
    for (int32_t i = 0; i < frame_ring_size; ++i)
        if (frame_ring[i].order() == 4) newest = i;
    ASSERT_GE(newest, 0);
    EXPECT_EQ(frame_ring[newest].state(), frame_state::ready) << "the new frame is still there";

    ASSERT_TRUE(take_newest_frame(look_at_ring(), choice));
    EXPECT_EQ(choice.chosen, newest);
    expect_cell(frame_ring[newest], page, 0, 0, 'd', grey, black);
}

// A screen change that finishes while the builder yields after granting it has replaced the
// page records: the build must draw the page as it is after the change, so the builder looks
// the display page up only after the handshake.
TEST_F(frame_builder_test, the_display_page_is_read_after_the_screen_change_handshake) {
    clear_low_memory();
    init_image_table();
    set_screen_mode(0, 0, 0, 0);
    build_frame();
    testing::step_clock clock;
    bool changed = false;
    clock.on_sleep = [&](int64_t) {
        if (changed || shared.screen_change_state.load() != handshake::granted) return;
        // The program thread's screen change, run inside the builder's yield.
        switch_to_80x50();
        image_record* screen = display_image();
        store_cell(screen->data + (40 * 80) * 2, 'Q', 7);
        shared.screen_change_state = handshake::idle;
        changed = true;
    };
    platform::set_active_clock(&clock);
    shared.screen_change_state = handshake::requested;
    build_frame();
    platform::set_active_clock(nullptr);

    ASSERT_TRUE(changed);
    software_frame* f = newest_ready();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->order(), last_built_order.load()) << "this build made a frame";
    EXPECT_EQ(f->height, 400);
    test_page font8(80, 50, 8);
    expect_cell(*f, font8, 0, 40, 'Q', grey, black);
}

} // namespace
} // namespace gh
