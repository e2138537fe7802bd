#include "runtime/display/frame_builder.h"

#include <cstring>
#include <new>

#include "runtime/core/errors.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/shared_words.h"
#include "runtime/display/fonts/fonts.h"
#include "runtime/display/presenter.h"
#include "runtime/platform/clock.h"
#include "runtime/screen/image_record.h"
#include "runtime/screen/pages.h"

namespace gh {

software_frame frame_ring[frame_ring_size];
std::atomic<int64_t> frame_order_counter{1};
std::atomic<int64_t> last_built_order{0};
frame_builder_state frame_builder;

namespace {

void release_frame_buffers() {
    for (software_frame& frame : frame_ring) {
        delete[] frame.pixels;
        frame.pixels = nullptr;
        frame.width = frame.height = frame.capacity = 0;
    }
}

// Step 2: the oldest ready frame, unless a free one exists (the free frame with the highest
// index wins). The presenter may move a ready frame to shown at any moment, so the frame is
// taken with a compare-and-swap and a lost race looks again.
int32_t take_frame() {
    for (;;) {
        int32_t chosen = -1;
        int64_t oldest = 0;
        for (int32_t i = 0; i < frame_ring_size; ++i) {
            if (frame_ring[i].state.load(std::memory_order_acquire) != 3) continue;
            int64_t order = frame_ring[i].order.load();
            if (chosen < 0 || order < oldest) {
                chosen = i;
                oldest = order;
            }
        }
        for (int32_t i = 0; i < frame_ring_size; ++i)
            if (frame_ring[i].state.load(std::memory_order_acquire) == 1) chosen = i;
        if (chosen < 0) return -1;
        int32_t expected = frame_ring[chosen].state.load();
        if ((expected == 1 || expected == 3) && frame_ring[chosen].state.compare_exchange_strong(
                                                    expected, 2, std::memory_order_acq_rel))
            return chosen;
    }
}

// The newest finished frame, shown or not, other than the one being written.
int32_t newest_finished_frame() {
    int32_t newest = -1;
    int64_t best = 0;
    for (int32_t i = 0; i < frame_ring_size; ++i) {
        int32_t state = frame_ring[i].state.load(std::memory_order_acquire);
        if (state != 3 && state != 4) continue;
        int64_t order = frame_ring[i].order.load();
        if (newest < 0 || order > best) {
            newest = i;
            best = order;
        }
    }
    return newest;
}

void acknowledge_screen_change() {
    int32_t requested = 1;
    if (shared.screen_change_state.compare_exchange_strong(requested, 2))
        platform::yield_processor();
}

// One glyph row: the foreground where the glyph byte is set, else the background. Written
// as a select over the whole row so the compiler can vectorise it.
inline void draw_glyph_row(uint32_t* out, const uint8_t* glyph, uint32_t fg, uint32_t bg) {
    for (int i = 0; i < 8; ++i)
        out[i] = glyph[i] ? fg : bg;
}

inline void draw_glyph_row_doubled(uint32_t* out, const uint8_t* glyph, uint32_t fg, uint32_t bg) {
    for (int i = 0; i < 8; ++i)
        out[2 * i] = out[2 * i + 1] = glyph[i] ? fg : bg;
}

struct cell_geometry {
    int32_t font;
    int32_t glyph_width;
    int32_t glyph_height;
    int32_t stride; // pixels per frame row
};

void draw_cell(uint32_t* origin, const cell_geometry& g, uint8_t c, uint8_t a, int32_t blink,
               const uint32_t* palette) {
    uint32_t f = a & 15u;
    uint32_t b = (a >> 4) & 7u;
    if ((a & 0x80) && blink) f = b;
    uint32_t fg = palette[f];
    uint32_t bg = palette[b];
    const uint8_t* glyph = glyph_rows(g.font, c);
    if (g.glyph_width == 8) {
        for (int32_t row = 0; row < g.glyph_height; ++row)
            draw_glyph_row(origin + row * g.stride, glyph + row * 8, fg, bg);
    } else {
        for (int32_t row = 0; row < g.glyph_height; ++row)
            draw_glyph_row_doubled(origin + row * g.stride, glyph + row * 8, fg, bg);
    }
}

void draw_cursor(uint32_t* origin, const cell_geometry& g, const image_record& page,
                 uint32_t colour) {
    int32_t first, last;
    if (!cursor_rows(page.cursor_start, page.cursor_stop, g.glyph_height, first, last)) return;
    for (int32_t row = first; row <= last; ++row) {
        uint32_t* out = origin + row * g.stride;
        for (int32_t i = 0; i < g.glyph_width; ++i)
            out[i] = colour;
    }
}

// Steps 10-12: give an unused frame back, then the handshakes.
void finish_without_frame(int32_t taken) {
    if (taken >= 0) {
        software_frame& frame = frame_ring[taken];
        if (frame.state.load() == 2) {
            last_built_order.store(frame.order.load());
            frame.state.store(1, std::memory_order_release);
        }
    }
}

void finish_build() {
    acknowledge_screen_change();
    int32_t requested = -1;
    shared.auto_display.compare_exchange_strong(requested, 0);
}

// Draws the text page into the taken frame. False when no frame is to be produced.
bool build_text_frame(software_frame& frame, const image_record& page) {
    frame_builder_state& st = frame_builder;
    cell_geometry g{page.font, font_width(page.font), font_height(page.font), 0};
    if (g.glyph_width <= 0 || g.glyph_height <= 0 || !page.data || !page.palette) return false;
    const int32_t columns = page.width;
    const int32_t rows = page.height;
    const int32_t width = columns * g.glyph_width;
    const int32_t height = rows * g.glyph_height;
    g.stride = width;

    // Step 6: did anything change?
    bool valid = shared.previous_frame_valid.load() != 0;
    bool changed = false;
    const std::size_t cell_bytes = static_cast<std::size_t>(columns) * rows * 2;
    if (cell_bytes != st.cells_copy_size) {
        auto* fresh = new (std::nothrow) uint8_t[cell_bytes];
        if (!fresh) {
            shared.previous_frame_valid.store(0);
            return false;
        }
        std::memset(fresh, 0, cell_bytes);
        st.cells_copy.reset(fresh);
        st.cells_copy_size = cell_bytes;
        valid = false;
    }
    if (!valid) {
        std::memcpy(st.palette_copy, page.palette, sizeof st.palette_copy);
    } else if (std::memcmp(st.palette_copy, page.palette, sizeof st.palette_copy) != 0) {
        std::memcpy(st.palette_copy, page.palette, sizeof st.palette_copy);
        valid = false;
    }
    if (valid && std::memcmp(page.data, st.cells_copy.get(), cell_bytes) != 0) changed = true;
    const int32_t blink = (shared.build_counter.load() >> 3) & 1;
    int32_t cursor_x = page.cursor_column - 1;
    int32_t cursor_y = page.cursor_row - 1;
    if (page.pending_wrap == 2 && cursor_y < rows - 1) {
        ++cursor_y;
        cursor_x = 0;
    }
    if (!valid || blink != st.prev_text_blink || blink != st.prev_cursor_blink ||
        cursor_x != st.prev_cursor_x || cursor_y != st.prev_cursor_y)
        changed = true;
    if (!changed) return false;

    // Step 7: the frame's buffer, and the newest frame's pixels to start from.
    const std::size_t frame_bytes = static_cast<std::size_t>(width) * height * 4;
    if (static_cast<std::size_t>(frame.capacity) < frame_bytes) {
        delete[] frame.pixels;
        frame.capacity = 0;
        frame.pixels = new (std::nothrow) uint32_t[frame_bytes / 4];
        if (!frame.pixels) {
            // Draw everything once memory allows again.
            shared.previous_frame_valid.store(0);
            return false;
        }
        frame.capacity = static_cast<int32_t>(frame_bytes);
    }
    frame.width = width;
    frame.height = height;
    if (valid) {
        int32_t newest = newest_finished_frame();
        if (newest < 0) {
            alert_message(
                "Text Screen Update: Failed to locate previous frame's data for comparison");
            valid = false;
        } else if (frame_ring[newest].width != width || frame_ring[newest].height != height) {
            // A font change that left the flag set: the old pixels do not fit this frame.
            valid = false;
        } else {
            std::memcpy(frame.pixels, frame_ring[newest].pixels, frame_bytes);
        }
    }

    // Step 8: draw the cells that need it. Each cell is read once, so what is drawn is what
    // cells_copy records even while the program writes the page.
    const uint8_t* cells = page.data;
    uint8_t* copy = st.cells_copy.get();
    const bool text_blink_changed = blink != st.prev_text_blink;
    const bool cursor_blink_changed = blink != st.prev_cursor_blink;
    const bool cursor_moved = cursor_x != st.prev_cursor_x || cursor_y != st.prev_cursor_y;
    const bool show_cursor = page.cursor_visible && blink == 1;
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t* row_origin = frame.pixels + static_cast<std::size_t>(y) * g.glyph_height * width;
        for (int32_t x = 0; x < columns; ++x) {
            std::size_t at = (static_cast<std::size_t>(y) * columns + x) * 2;
            uint8_t c = cells[at];
            uint8_t a = cells[at + 1];
            bool is_cursor = x == cursor_x && y == cursor_y;
            if (valid && c == copy[at] && a == copy[at + 1] &&
                !((a & 0x80) && text_blink_changed) && !(is_cursor && cursor_blink_changed) &&
                !(cursor_moved && x == st.prev_cursor_x && y == st.prev_cursor_y))
                continue;
            copy[at] = c;
            copy[at + 1] = a;
            uint32_t* origin = row_origin + x * g.glyph_width;
            draw_cell(origin, g, c, a, blink, st.palette_copy);
            if (show_cursor && is_cursor) draw_cursor(origin, g, page, st.palette_copy[a & 15]);
        }
    }

