// The image table, the page table and the three selections.
#pragma once
#include <cstdint>

#include "runtime/screen/image_record.h"

namespace gh {

// Held by a reader of the display page beside the frame builder (the terminal front-end), for
// as long as it reads: a screen change waits for every held guard before it replaces the
// pages, and a guard made while a change is under way is not held (there is no page to read).
class page_read_guard {
  public:
    page_read_guard();
    ~page_read_guard();
    bool held() const { return held_; }
    page_read_guard(const page_read_guard&) = delete;
    page_read_guard& operator=(const page_read_guard&) = delete;

  private:
    bool held_;
};

// Empties the image table and reserves records 0 and 1 (start-up, and fresh tests).
void init_image_table();

// Only text mode 0 is built (another mode is error 5). flags: bit 0 visible page given,
// bit 1 active page given (pages 0-7; the display and destination become those pages).
// The first call after init_image_table makes the start-up screen; later calls are
// screen changes.
void set_screen_mode(int32_t mode, int32_t visible_page, int32_t active_page, int32_t flags);

int32_t get_page(int32_t page); // record number; makes the page on first use
void select_destination(int32_t page_or_handle);
void select_source(int32_t page_or_handle);
int32_t destination_handle();
int32_t source_handle();
int32_t display_handle();
int32_t page_width(int32_t page_or_handle, bool given);
void copy_page(int32_t source, int32_t target);
int32_t new_image(int32_t width, int32_t height, int32_t mode, bool mode_given);
void free_image(int32_t handle);

// Direct access for the runtime's own readers (frame builder, output, tests).
image_record* image_by_record(int32_t record); // nullptr when not in use
image_record* destination_image();
image_record* display_image();
image_record* source_image();

// Switches the text screen to the 80 x 50 geometry (font 8), keeping the first 4000 bytes of
// the text video area and the destination's colours. Used once by locate_cursor.
void switch_to_80x50();
// True while the screen is the 80 x 25 screen made at start-up with no change since and
// locate_cursor has not yet used its one exception for a row beyond the window.
bool screen_is_startup_text();
// Uses that exception up (locate_cursor's first request for such a row).
void end_startup_text();

// The page table as it stands, for readers that must not make pages (tests, the builder):
// the number of entries, and the record number of a page (0 when not made or out of range).
int32_t page_count();
int32_t page_record(int32_t page);
// Bytes between the starts of consecutive pages in the text video area (4096 for 80 x 25,
// 8000 for 80 x 50).
int32_t page_stride();
// Records the image table can hold before it grows again (a multiple of 4096).
int32_t image_record_count();

} // namespace gh
