// The image table, the page table, selections, page copies and new images.
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "tests/unit/screen/screen_fixture.h"

namespace gh::testing {
namespace {

using pages_test = screen_test;

// Eight blank 80 x 25 pages in the text video area sharing page 0's palette. Where printing
// starts, the scroll window and the colours are the text output tests' business.
TEST_F(pages_test, start_up_screen) {
    // With false the argument is not read and the destination's width comes back; the selections
    // test gets 30 after selecting a 30-wide image.
    EXPECT_EQ(page_width(0, false), 80);
    EXPECT_EQ(page_count(), 8);
    // One page is 80 × 25 cells × 2 bytes = 4000 bytes. A 4096 stride leaves 96 unused bytes after
    // each page, and eight pages cover 32768 bytes.
    EXPECT_EQ(page_stride(), 4096);
    // A page's handle is minus its record number, and all three selections start on page 0.
    EXPECT_EQ(display_handle(), -page_record(0));
    EXPECT_EQ(destination_handle(), -page_record(0));
    EXPECT_EQ(source_handle(), -page_record(0));
    EXPECT_TRUE(screen_is_startup_text());

    const std::vector<std::string> blank(25, std::string(80, ' '));
    for (int32_t p = 0; p < 8; ++p) {
        SCOPED_TRACE(p);
        // A null record would mean the page was never made. The pages beyond the screen test shows
        // unmade pages read as record 0.
        const image_record* r = page(p);
        ASSERT_NE(r, nullptr);
        // Cells live in the text video area, one page every 4096 bytes.
        EXPECT_EQ(r->data, low_memory() + lm_text_video + p * 4096);
        // Every page shows page 0's palette.
        EXPECT_EQ(r->palette, page(0)->palette);
        EXPECT_EQ(screen_lines(p), blank);
        for (int32_t row = 1; row <= 25; ++row)
            for (int32_t column = 1; column <= 80; ++column)
                ASSERT_EQ(cell_attribute(row, column, p), 7);
    }
    // Only page 0 owns the shared palette; the other pages point at it.
    EXPECT_TRUE(page(0)->flags & image_owns_palette);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(page(0)->palette[i], default_palette_256[i]);
    // The whole video area is blank, read as little-endian 16-bit words 0720h.
    const uint8_t* area = low_memory() + lm_text_video;
    // All 65536 bytes are checked, two per cell. That covers the gaps between pages and the area
    // past the eight pages, not just the visible cells.
    for (std::size_t i = 0; i < 65536; i += 2) {
        ASSERT_EQ(area[i], 32) << i;
        ASSERT_EQ(area[i + 1], 7) << i;
    }
}

// copy_page(from, to) copies cell characters and attributes. The cursor and colours of the target
// are left alone.
TEST_F(pages_test, copy_saves_and_restores_a_page) {
    place(3, 5);
    print("saved screen");
    copy_page(0, 1);
    EXPECT_EQ(screen_lines(1), screen_lines(0));
    const std::vector<std::string> saved = screen_lines(0);

    set_colors(14, 1, 0, 3);
    place(10, 1);
    print("changes made after the save");
    ASSERT_NE(screen_lines(0), saved);
    // The cursor is saved after the changes, so that restoring the cells can be seen not to move
    // it back.
    const int16_t row = dest()->cursor_row, column = dest()->cursor_column;

    copy_page(1, 0);
    EXPECT_EQ(pending_error(), 0u);
    EXPECT_EQ(screen_lines(0), saved);
    // The changes were printed with set colours. Attribute 7 here shows the restore replaced
    // attributes as well as characters.
    EXPECT_EQ(cell_attribute(10, 1), 7); // attributes come back too
    // Cursor and colours stay where the changes left them.
    EXPECT_EQ(dest()->cursor_row, row);
    EXPECT_EQ(dest()->cursor_column, column);
    EXPECT_EQ(dest()->foreground, 14);
    EXPECT_EQ(dest()->background, 1u);
}

// Copying a page or an image onto itself is allowed and raises no error.
TEST_F(pages_test, copy_onto_itself_does_nothing) {
    print("page two");
    copy_page(0, 2);
    copy_page(2, 2);
    EXPECT_EQ(pending_error(), 0u);
    EXPECT_EQ(screen_row(1, 2).substr(0, 8), "page two");
    const int32_t handle = new_image(10, 5, 0, true);
    copy_page(handle, handle);
    EXPECT_EQ(pending_error(), 0u);
}

// The table mixes kinds, sizes and handles. Bad handles such as -1 or -100000 give 5 here, where
// selections give 258.
TEST_F(pages_test, copy_between_different_images_is_error_5) {
    const int32_t byte_image = new_image(10, 10, 256, true);
    const int32_t small_text = new_image(40, 25, 0, true);
    const int32_t same_text = new_image(80, 25, 0, true);
    const int32_t two_colour = new_image(10, 10, 2, true); // 1 bit per pixel, same cell size
    ASSERT_EQ(pending_error(), 0u);
    struct row {
        int32_t source, target;
        uint32_t error;
    };
    // Two rows are allowed in only one direction: a 2-colour image into a 256-colour one of the
    // same cell size, and an 80 × 25 text image to or from a page.
    const row table[] = {
        {0, byte_image, 5},
        {byte_image, 0, 5},
        {0, small_text, 5},
        {-1, 0, 5},
        {0, -1, 5},
        {0, -100000, 5},
        {two_colour, byte_image, 0}, // narrower colours into a wider image
        {byte_image, two_colour, 5}, // but not the other way
        {0, same_text, 0},
        {same_text, 3, 0},
    };
    // The marker travels from page 0 to same_text to page 3 through the last two rows. Finding it
    // on page 3 shows those copies worked after the failed rows.
    print("marker");
    for (const row& r : table) {
        SCOPED_TRACE(::testing::Message() << r.source << " -> " << r.target);
        copy_page(r.source, r.target);
        EXPECT_EQ(pending_error(), r.error);
        // The error must be cleared each time. While one is pending every call is skipped, so
        // later rows would test nothing.
        clear_error();
    }
    EXPECT_EQ(screen_row(1, 3).substr(0, 6), "marker");
}

TEST_F(pages_test, page_beyond_the_screen_is_made_on_first_use) {
    print("page zero");
    // get_page returns a record number, not a handle. Asking for page 12 grows the page count to
    // 13.
    const int32_t record = get_page(12);
    ASSERT_NE(record, 0);
    EXPECT_EQ(page_count(), 13);
    // Pages 8 to 11 are left unmade, shown as record 0, rather than filled in.
    for (int32_t p = 8; p < 12; ++p)
        EXPECT_EQ(page_record(p), 0) << p;
    EXPECT_EQ(page_record(12), record);
    EXPECT_EQ(get_page(12), record); // made once

    const image_record* r = image_by_record(record);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width, 80);
    EXPECT_EQ(r->height, 25);
    EXPECT_EQ(r->mode, 0);
    // Font 16 goes with 25 text rows; the 80 × 50 switch uses font 8. window_bottom is the last
    // row counted from 0, so 25 − 1 = 24.
    EXPECT_EQ(r->font, 16);
    EXPECT_EQ(r->window_bottom, 24);
    EXPECT_EQ(r->cursor_row, 1);
    EXPECT_TRUE(r->flags & image_is_page);
    EXPECT_TRUE(r->flags & image_owns_data);
    EXPECT_FALSE(r->flags & image_owns_palette);
    EXPECT_EQ(r->palette, page(0)->palette);
    EXPECT_EQ(screen_lines(12), std::vector<std::string>(25, std::string(80, ' ')));

