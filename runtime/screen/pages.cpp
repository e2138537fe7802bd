/*
 * Keeps the table of image records: the eight text-screen pages and the images the program makes,
 * known inside by record number and outside by handles that are negated record numbers. Records
 * live in fixed chunks that never move, and released numbers are reused from a stack before fresh
 * ones. make_text_screen replaces every page under screen_change_guard, which waits out
 * page_read_guard readers and, while automatic display runs, hands off with the frame builder. The
 * display, destination and source selections each keep a number and a pointer to the same record,
 * and every call that changes one sets both.
 */
#include "runtime/screen/pages.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/core/errors.h"
#include "runtime/core/low_memory.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/shared_words.h"
#include "runtime/fonts/fonts.h"
#include "runtime/platform/clock.h"
#include "runtime/screen/page_cells.h"

namespace gh {

namespace {

// The table grows a chunk at a time and chunks never move, so a record pointer held by a
// selection (or by the frame builder) stays valid while later images are made.
constexpr int32_t records_per_chunk = 4096;
// 4096 chunks of 4096 records bound the table at 16,777,216 record numbers; asking for more ends
// the process through error 502.
constexpr int32_t max_chunks = 4096;
// The number of pages make_text_screen creates, and the bound on the page arguments
// set_screen_mode accepts.
constexpr int32_t screen_pages = 8;
// Pages whose stride fits are placed inside this area: an 80 x 25 page has stride 4096, so 16
// would fit; an 80 x 50 page has stride 8000, so 8 fit in 64000 bytes.
constexpr std::size_t video_area_size = 65536;

// Every field here is written by the program thread; only display is read from another thread.
struct screen_state {
    image_record* chunks[max_chunks] = {};
    int32_t chunk_count = 0;
    int32_t next_fresh = 2; // records 0 and 1 are reserved
    // A stack of released record numbers; allocate_record takes the most recently released one
    // first.
    int32_t* free_numbers = nullptr;
    int32_t free_count = 0;
    int32_t free_capacity = 0;

    // Page number to record number; 0 marks a page not made yet. get_page grows it on demand.
    int32_t* page_table = nullptr;
    int32_t page_count = 0;
    int32_t page_stride = 0;

    // Each number is the record behind the pointer of the same name below, kept so that the handle
    // functions can return it negated.
    int32_t display_number = 0;
    int32_t destination_number = 0;
    int32_t source_number = 0;
    // Read by the frame builder on the display thread.
    std::atomic<image_record*> display{nullptr};
    image_record* destination = nullptr;
    image_record* source = nullptr;

