#include "runtime/frames/frame_builder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/shared_words.h"
#include "runtime/fonts/fonts.h"
#include "runtime/frames/frame_choice.h"
#include "runtime/frames/glyph_spans.h"
#include "runtime/platform/clock.h"
#include "runtime/screen/image_record.h"
#include "runtime/screen/page_cells.h"
#include "runtime/screen/pages.h"

namespace gh {

software_frame frame_ring[frame_ring_size];
std::atomic<int64_t> frame_order_counter{1};
std::atomic<int64_t> last_built_order{0};
frame_builder_state frame_builder;
std::atomic<frame_target> builds_go_to{frame_target::pixels};
// Set by start-up before the threads start; read by the building thread.
std::atomic<void (*)()> frame_ready_notice{nullptr};

namespace {

void release_frame_buffers() {
    for (software_frame& frame : frame_ring) {
        free_frame_pixels(frame.pixels);
        frame.pixels = nullptr;
        frame.width = frame.height = frame.capacity = 0;
    }
}

// Takes the frame to build into: the oldest ready frame, unless a free one exists (the free
// frame with the highest index wins), with the next order number. The presenter may move a ready
// frame to shown at any moment, so the frame is taken only if it still is the frame looked at, and
// a lost race looks again. held_order: the order the frame had, whose picture it still holds.
int32_t take_frame(int64_t& held_order) {
    for (;;) {
        int32_t chosen = -1;
        frame_status seen;
        for (int32_t i = 0; i < frame_ring_size; ++i) {
            const frame_status status = frame_ring[i].status.load();
            if (status.state == frame_state::ready && (chosen < 0 || status.order < seen.order)) {
                chosen = i;
                seen = status;
            }
        }
        for (int32_t i = 0; i < frame_ring_size; ++i) {
            const frame_status status = frame_ring[i].status.load();
            if (status.state == frame_state::free) {
                chosen = i;
                seen = status;
            }
        }
        if (chosen < 0) return -1;
        const int64_t order = frame_order_counter.load();
        if (frame_ring[chosen].status.replace(seen, {frame_state::being_written, order})) {
            frame_order_counter.fetch_add(1);
            held_order = seen.order;
            return chosen;
        }
    }
}

// The newest finished frame, shown or not, other than the one being written.
int32_t newest_finished_frame() {
    int32_t newest = -1;
    int64_t best = 0;
    for (int32_t i = 0; i < frame_ring_size; ++i) {
        const frame_status status = frame_ring[i].status.load();
        if (status.state != frame_state::ready && status.state != frame_state::shown) continue;
        if (newest < 0 || status.order > best) {
            newest = i;
            best = status.order;
        }
    }
    return newest;
}

void acknowledge_screen_change() {
    handshake requested = handshake::requested;
    if (shared.screen_change_state.compare_exchange_strong(requested, handshake::granted))
        platform::yield_processor();
}

// A build that produced nothing gives its frame back; the order number stays used up, so
// last_built_order still moves.
void give_back_unused_frame(int32_t taken) {
    software_frame& frame = frame_ring[taken];
    const frame_status status = frame.status.load();
    if (status.state == frame_state::being_written) {
        last_built_order.store(status.order);
        frame.status.store({frame_state::free, status.order});
    }
}

// handover: display_now's request (auto_display -1) was already made when this build began.
// A build that was under way when the request came read the page before the caller finished
// writing it, so only the next build may answer it.
void finish_build(bool handover) {
    acknowledge_screen_change();
    int32_t requested = -1;
    if (handover) shared.auto_display.compare_exchange_strong(requested, 0);
}

// What a build reads from the display page, taken once at its start.
struct page_view {
    uint16_t mode;
    int32_t width;
    int32_t height;
    int32_t font;
    int16_t cursor_column;
    int16_t cursor_row;
    uint8_t cursor_visible;
    uint8_t cursor_start;
    uint8_t cursor_stop;
    uint8_t pending_wrap;
    const uint8_t* data;
    const uint32_t* palette;
};

// The program thread writes the page while the builder reads it, without a lock, by design:
// a cell caught half-way is drawn right at the next build, because cells_copy records what
// was drawn. The cursor fields and the cells are written and read with relaxed atomic
// accesses (shared_field, page_cells.h); the page's size, font, data and palette change
// only in a screen change, which waits for the builder. Everything after works on the copies
// these reads make.
page_view read_page_fields(const image_record& page) {
    return {page.mode,          page.width,        page.height,         page.font,
            page.cursor_column, page.cursor_row,   page.cursor_visible, page.cursor_start,
            page.cursor_stop,   page.pending_wrap, page.data,           page.palette};
}

// The page's cells and palette as this build sees them.
struct page_snapshot {
    std::vector<uint8_t> cells;
    uint32_t palette[256];
};
page_snapshot snapshot;

void take_snapshot(const page_view& page, std::size_t cell_bytes) {
    snapshot.cells.resize(cell_bytes);
    load_cells(snapshot.cells.data(), page.data, cell_bytes);
    load_cells(reinterpret_cast<uint8_t*>(snapshot.palette),
               reinterpret_cast<const uint8_t*>(page.palette), sizeof snapshot.palette);
}

bool any_blinking_cell(const std::vector<uint8_t>& cells) {
    for (std::size_t at = 1; at < cells.size(); at += 2)
        if (cells[at] & 0x80) return true;
    return false;
}

// What a build found changed since the last one, and so what it draws.
struct build_plan {
    bool valid = false; // the newest frame's pixels may be kept; else every cell is drawn
    int32_t blink = 0;  // the blink phase of this build (text and cursor alike)
    int32_t cursor_x = 0;
    int32_t cursor_y = 0;
    bool text_blink_changed = false;
    bool cursor_blink_changed = false;
    bool cursor_moved = false;
    bool show_cursor = false; // the cursor is drawn where its cell is drawn
};

// cells_copy the size of the page's cells. A new size means nothing drawn can be kept.
// False when memory ran out (the next build tries again, drawing everything).
bool fit_cells_copy(std::size_t cell_bytes, build_plan& plan) {
    frame_builder_state& st = frame_builder;
    if (cell_bytes == st.cells_copy_size) return true;
    auto* fresh = new (std::nothrow) uint8_t[cell_bytes];
    if (!fresh) {
        shared.previous_frame_valid.store(0);
        return false;
    }
    std::memset(fresh, 0, cell_bytes);
    st.cells_copy.reset(fresh);
    st.cells_copy_size = cell_bytes;
    plan.valid = false;
    return true;
}

// A changed palette changes every cell's pixels.
void take_palette(build_plan& plan) {
    frame_builder_state& st = frame_builder;
    if (plan.valid && std::memcmp(st.palette_copy, snapshot.palette, sizeof st.palette_copy) == 0)
        return;
    std::memcpy(st.palette_copy, snapshot.palette, sizeof st.palette_copy);
    plan.valid = false;
}

// The cell the cursor shows in: a deferred wrap shows it at the start of the next row.
void place_cursor(const page_view& page, build_plan& plan) {
    plan.cursor_x = page.cursor_column - 1;
    plan.cursor_y = page.cursor_row - 1;
    if (page.pending_wrap == 2 && plan.cursor_y < page.height - 1) {
        ++plan.cursor_y;
        plan.cursor_x = 0;
    }
}

// A new blink phase changes no pixel unless a cell blinks or the cursor shows or is still
// drawn in the frame: a waiting screen would otherwise make, upload and show a whole frame
// four times a second for nothing. The phase is then taken as drawn, so the page is not
// scanned again until it changes.
void pass_over_invisible_blink(const page_view& page, const build_plan& plan) {
    frame_builder_state& st = frame_builder;
    if (!plan.valid || (plan.blink == st.prev_text_blink && plan.blink == st.prev_cursor_blink))
        return;
    if (page.cursor_visible || st.cursor_drawn || any_blinking_cell(snapshot.cells)) return;
    st.prev_text_blink = plan.blink;
    st.prev_cursor_blink = plan.blink;
}

// Change detection: false when the last frame still shows the page as it is.
bool find_changes(const page_view& page, std::size_t cell_bytes, build_plan& plan) {
    frame_builder_state& st = frame_builder;
    plan.valid = shared.previous_frame_valid.load() != 0;
    if (!fit_cells_copy(cell_bytes, plan)) return false;
    take_palette(plan);
    const bool cells_changed =
        plan.valid && std::memcmp(snapshot.cells.data(), st.cells_copy.get(), cell_bytes) != 0;
    plan.blink = (shared.build_counter.load() >> 3) & 1;
    place_cursor(page, plan);
    pass_over_invisible_blink(page, plan);
    plan.text_blink_changed = plan.blink != st.prev_text_blink;
    plan.cursor_blink_changed = plan.blink != st.prev_cursor_blink;
    plan.cursor_moved = plan.cursor_x != st.prev_cursor_x || plan.cursor_y != st.prev_cursor_y;
    plan.show_cursor = page.cursor_visible && plan.blink == 1;
    return !plan.valid || cells_changed || plan.text_blink_changed || plan.cursor_blink_changed ||
           plan.cursor_moved;
}

// The frame's buffer at the page's size, grown when too small; a buffer of another size or a
// new one holds no picture to keep (held_order 0). False when memory ran out.
bool prepare_frame_buffer(software_frame& frame, int32_t width, int32_t height,
                          int64_t& held_order) {
    const std::size_t frame_bytes = static_cast<std::size_t>(width) * height * 4;
    if (frame.width != width || frame.height != height) held_order = 0;
    if (static_cast<std::size_t>(frame.capacity) < frame_bytes) {
        held_order = 0;
        free_frame_pixels(frame.pixels);
        frame.capacity = 0;
        frame.pixels = allocate_frame_pixels(frame_bytes / 4);
        if (!frame.pixels) {
            // Draw everything once memory allows again.
            shared.previous_frame_valid.store(0);
            return false;
        }
        frame.capacity = static_cast<int32_t>(frame_bytes);
    }
    frame.width = width;
    frame.height = height;
    frame.damage_base = 0;
    return true;
}

// Brings the taken frame up to the newest one. The taken frame still holds the picture of an
// earlier build (held_order, of the same size); following the frames back from the newest by
// what each was copied from, the rows they drew anew since then are all that differ, and only
// those are copied. Anything else (no such chain in the ring) copies the whole frame.
void copy_changed_rows(software_frame& frame, const software_frame& newest, int64_t held_order) {
    int32_t top = newest.height;
    int32_t bottom = -1;
    const software_frame* at = &newest;
    const std::size_t row = static_cast<std::size_t>(frame.width);
    for (int32_t step = 0; held_order > 0 && step < frame_ring_size; ++step) {
        if (at->damage_base == 0 || at->width != frame.width || at->height != frame.height) break;
        if (at->damage_top <= at->damage_bottom) {
            top = std::min(top, at->damage_top);
            bottom = std::max(bottom, at->damage_bottom);
        }
        if (at->damage_base == held_order) {
            if (top <= bottom)
                std::memcpy(frame.pixels + top * row, newest.pixels + top * row,
                            (bottom - top + 1) * row * 4);
            return;
        }
        const software_frame* before = nullptr;
        for (const software_frame& f : frame_ring)
            if (&f != &frame && f.order() == at->damage_base) before = &f;
        if (!before) break;
        at = before;
    }
    std::memcpy(frame.pixels, newest.pixels, row * frame.height * 4);
}

// Starts the taken frame from the newest finished frame (shown or not). Without one of the
// same size, nothing can be kept and every cell is drawn.
void start_from_newest_frame(software_frame& frame, int64_t held_order, build_plan& plan) {
    if (!plan.valid) return;
    const int32_t newest = newest_finished_frame();
    if (newest < 0) {
        alert_message("Text Screen Update: Failed to locate previous frame's data for comparison");
        plan.valid = false;
    } else if (frame_ring[newest].width != frame.width ||
               frame_ring[newest].height != frame.height) {
        // A font change that left the flag set: the old pixels do not fit this frame.
        plan.valid = false;
    } else {
        copy_changed_rows(frame, frame_ring[newest], held_order);
        frame.damage_base = frame_ring[newest].order();
    }
}

struct cell_geometry {
    int32_t glyph_width;
    int32_t glyph_height;
    const glyph_bit_table* glyphs;
};

// The cells of one text row that need drawing, reused from build to build.
std::vector<cell_to_draw> row_cells;

// Gathers the cells of text row y that the changed-rows rules (frame_builder.h) say to draw,
// recording them in cells_copy; the cursor's column in cursor_at when it is drawn with them.
std::size_t gather_changed_cells(int32_t y, int32_t columns, const cell_geometry& g,
                                 const build_plan& plan, int32_t& cursor_at,
                                 bool& cursor_cell_redrawn) {
    frame_builder_state& st = frame_builder;
    const std::size_t row_bytes = static_cast<std::size_t>(columns) * 2;
    const uint8_t* cells = snapshot.cells.data() + static_cast<std::size_t>(y) * row_bytes;
    uint8_t* copy = st.cells_copy.get() + static_cast<std::size_t>(y) * row_bytes;
    const int32_t cursor_column = y == plan.cursor_y ? plan.cursor_x : -1;
    const int32_t left_column = plan.cursor_moved && y == st.prev_cursor_y ? st.prev_cursor_x : -1;
    const int32_t old_cursor_column = y == st.prev_cursor_y ? st.prev_cursor_x : -1;
    // A row equal to the copy needs nothing unless blinking or the cursor touches it: one
    // comparison instead of a test per cell.
    if (plan.valid && !plan.text_blink_changed && cursor_column < 0 && left_column < 0 &&
        std::memcmp(cells, copy, row_bytes) == 0)
        return 0;
    const uint32_t* palette = st.palette_copy;
    const glyph_bit_table& glyphs = *g.glyphs;
    cell_to_draw* out = row_cells.data();
    std::size_t count = 0;
    for (int32_t x = 0; x < columns; ++x) {
        const uint8_t c = cells[x * 2];
        const uint8_t a = cells[x * 2 + 1];
        if (plan.valid && c == copy[x * 2] && a == copy[x * 2 + 1] &&
            !((a & 0x80) && plan.text_blink_changed) &&
            !(x == cursor_column && plan.cursor_blink_changed) && x != left_column)
            continue;
        const uint32_t b = (a >> 4) & 7u;
        const uint32_t f = (a & 0x80) && plan.blink ? b : a & 15u;
        out[count++] = {palette[f], palette[b], x * g.glyph_width, glyphs[c]};
        if (x == old_cursor_column) cursor_cell_redrawn = true;
        if (x == cursor_column && plan.show_cursor) cursor_at = x;
    }
    // The cells passed over equal the copy already.
    std::memcpy(copy, cells, row_bytes);
    return count;
}

// Draws the cells that need it, from the snapshot, so that what is drawn is what cells_copy
// records even while the program writes the page. Records the text rows drawn as the frame's
// damage and whether the frame now shows the cursor.
void draw_changed_cells(software_frame& frame, const page_view& page, const cell_geometry& g,
                        const build_plan& plan) {
    frame_builder_state& st = frame_builder;
    const int32_t columns = page.width;
    const std::size_t stride = static_cast<std::size_t>(frame.width);
    row_cells.resize(static_cast<std::size_t>(columns));
    int32_t first_row_drawn = page.height;
    int32_t last_row_drawn = -1;
    bool cursor_cell_redrawn = !plan.valid;
    bool cursor_drawn = false;
    for (int32_t y = 0; y < page.height; ++y) {
        int32_t cursor_at = -1;
        const std::size_t count =
            gather_changed_cells(y, columns, g, plan, cursor_at, cursor_cell_redrawn);
        if (count == 0) continue;
        first_row_drawn = std::min(first_row_drawn, y);
        last_row_drawn = y;
        uint32_t* row_origin = frame.pixels + static_cast<std::size_t>(y) * g.glyph_height * stride;
        draw_text_row(row_origin, stride, row_cells.data(), count, g.glyph_width, g.glyph_height);
        int32_t first, last;
        if (cursor_at < 0 ||
            !cursor_rows(page.cursor_start, page.cursor_stop, g.glyph_height, first, last))
            continue;
        const uint8_t attribute =
            snapshot.cells[(static_cast<std::size_t>(y) * columns + cursor_at) * 2 + 1];
        draw_cursor_rows(row_origin + cursor_at * g.glyph_width, stride, g.glyph_width, first, last,
                         st.palette_copy[attribute & 15]);
        cursor_drawn = true;
    }
    if (!plan.valid) {
        first_row_drawn = 0;
        last_row_drawn = page.height - 1;
    }
    frame.damage_top = first_row_drawn * g.glyph_height;
    frame.damage_bottom = (last_row_drawn + 1) * g.glyph_height - 1;
    st.cursor_drawn = cursor_drawn || (st.cursor_drawn && !cursor_cell_redrawn);
}

// What the next build compares with.
void remember_build(const build_plan& plan) {
    frame_builder_state& st = frame_builder;
    st.prev_text_blink = plan.blink;
    st.prev_cursor_blink = plan.blink;
    st.prev_cursor_x = plan.cursor_x;
    st.prev_cursor_y = plan.cursor_y;
    shared.previous_frame_valid.store(1);
    display_settings_changed.store(0);
}

// Draws the text page into the taken frame. False when no frame is to be produced.
bool build_text_frame(software_frame& frame, const image_record& record, int64_t held_order) {
    const page_view page = read_page_fields(record);
    if (page.mode != 0) return false; // graphics pages are not drawn by this builder
    const int32_t glyph_width = font_width(page.font);
    const int32_t glyph_height = font_height(page.font);
    if (glyph_width <= 0 || glyph_height <= 0 || !page.data || !page.palette) return false;
    const cell_geometry g{glyph_width, glyph_height, &glyph_bit_rows(page.font, glyph_height)};
    const std::size_t cell_bytes = static_cast<std::size_t>(page.width) * page.height * 2;
    take_snapshot(page, cell_bytes);
    build_plan plan;
    if (!find_changes(page, cell_bytes, plan)) return false;
    if (!prepare_frame_buffer(frame, page.width * g.glyph_width, page.height * g.glyph_height,
                              held_order))
        return false;
    start_from_newest_frame(frame, held_order, plan);
    draw_changed_cells(frame, page, g, plan);
    remember_build(plan);
    return true;
}

} // namespace

bool cursor_rows(int32_t t, int32_t s, int32_t h, int32_t& first, int32_t& last) {
    // A count of rows at the bottom ends at row 14 in a 16-row cell, leaving the lowest row
    // clear, and at the cell's last row otherwise.
    const int32_t bottom = h == 16 ? 14 : h - 1;
    auto at_bottom = [&](int32_t count) {
        first = bottom - count + 1;
        last = bottom;
    };
    if (s == 0 && t == 0) {
        first = last = 0;
    } else if (s == 0) {
        return false;
    } else if (s < t) {
        first = s;
        last = h - 1;
    } else if (t == s && t <= 3) {
        first = last = t;
    } else if (t == s) {
        at_bottom(1);
    } else if (t >= 3 && s == t + 1) {
        at_bottom(2);
    } else if (t >= 3 && s == t + 2) {
        at_bottom(3);
    } else if (t >= 3) {
        first = h - h / 2;
        last = h - 1;
    } else if (t <= 1 && s <= 3) {
        first = t;
        last = s;
    } else if (t <= 1) {
        first = t;
        last = h - 1;
    } else if (s == 3) { // t = 2
        first = 2;
        last = 3;
    } else if (s == 4) {
        at_bottom(3);
    } else {
        first = 2;
        last = h - 1;
    }
    if (first >= h || first < 0) return false;
    if (last > h - 1) last = h - 1;
    return first <= last;
}

uint32_t* allocate_frame_pixels(std::size_t count) {
    return new (frame_pixel_alignment, std::nothrow) uint32_t[count];
}

void free_frame_pixels(uint32_t* pixels) {
    ::operator delete[](pixels, frame_pixel_alignment);
}

void set_frame_ready_notice(void (*notice)()) {
    frame_ready_notice.store(notice);
}

void set_frame_target(frame_target target) {
    builds_go_to.store(target);
    shared.previous_frame_valid.store(0); // pixels kept from before would be out of date
}

void init_frame_ring() {
    builds_go_to.store(frame_target::pixels);
    release_frame_buffers();
    forget_glyph_bit_rows();
    for (software_frame& frame : frame_ring) {
        frame.status.store({frame_state::free, 0});
        frame.damage_base = 0;
        frame.damage_top = 0;
        frame.damage_bottom = -1;
    }
    frame_order_counter.store(1);
    last_built_order.store(0);
    frame_builder.cells_copy.reset();
    frame_builder.cells_copy_size = 1;
    std::memset(frame_builder.palette_copy, 0, sizeof frame_builder.palette_copy);
    frame_builder.prev_cursor_x = frame_builder.prev_cursor_y = -1;
    frame_builder.prev_text_blink = frame_builder.prev_cursor_blink = 0;
    frame_builder.cursor_drawn = false;
    shared.previous_frame_valid.store(0);
}

namespace {

// One build. The display page is looked up only after the screen-change handshake has been
// answered: a screen change that finishes while the builder yields there has released the
// page record the builder would otherwise have read before it.
template <class page_source> void build_with(page_source current_page) {
    const bool handover = shared.auto_display.load() == -1;
    // A screen change waiting for the builder gets its answer and nothing is built.
    acknowledge_screen_change();
    if (shared.screen_change_state.load() != handshake::idle) {
        finish_build(handover);
        return;
    }
    if (builds_go_to.load() == frame_target::cells_only) {
        // The same cycle without pixels: its order number is used up, as by a build that
        // produced nothing, so that whoever shows the cells sees that a build ran.
        last_built_order.store(frame_order_counter.fetch_add(1));
        finish_build(handover);
        return;
    }

    // The picture the taken frame still holds, by the order of the build that last took it. A
    // build that gave it back unused leaves an order no other frame follows from: a whole copy.
    int64_t held_order = 0;
    int32_t taken = take_frame(held_order);
    if (taken < 0) {
        alert_message("Software frame buffer: Failed to find available frame");
        // Still answer the handshakes, or display_now would wait for ever.
        finish_build(handover);
        return;
    }
    software_frame& frame = frame_ring[taken];

    // Graphics pages and loaded fonts are not drawn by this builder.
    const image_record* page = current_page();
    bool built = page && build_text_frame(frame, *page, held_order);
    if (built) {
        const int64_t order = frame.order();
        frame.status.store({frame_state::ready, order});
        last_built_order.store(order);
        if (void (*notice)() = frame_ready_notice.load()) notice(); // shown now, not at a tick
    } else {
        give_back_unused_frame(taken);
    }
    finish_build(handover);
}

} // namespace

void build_frame() {
    build_with([] { return static_cast<const image_record*>(display_image()); });
}

void build_frame_from(const image_record* page) {
    build_with([page] { return page; });
}

void display_now() {
    if (shared.auto_display.load() != 0) {
        shared.auto_display.store(-1);
        while (shared.auto_display.load() != 0) {
            // The display thread stops building once shutdown begins: park instead of
            // waiting for a build that will never come.
            if (shared.stop_threads.load()) park_program_thread();
            platform::sleep_ms(1);
        }
        return;
    }
    build_frame();
}

void auto_display_on() {
    shared.auto_display.store(1);
}

} // namespace gh