    copy_page(0, 12);
    EXPECT_EQ(screen_row(1, 12).substr(0, 9), "page zero");
    // A page refuses free_image with error 5, even through a valid handle.
    free_image(-record); // a page cannot be freed
    EXPECT_EQ(pending_error(), 5u);
}

// The handles tested are -1, a large negative, INT32_MIN, a freed image, and
// -image_record_count(), one past the table. Every operation reports 258 for each of them.
TEST_F(pages_test, invalid_handles_are_error_258) {
    const int32_t freed = new_image(4, 4, 0, true);
    free_image(freed);
    ASSERT_EQ(pending_error(), 0u);
    const int32_t start = destination_handle();
    for (int32_t handle : {-1, 0 - 0x7FFFFFFF, INT32_MIN, freed, -image_record_count()}) {
        SCOPED_TRACE(handle);
        select_destination(handle);
        EXPECT_EQ(pending_error(), 258u);
        clear_error();
        select_source(handle);
        EXPECT_EQ(pending_error(), 258u);
        clear_error();
        EXPECT_EQ(page_width(handle, true), 0);
        EXPECT_EQ(pending_error(), 258u);
        clear_error();
        free_image(handle);
        EXPECT_EQ(pending_error(), 258u);
        clear_error();
    }
    // Failed selections leave both selections where they were.
    EXPECT_EQ(destination_handle(), start);
    EXPECT_EQ(source_handle(), start);
    // 0 is a page number.
    select_destination(3);
    select_destination(0);
    EXPECT_EQ(pending_error(), 0u);
    EXPECT_EQ(destination_handle(), -page_record(0));
}

// Printing follows the destination, so page 0 stays blank.
TEST_F(pages_test, selections_follow_pages_and_images) {
    select_destination(2);
    EXPECT_EQ(destination_handle(), -page_record(2));
    print("on two");
    EXPECT_EQ(screen_row(1, 2).substr(0, 6), "on two");
    EXPECT_EQ(screen_row(1, 0), std::string(80, ' '));

    const int32_t image = new_image(30, 3, 0, true);
    select_destination(image);
    select_source(image);
    EXPECT_EQ(destination_handle(), image);
    EXPECT_EQ(page_width(0, false), 30);
    EXPECT_EQ(page_width(image, true), 30);
    EXPECT_EQ(page_width(5, true), 80);
    // Freeing the selected image falls back to the display page.
    free_image(image);
    EXPECT_EQ(pending_error(), 0u);
    EXPECT_EQ(destination_handle(), display_handle());
    EXPECT_EQ(source_handle(), display_handle());
}

TEST_F(pages_test, new_image_kinds_and_errors) {
    // The new image below takes foreground 18 and background 3 from the destination.
    set_colors(18, 3, 0, 3);
    const int32_t text = new_image(20, 4, 0, false); // takes the destination's kind
    ASSERT_LT(text, 0);
    const image_record* t = image_by_record(-text);
    EXPECT_EQ(t->is_text, 1);
    EXPECT_EQ(t->foreground, 18);
    EXPECT_EQ(t->background, 3u);
    EXPECT_EQ(t->font, 16);
    // window_bottom is height − 1 = 3. The image owns both its cells and a palette copied from
    // page 0, 1024 bytes compared.
    EXPECT_EQ(t->window_bottom, 3);
    EXPECT_TRUE(t->flags & image_owns_data);
    EXPECT_TRUE(t->flags & image_owns_palette);
    EXPECT_NE(t->palette, page(0)->palette); // a copy, not a share
    EXPECT_EQ(std::memcmp(t->palette, page(0)->palette, 1024), 0);
    EXPECT_EQ(screen_lines(text), std::vector<std::string>(4, std::string(20, ' ')));
    EXPECT_EQ(cell_attribute(4, 20, text), 7);

    // In mode 256 each cell is one byte with mask 255, so 7 × 3 = 21 bytes start at zero. Mode 32
    // uses 4 bytes per cell and a full 32-bit mask.
    const int32_t pixels = new_image(7, 3, 256, true);
    const image_record* p = image_by_record(-pixels);
    EXPECT_EQ(p->is_text, 0);
    EXPECT_EQ(p->bytes_per_cell, 1);
    EXPECT_EQ(p->color_mask, 255u);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(p->data[i], 0);
    const image_record* deep = image_by_record(-new_image(2, 2, 32, true));
    EXPECT_EQ(deep->bytes_per_cell, 4);
    EXPECT_EQ(deep->color_mask, 0xFFFFFFFFu);
    ASSERT_EQ(pending_error(), 0u);

    struct row {
        int32_t width, height, mode;
    };
    // A zero or negative size, modes 3, 14 and -1, and width 70000 are each refused. Each returns
    // handle 0 with error 5.
    for (row r : {row{0, 5, 0}, row{5, 0, 0}, row{-3, 5, 0}, row{5, 5, 3}, row{5, 5, 14},
                  row{5, 5, -1}, row{70000, 1, 0}}) {
        SCOPED_TRACE(::testing::Message() << r.width << "x" << r.height << " mode " << r.mode);
        EXPECT_EQ(new_image(r.width, r.height, r.mode, true), 0);
        EXPECT_EQ(pending_error(), 5u);
        clear_error();
    }
}

// More than 5000 images push the table to 8192 records. Every handle is distinct and below -1.
TEST_F(pages_test, image_table_grows_without_moving_records) {
    const int32_t first = new_image(3, 3, 0, true);
    image_record* first_record = image_by_record(-first);
    std::set<int32_t> handles{first};
    for (int i = 0; i < 5000; ++i) {
        const int32_t h = new_image(1, 1, 0, true);
        ASSERT_LT(h, -1);
        ASSERT_TRUE(handles.insert(h).second);
    }
    EXPECT_EQ(image_record_count(), 8192);
    // Records handed out earlier, and the selections, are where they were.
    EXPECT_EQ(image_by_record(-first), first_record);
    EXPECT_EQ(first_record->width, 3);
    EXPECT_EQ(destination_image(), page(0));

    for (int32_t h : handles)
        free_image(h);
    EXPECT_EQ(pending_error(), 0u);
    EXPECT_EQ(image_by_record(-first), nullptr);
    // Freed numbers are used again before the table grows further.
    const int32_t again = new_image(1, 1, 0, true);
    EXPECT_TRUE(handles.count(again));
    EXPECT_EQ(image_record_count(), 8192);
}

// With error 6 pending, every call returns without effect. new_image and page_width give 0, the
// screen and selections are untouched, and the error stays 6.
TEST_F(pages_test, nothing_happens_while_an_error_is_pending) {
    print("keep");
    const int32_t image = new_image(5, 5, 0, true);
    raise_error(6);
    EXPECT_EQ(new_image(5, 5, 0, true), 0);
    copy_page(2, 0);
    select_destination(image);
    select_source(image);
    free_image(image);
    EXPECT_EQ(page_width(0, false), 0);
    set_screen_mode(0, 0, 0, 0);
    EXPECT_EQ(pending_error(), 6u);
    EXPECT_EQ(screen_row(1).substr(0, 4), "keep");
    EXPECT_EQ(destination_handle(), -page_record(0));
    EXPECT_NE(image_by_record(-image), nullptr);
}

// After set_screen_mode(0, 3, 2, 3) the display is page 3 and the destination page 2.
TEST_F(pages_test, screen_mode_arguments) {
    set_screen_mode(0, 3, 2, 3);
    EXPECT_EQ(pending_error(), 0u);
    EXPECT_EQ(display_handle(), -page_record(3));
    EXPECT_EQ(destination_handle(), -page_record(2));
    EXPECT_FALSE(screen_is_startup_text()); // a second call is a screen change
    // These are refused with error 5: a first argument of 1, a display page of 8 when only eight
    // pages exist, and a destination of -1.
    for (auto args : {std::array<int32_t, 4>{1, 0, 0, 0}, {0, 8, 0, 1}, {0, 0, -1, 2}}) {
        set_screen_mode(args[0], args[1], args[2], args[3]);
        EXPECT_EQ(pending_error(), 5u);
        clear_error();
    }
}

// The switch keeps page 0's top 25 rows and its colours, clears the other pages and rows 26 to 50,
// and drops the previous frame.
TEST_F(pages_test, switch_to_80x50_keeps_the_top_rows_and_the_colours) {
    set_colors(2, 1, 0, 3);
    place(1, 1);
    print("top row");
    place(25, 1);
    print("bottom row");
    copy_page(0, 1);
    shared.previous_frame_valid = 1;

    switch_to_80x50();
    EXPECT_FALSE(screen_is_startup_text());
    EXPECT_EQ(shared.previous_frame_valid.load(), 0);
    // 80 × 50 × 2 = 8000 bytes per page, so the stride has no gap.
    EXPECT_EQ(page_stride(), 8000);
    EXPECT_EQ(page_count(), 8);
    for (int32_t p = 0; p < 8; ++p) {
        SCOPED_TRACE(p);
        const image_record* r = page(p);
        EXPECT_EQ(r->height, 50);
        EXPECT_EQ(r->font, 8);
        EXPECT_EQ(r->window_bottom, 49);
        EXPECT_EQ(r->data, low_memory() + lm_text_video + p * 8000);
        EXPECT_EQ(r->palette, page(0)->palette);
    }
    EXPECT_EQ(screen_row(1).substr(0, 7), "top row");
    EXPECT_EQ(screen_row(25).substr(0, 10), "bottom row");
    // Foreground 2 and background 1 make attribute 1 × 16 + 2 = 0x12.
    EXPECT_EQ(cell_attribute(1, 1), 0x12);
    EXPECT_EQ(screen_row(26), std::string(80, ' '));
    EXPECT_EQ(screen_row(1, 1), std::string(80, ' ')); // page 1 was not kept
    EXPECT_EQ(dest()->foreground, 2);
    EXPECT_EQ(dest()->background, 1u);
    EXPECT_EQ(display_image(), page(0));
}

// The page structures are replaced only after the frame builder has let go of them.
TEST_F(pages_test, screen_change_waits_for_the_builder) {
    // With the display started and automatic display on, the switch sets the state to requested.
    // It then waits for granted before replacing the pages.
    shared.display_started = 1;
    shared.auto_display = 1;
    shared.previous_frame_valid = 1;
    std::atomic<int32_t> stride_seen{0};
    std::atomic<bool> request_seen{false};
    std::thread builder([&] {
        // The deadline only keeps a broken handshake from hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (shared.screen_change_state.load() != handshake::requested &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        request_seen = shared.screen_change_state.load() == handshake::requested;
        // The request is up: nothing may have changed yet, however long the builder takes.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The stride is read after the request and a delay. It must still be 4096, so nothing
        // changes before the grant.
        stride_seen = page_stride();
        shared.screen_change_state = handshake::granted;
    });
    switch_to_80x50();
    builder.join();
    EXPECT_TRUE(request_seen.load());
    EXPECT_EQ(stride_seen.load(), 4096);
    EXPECT_EQ(page_stride(), 8000);
    // After the switch the handshake state is back to idle.
    EXPECT_EQ(shared.screen_change_state.load(), handshake::idle);
    EXPECT_EQ(shared.previous_frame_valid.load(), 0);
}

// Without automatic display the switch asks nothing and changes the pages directly.
TEST_F(pages_test, no_handshake_without_automatic_display) {
    shared.display_started = 1;
    shared.auto_display = 0;
    switch_to_80x50(); // would hang waiting for an answer if it asked
    EXPECT_EQ(page_stride(), 8000);
    EXPECT_EQ(shared.screen_change_state.load(), handshake::idle);
}

// A held page_read_guard makes set_screen_mode wait. While it waits, a new guard is not held.
TEST_F(pages_test, a_screen_change_waits_for_a_reader_beside_the_builder) {
    std::atomic<bool> changed{false};
    std::optional<page_read_guard> reading(std::in_place);
    ASSERT_TRUE(reading->held());
    std::thread change([&] {
        set_screen_mode(0, 0, 0, 0);
        changed = true;
    });
    // The change has begun once a new reader gets no page (or, wrongly, once it is done); on a
    // loaded machine its thread may not run for a while, so no fixed sleep says when.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The loop stops once a fresh guard fails, which marks the change as begun. It also stops if
    // the change finishes or the deadline passes.
    while (!changed.load() && page_read_guard().held() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(changed.load()) << "the pages were replaced under a reader";
    EXPECT_FALSE(page_read_guard().held()) << "a reader while the change waits gets no page";
    // Releasing the last reader lets the change finish. After that a new guard is held again.
    reading.reset();
    change.join();
    EXPECT_TRUE(changed.load());
    EXPECT_TRUE(page_read_guard().held());
}

} // namespace
} // namespace gh::testing