    bool screen_made = false;  // set_screen_mode has run since init_image_table
    // Cleared by switch_to_80x50 and end_startup_text; set only by the first set_screen_mode after
    // init_image_table.
    bool startup_text = false; // the start-up 80 x 25 screen, unchanged, exception unused
};

screen_state screen;

// The runtime's own structures cannot do without memory: a critical error ends the process.
[[noreturn]] void critical_out_of_memory(int32_t n) {
    raise_error(n);
    std::abort(); // not reached: raise_error ends the process for these numbers
}

uint8_t* video_area() {
    return low_memory() + lm_text_video;
}

// No bounds check: n must be below capacity(). Example: record 5000 is chunk 1, index 904.
image_record* record_at(int32_t n) {
    return &screen.chunks[n / records_per_chunk][n % records_per_chunk];
}

int32_t capacity() {
    return screen.chunk_count * records_per_chunk;
}

void fill_blank(uint8_t* cells, std::size_t count) {
    fill_cells(cells, count, 32, 7);
}

// A record number, its record value-initialised and marked in use; never 0.
int32_t allocate_record() {
    // A released number is reused first; otherwise the next fresh number, adding a chunk when the
    // fresh numbers reach the end of the table.
    int32_t n;
    if (screen.free_count > 0) {
        n = screen.free_numbers[--screen.free_count];
    } else {
        if (screen.next_fresh >= capacity()) {
            image_record* chunk = screen.chunk_count < max_chunks
                                      ? new (std::nothrow) image_record[records_per_chunk]()
                                      : nullptr;
            if (!chunk) critical_out_of_memory(502);
            screen.chunks[screen.chunk_count++] = chunk;
        }
        n = screen.next_fresh++;
    }
    image_record* r = record_at(n);
    *r = image_record{};
    r->in_use = 1;
    return n;
}

void release_record(int32_t n) {
    image_record* r = record_at(n);
    // Only owned memory is freed: pages in the video area own no data, and of a screen's pages
    // only page 0 owns the shared palette.
    if (r->flags & image_owns_data) std::free(r->data);
    if (r->flags & image_owns_palette) delete[] r->palette;
    *r = image_record{};
    // The free stack grows by 4096 entries at a time; failure to grow ends the process through
    // error 503.
    if (screen.free_count == screen.free_capacity) {
        const int32_t grown = screen.free_capacity + records_per_chunk;
        auto* bigger = static_cast<int32_t*>(
            std::realloc(screen.free_numbers, static_cast<std::size_t>(grown) * sizeof(int32_t)));
        if (!bigger) critical_out_of_memory(503);
        screen.free_numbers = bigger;
        screen.free_capacity = grown;
    }
    screen.free_numbers[screen.free_count++] = n;
}

// Handles are negative. INT32_MIN is refused because its negation overflows, and records 0 and 1
// are reserved, so -1 is never valid. Example: -3 names record 3 if it is in use.
bool valid_handle(int32_t handle) {
    if (handle >= 0 || handle == INT32_MIN) return false;
    const int32_t n = -handle;
    return n >= 2 && n < capacity() && record_at(n)->in_use;
}

// For a graphics image the rows are pixel height over glyph height, e.g. 480 / 16 = 30; an unknown
// font (height 0) gives 0.
int32_t text_rows(const image_record* r) {
    if (r->is_text) return r->height;
    const int32_t glyph = font_height(r->font);
    return glyph > 0 ? r->height / glyph : 0;
}

// Also homes the cursor, drops any deferred wrap and resets the text window to rows 1 to rows - 1;
// for 25 rows the window is 1 to 24, and it is never below 1.
void set_image_font(image_record* r, int32_t font) {
    r->font = font;
    r->cursor_row = 1;
    r->cursor_column = 1;
    r->pending_wrap = 0;
    r->window_top = 1;
    r->window_bottom = static_cast<int16_t>(std::max(text_rows(r) - 1, 1));
}

struct mode_row {
    uint16_t mode;
    uint8_t bits_per_pixel;
    int32_t font;
    bool full_palette; // 256-colour defaults rather than the 16 text colours
};

// The geometries an image can be made compatible with.
constexpr mode_row modes[] = {
    {0, 16, 16, false}, {1, 2, 8, false},  {2, 1, 8, false},   {7, 4, 8, false},
    {8, 4, 8, false},   {9, 4, 14, false}, {10, 2, 14, false}, {11, 1, 16, false},
    {12, 4, 16, false}, {13, 8, 8, true},  {256, 8, 16, true}, {32, 32, 16, false},
};

// A linear search of modes; null for a mode not listed.
const mode_row* find_mode(int32_t mode) {
    for (const mode_row& m : modes)
        if (m.mode == mode) return &m;
    return nullptr;
}

// Sets the fields of a fresh record for the given geometry (data and palette not yet made).
void init_fields(image_record* r, int32_t width, int32_t height, const mode_row& m) {
    r->is_text = m.mode == 0;
    r->width = static_cast<uint16_t>(width);
    r->height = static_cast<uint16_t>(height);
    r->mode = m.mode;
    r->bits_per_pixel = m.bits_per_pixel;
    r->bytes_per_cell = m.mode == 0 ? 2 : m.bits_per_pixel == 32 ? 4 : 1;
    r->color_mask = m.mode == 0              ? 65535u
                    : m.bits_per_pixel == 32 ? 0xFFFFFFFFu
                                             : (1u << m.bits_per_pixel) - 1;
    r->foreground = m.mode == 0 ? 7 : static_cast<int32_t>(std::min<uint32_t>(r->color_mask, 15));
    r->background = 0;
    r->draw_color = r->foreground;
    r->transparent_color = -1;
    r->print_mode = 3;
    r->cursor_visible = 0;
    r->cursor_start = 4;
    r->cursor_stop = 4;
    r->draw_x = width / 2.0f;
    r->draw_y = height / 2.0f;
    set_image_font(r, m.font);
}

// Example: an 80 x 25 text image is 80 * 25 * 2 = 4000 bytes.
std::size_t data_bytes(const image_record* r) {
    return static_cast<std::size_t>(r->width) * r->height * r->bytes_per_cell;
}

// Makes an image with data and palette of its own; 0 when memory runs out (the record is
// given back). like: the image whose palette, font and colours a mode-less image copies.
int32_t make_image(int32_t width, int32_t height, const mode_row& m, const image_record* like) {
    const int32_t n = allocate_record();
    image_record* r = record_at(n);
    init_fields(r, width, height, m);
    const std::size_t bytes = data_bytes(r);
    // Text data is filled with blanks below, so it need not be zeroed; graphics data starts as
    // colour 0.
    r->data = static_cast<uint8_t*>(r->is_text ? std::malloc(bytes) : std::calloc(bytes, 1));
    if (!r->data) {
        release_record(n);
        return 0;
    }
    r->flags |= image_owns_data;
    if (r->is_text) fill_blank(r->data, bytes / 2);
    // 32-bit images carry colours directly and get no palette.
    if (m.bits_per_pixel != 32) {
        r->palette = new (std::nothrow) uint32_t[256];
        if (!r->palette) {
            release_record(n);
            return 0;
        }
        r->flags |= image_owns_palette;
        if (like && like->palette) {
            std::memcpy(r->palette, like->palette, 256 * sizeof(uint32_t));
        } else {
            for (int i = 0; i < 256; ++i)
                r->palette[i] = (m.full_palette || i < 16) ? default_palette_256[i] : 0xFF000000u;
        }
    }
    // Copying like's font calls set_image_font again, so the cursor and window follow like's font
    // rather than the mode's.
    if (like) {
        set_image_font(r, like->font);
        r->foreground = like->foreground;
        r->background = like->background;
        r->draw_color = like->foreground;
        r->transparent_color = like->transparent_color;
        r->blend_off = like->blend_off;
        r->print_mode = like->print_mode;
    }
    return n;
}

// New entries start at 0 (no page). On failure the error is raised and the old table and count
// stay as they were.
void set_table_size(int32_t entries) {
    auto* grown = static_cast<int32_t*>(
        std::realloc(screen.page_table, static_cast<std::size_t>(entries) * sizeof(int32_t)));
    if (!grown) {
        raise_error(runtime_error::out_of_memory);
        return;
    }
    for (int32_t i = screen.page_count; i < entries; ++i)
        grown[i] = 0;
    screen.page_table = grown;
    screen.page_count = entries;
}

// Frees the records of made pages and the table itself; the selections still point at the released
// records until the caller selects again.
void release_pages() {
    for (int32_t i = 0; i < screen.page_count; ++i)
        if (screen.page_table[i] != 0) release_record(screen.page_table[i]);
    std::free(screen.page_table);
    screen.page_table = nullptr;
    screen.page_count = 0;
}

// Requires page 0 to exist; make_text_screen calls it after filling the table.
void select_page_zero_everywhere() {
    const int32_t n = screen.page_table[0];
    screen.display_number = screen.destination_number = screen.source_number = n;
    screen.display = screen.destination = screen.source = record_at(n);
}

// Readers beside the frame builder (page_read_guard) and whether the pages are being
// replaced: each side announces itself before it looks at the other, so one of the two
// always sees the other.
std::atomic<int32_t> page_readers{0};
// Raised by screen_change_guard; a page_read_guard that finds it set withdraws at once.
std::atomic<bool> pages_changing{false};

// Keeps the frame builder off the page structures while they are replaced. Without
// automatic display no builder runs concurrently, so no handshake is needed then. Readers
// beside the builder read at any time: their guards are waited out always.
class screen_change_guard {
  public:
    // The order matters: announcing the change before waiting for the reader count lets a reader
    // that raced in see the flag and withdraw, so the wait ends.
    screen_change_guard()
        : taken_(shared.auto_display.load() != 0 && shared.display_started.load() != 0) {
        pages_changing.store(true);
        while (page_readers.load() != 0)
            platform::yield_processor();
        if (!taken_) return;
        shared.screen_change_state = handshake::requested;
        // Until the builder grants, it may still be reading the old pages.
        while (shared.screen_change_state.load() != handshake::granted) {
            // A builder that is shutting down never answers: leave as a statement would.
            if (shared.stop_threads.load()) park_program_thread();
            platform::yield_processor();
        }
    }
    // Marking the previous frame invalid makes the builder draw the next frame whole, since no
    // comparison with the old pages holds.
    ~screen_change_guard() {
        shared.previous_frame_valid = 0;
        if (taken_) shared.screen_change_state = handshake::idle;
        pages_changing.store(false);
    }
    screen_change_guard(const screen_change_guard&) = delete;
    screen_change_guard& operator=(const screen_change_guard&) = delete;