    // Step 9.
    st.prev_text_blink = blink;
    st.prev_cursor_blink = blink;
    st.prev_cursor_x = cursor_x;
    st.prev_cursor_y = cursor_y;
    shared.previous_frame_valid.store(1);
    display_settings_changed.store(0);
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

void init_frame_ring() {
    release_frame_buffers();
    for (software_frame& frame : frame_ring) {
        frame.state.store(1);
        frame.order.store(0);
    }
    frame_order_counter.store(1);
    last_built_order.store(0);
    frame_builder.cells_copy.reset();
    frame_builder.cells_copy_size = 1;
    std::memset(frame_builder.palette_copy, 0, sizeof frame_builder.palette_copy);
    frame_builder.prev_cursor_x = frame_builder.prev_cursor_y = -1;
    frame_builder.prev_text_blink = frame_builder.prev_cursor_blink = 0;
    shared.previous_frame_valid.store(0);
}

void build_frame() {
    build_frame_from(display_image());
}

void build_frame_from(const image_record* page) {
    // Step 1: a screen change waiting for the builder gets its answer and nothing is built.
    acknowledge_screen_change();
    if (shared.screen_change_state.load() != 0) {
        finish_build();
        return;
    }

    int32_t taken = take_frame();
    if (taken < 0) {
        alert_message("Software frame buffer: Failed to find available frame");
        // Still answer the handshakes, or display_now would wait for ever.
        finish_build();
        return;
    }
    software_frame& frame = frame_ring[taken];
    frame.order.store(frame_order_counter.fetch_add(1));

    // Graphics pages and loaded fonts are not drawn by this builder.
    bool built = page && page->mode == 0 && build_text_frame(frame, *page);
    if (built) {
        frame.state.store(3, std::memory_order_release);
        last_built_order.store(frame.order.load());
    } else {
        finish_without_frame(taken);
    }
    finish_build();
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