  private:
    bool taken_;
};

// Replaces the pages with eight text pages of the given geometry. The first keep_bytes of
// the text video area survive; the rest is filled with blanks.
void make_text_screen(int32_t width, int32_t height, int32_t font, std::size_t keep_bytes) {
    // Held to the end of the function, so the builder sees either the old pages or the finished
    // new ones.
    screen_change_guard guard;
    release_pages();

    const std::size_t page_bytes = static_cast<std::size_t>(width) * height * 2;
    // A page of 4096 bytes or less still takes 4096; larger pages are packed at their own size.
    const std::size_t stride = page_bytes <= 4096 ? 4096 : page_bytes;
    screen.page_stride = static_cast<int32_t>(stride);
    const int32_t in_area = static_cast<int32_t>(
        std::min<std::size_t>(video_area_size / stride, static_cast<std::size_t>(screen_pages)));
    // switch_to_80x50 keeps 4000 bytes, the first 80 x 25 page, so its text shows on the new
    // screen.
    fill_blank(video_area() + keep_bytes, (video_area_size - keep_bytes) / 2);

    // One palette serves all eight pages; only page 0 is marked as its owner, so it is freed once.
    auto* palette = new (std::nothrow) uint32_t[256];
    if (!palette) critical_out_of_memory(257);
    for (int i = 0; i < 256; ++i)
        palette[i] = i < 16 ? default_palette_256[i] : 0xFF000000u;

    set_table_size(screen_pages);
    // set_table_size raises the error but returns, so a table left short is ended here.
    if (screen.page_count != screen_pages) critical_out_of_memory(257);
    const mode_row& text = *find_mode(0);
    for (int32_t p = 0; p < screen_pages; ++p) {
        const int32_t n = allocate_record();
        image_record* r = record_at(n);
        init_fields(r, width, height, text);
        set_image_font(r, font);
        r->flags = image_is_page;
        // Pages that fit lie in the video area and own nothing; the rest get blanked memory of
        // their own.
        if (p < in_area) {
            r->data = video_area() + p * stride;
        } else {
            r->data = static_cast<uint8_t*>(std::malloc(page_bytes));
            if (!r->data) critical_out_of_memory(257);
            fill_blank(r->data, page_bytes / 2);
            r->flags |= image_owns_data;
        }
        r->palette = palette;
        if (p == 0) r->flags |= image_owns_palette;
        screen.page_table[p] = n;
    }
    select_page_zero_everywhere();
}

// A page number or handle as a record; 0 (with the given error raised) when invalid.
int32_t resolve(int32_t page_or_handle, runtime_error invalid_error) {
    // Page numbers go through get_page, which may make the page; negative values must be valid
    // handles.
    if (page_or_handle >= 0) return get_page(page_or_handle);
    if (!valid_handle(page_or_handle)) {
        raise_error(invalid_error);
        return 0;
    }
    return -page_or_handle;
}

} // namespace

// Announces itself before checking pages_changing, the mirror of screen_change_guard; if a change
// is under way it withdraws and the guard is not held.
page_read_guard::page_read_guard() {
    page_readers.fetch_add(1);
    held_ = !pages_changing.load();
    if (!held_) page_readers.fetch_sub(1);
}

page_read_guard::~page_read_guard() {
    if (held_) page_readers.fetch_sub(1);
}

// Frees every record in use and every chunk, then starts again with one empty chunk; the
// selections become null until a screen is made.
void init_image_table() {
    for (int32_t c = 0; c < screen.chunk_count; ++c) {
        for (int32_t i = 0; i < records_per_chunk; ++i) {
            image_record& r = screen.chunks[c][i];
            if (!r.in_use) continue;
            if (r.flags & image_owns_data) std::free(r.data);
            if (r.flags & image_owns_palette) delete[] r.palette;
        }
        delete[] screen.chunks[c];
        screen.chunks[c] = nullptr;
    }
    std::free(screen.free_numbers);
    std::free(screen.page_table);
    screen.chunk_count = 0;
    screen.next_fresh = 2;
    screen.free_numbers = nullptr;
    screen.free_count = screen.free_capacity = 0;
    screen.page_table = nullptr;
    screen.page_count = 0;
    screen.page_stride = 0;
    screen.display_number = screen.destination_number = screen.source_number = 0;
    screen.display = nullptr;
    screen.destination = screen.source = nullptr;
    screen.screen_made = false;
    screen.startup_text = false;

    // The first chunk holds the two reserved records and the start-up pages.
    screen.chunks[0] = new (std::nothrow) image_record[records_per_chunk]();
    // Records 0 and 1 are never handed out, so record 2 is the first allocated.
    if (!screen.chunks[0]) critical_out_of_memory(502);
    screen.chunk_count = 1;
}

// Only text mode 0 is accepted. Bit 0 of flags says a visible page was given, bit 1 an active
// page; both must be 0 to 7.
void set_screen_mode(int32_t mode, int32_t visible_page, int32_t active_page, int32_t flags) {
    if (error_pending()) return;
    const bool visible_given = flags & 1;
    const bool active_given = flags & 2;
    if (mode != 0 || (visible_given && (visible_page < 0 || visible_page >= screen_pages)) ||
        (active_given && (active_page < 0 || active_page >= screen_pages))) {
        raise_error(runtime_error::illegal_function_call);
        return;
    }
    make_text_screen(80, 25, 16, 0);
    // Only the first call after init_image_table marks the screen as the start-up text screen.
    screen.startup_text = !screen.screen_made;
    screen.screen_made = true;
    if (visible_given) {
        screen.display_number = screen.page_table[visible_page];
        screen.display = record_at(screen.display_number);
    }
    if (active_given) {
        screen.destination_number = screen.source_number = screen.page_table[active_page];
        screen.destination = screen.source = record_at(screen.destination_number);
    }
}

// The new pages start with default colours, so the destination's colours are read first and
// written back to the new page 0.
void switch_to_80x50() {
    const image_record* dest = screen.destination;
    const int32_t foreground = dest ? dest->foreground : 7;
    const uint32_t background = dest ? dest->background : 0;
    make_text_screen(80, 50, 8, 4000);
    screen.destination->foreground = foreground;
    screen.destination->background = background;
    screen.destination->draw_color = foreground;
    screen.startup_text = false;
}

bool screen_is_startup_text() {
    return screen.startup_text;
}
void end_startup_text() {
    screen.startup_text = false;
}

// Negative pages give 0 without an error. INT32_MAX is refused because page + 1 would overflow. A
// page not yet made is created like page 0 and shares page 0's palette.
int32_t get_page(int32_t page) {
    if (page < 0) return 0;
    if (page >= screen.page_count) {
        if (page == INT32_MAX) {
            raise_error(runtime_error::out_of_memory);
            return 0;
        }
        set_table_size(page + 1);
        if (page >= screen.page_count) return 0;
    }
    if (screen.page_table[page] != 0) return screen.page_table[page];
    if (screen.page_count == 0 || screen.page_table[0] == 0) return 0; // no screen yet

    const image_record* zero = record_at(screen.page_table[0]);
    const mode_row* m = find_mode(zero->mode);
    const int32_t n = make_image(zero->width, zero->height, *m, nullptr);
    if (n == 0) {
        if (!error_pending()) raise_error(runtime_error::out_of_memory);
        return 0;
    }
    image_record* r = record_at(n);
    // The palette make_image gave it is dropped for page 0's, so palette changes reach every page.
    if (r->bits_per_pixel != 32) {
        delete[] r->palette;
        r->palette = zero->palette;
        r->flags &= ~image_owns_palette;
    }
    r->flags |= image_is_page;
    set_image_font(r, zero->font);
    screen.page_table[page] = n;
    return n;
}

void select_destination(int32_t page_or_handle) {
    if (error_pending()) return;
    const int32_t n = resolve(page_or_handle, runtime_error::invalid_handle);
    if (n == 0) return;
    screen.destination_number = n;
    screen.destination = record_at(n);
}

void select_source(int32_t page_or_handle) {
    if (error_pending()) return;
    const int32_t n = resolve(page_or_handle, runtime_error::invalid_handle);
    if (n == 0) return;
    screen.source_number = n;
    screen.source = record_at(n);
}

int32_t destination_handle() {
    return -screen.destination_number;
}
int32_t source_handle() {
    return -screen.source_number;
}
int32_t display_handle() {
    return -screen.display_number;
}

// Without a page the width of the destination is given, 0 when there is none.
int32_t page_width(int32_t page_or_handle, bool given) {
    if (error_pending()) return 0;
    if (!given) return screen.destination ? screen.destination->width : 0;
    const int32_t n = resolve(page_or_handle, runtime_error::invalid_handle);
    return n == 0 ? 0 : record_at(n)->width;
}

// Needs equal cell size, width and height; for 1-byte images the target's mask must cover the
// source's, so an 8-bit image does not go onto a 4-bit one. Copying a record onto itself does
// nothing.
void copy_page(int32_t source, int32_t target) {
    if (error_pending()) return;
    const int32_t from_number = resolve(source, runtime_error::illegal_function_call);
    if (from_number == 0) return;
    const int32_t to_number = resolve(target, runtime_error::illegal_function_call);
    if (to_number == 0) return;
    if (from_number == to_number) return;
    const image_record* from = record_at(from_number);
    image_record* to = record_at(to_number);
    if (from->bytes_per_cell != to->bytes_per_cell || from->width != to->width ||
        from->height != to->height ||
        (from->bytes_per_cell == 1 && to->color_mask < from->color_mask)) {
        raise_error(runtime_error::illegal_function_call);
        return;
    }
    // Relaxed stores, because the target may be the display page the builder reads.
    move_cells(to->data, from->data, data_bytes(from));
}

// Returns the new handle; when make_image fails with no error pending it returns -1, which
// valid_handle never accepts.
int32_t new_image(int32_t width, int32_t height, int32_t mode, bool mode_given) {
    if (error_pending()) return 0;
    // The size fields are 16 bits wide.
    if (width < 1 || height < 1 || width > 65535 || height > 65535) {
        raise_error(runtime_error::illegal_function_call);
        return 0;
    }
    const image_record* like = nullptr;
    // Without a mode the image takes the destination's mode, palette, font and colours, or text
    // mode when nothing is selected.
    if (!mode_given) {
        like = screen.destination;
        mode = like ? like->mode : 0;
    }
    const mode_row* m = find_mode(mode);
    if (!m) {
        raise_error(runtime_error::illegal_function_call);
        return 0;
    }
    const int32_t n = make_image(width, height, *m, like);
    if (n == 0) return error_pending() ? 0 : -1;
    return -n;
}

void free_image(int32_t handle) {
    if (error_pending()) return;
    if (handle >= 0) { // a page number
        raise_error(runtime_error::illegal_function_call);
        return;
    }
    if (!valid_handle(handle)) {
        raise_error(runtime_error::invalid_handle);
        return;
    }
    const int32_t n = -handle;
    // Pages are freed only with the screen, never one at a time.
    if (record_at(n)->flags & image_is_page) {
        raise_error(runtime_error::illegal_function_call);
        return;
    }
    // A selection of the freed image falls back to the display page, so no selection is left on a
    // released record.
    if (screen.destination_number == n) {
        screen.destination_number = screen.display_number;
        screen.destination = screen.display.load();
    }
    if (screen.source_number == n) {
        screen.source_number = screen.display_number;
        screen.source = screen.display.load();
    }
    release_record(n);
}

// Null for the reserved records, numbers beyond the table and records not in use.
image_record* image_by_record(int32_t record) {
    if (record < 2 || record >= capacity()) return nullptr;
    image_record* r = record_at(record);
    return r->in_use ? r : nullptr;
}

image_record* destination_image() {
    return screen.destination;
}
image_record* display_image() {
    return screen.display.load();
}
image_record* source_image() {
    return screen.source;
}

int32_t page_count() {
    return screen.page_count;
}

// 0 for page numbers outside the table and for pages not yet made.
int32_t page_record(int32_t page) {
    return page >= 0 && page < screen.page_count ? screen.page_table[page] : 0;
}

int32_t page_stride() {
    return screen.page_stride;
}

int32_t image_record_count() {
    return capacity();
}

} // namespace gh
