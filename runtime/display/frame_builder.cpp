#include "runtime/display/frame_builder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "runtime/core/errors.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/shared_words.h"
#include "runtime/display/fonts/fonts.h"
#include "runtime/display/presenter.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/window_wake.h"
#include "runtime/screen/image_record.h"
#include "runtime/screen/page_cells.h"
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

// Steps 2 and 3: the oldest ready frame, unless a free one exists (the free frame with the
// highest index wins), taken with the next order number. The presenter may move a ready frame
// to shown at any moment, so the frame is taken only if it still is the frame looked at, and a
// lost race looks again.
// held_order: the order the frame had, whose picture it still holds.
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

// Glyph rows as bit patterns (bit 7 the left pixel), made once per font from glyph_rows, so
// that a row is drawn from one byte with a mask table instead of pixel by pixel.
struct glyph_bit_rows {
    bool made = false;
    uint8_t rows[256][16];
};
glyph_bit_rows bit_rows_by_font[32];

// For each 8-pixel pattern, the pixel masks (all ones where the glyph is set); for the
// double-width fonts, each half-row nibble widened to 8 pixels.
struct row_masks {
    alignas(32) uint32_t single[256][8];
    alignas(16) uint32_t doubled[16][8];
    row_masks() {
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                single[b][i] = (b & (0x80 >> i)) ? ~0u : 0u;
        for (int n = 0; n < 16; ++n)
            for (int i = 0; i < 8; ++i)
                doubled[n][i] = (n & (0x8 >> (i / 2))) ? ~0u : 0u;
    }
};
const row_masks masks;

const glyph_bit_rows& bit_rows_for(int32_t font, int32_t glyph_height) {
    glyph_bit_rows& table = bit_rows_by_font[font & 31];
    if (!table.made) {
        for (int c = 0; c < 256; ++c) {
            const uint8_t* glyph = glyph_rows(font, static_cast<uint8_t>(c));
            for (int row = 0; row < 16; ++row) {
                uint8_t bits = 0;
                if (row < glyph_height)
                    for (int i = 0; i < 8; ++i)
                        if (glyph[row * 8 + i]) bits |= static_cast<uint8_t>(0x80 >> i);
                table.rows[c][row] = bits;
            }
        }
        table.made = true;
    }
    return table;
}

// A cell's two colours in the form the row filler wants: the background, and the bits in
// which the foreground differs from it.
struct cell_colours {
#if defined(__SSE2__)
    __m128i background;
    __m128i difference;
    cell_colours(uint32_t fg, uint32_t bg)
        : background(_mm_set1_epi32(static_cast<int>(bg))),
          difference(_mm_set1_epi32(static_cast<int>(fg ^ bg))) {}
#else
    uint32_t background;
    uint32_t difference;
    cell_colours(uint32_t fg, uint32_t bg) : background(bg), difference(fg ^ bg) {}
#endif
    cell_colours() : cell_colours(0, 0) {}
};

// Eight pixels: the background, with the foreground where the mask is set.
inline void fill8(uint32_t* out, const uint32_t* mask, const cell_colours& colours) {
#if defined(__SSE2__)
    __m128i m0 = _mm_load_si128(reinterpret_cast<const __m128i*>(mask));
    __m128i m1 = _mm_load_si128(reinterpret_cast<const __m128i*>(mask + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_xor_si128(colours.background, _mm_and_si128(m0, colours.difference)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4),
                     _mm_xor_si128(colours.background, _mm_and_si128(m1, colours.difference)));
#else
    for (int i = 0; i < 8; ++i)
        out[i] = colours.background ^ (mask[i] & colours.difference);
#endif
}

struct cell_geometry {
    int32_t font;
    int32_t glyph_width;
    int32_t glyph_height;
    int32_t stride; // pixels per frame row
};

struct cell_to_draw {
    cell_colours colours;
    int32_t left;        // first pixel column
    const uint8_t* bits; // the glyph's row patterns
};
std::vector<cell_to_draw> st_cells_to_draw; // reused from build to build

// Draws the gathered cells of one text row, one pixel row at a time across the row, so the
// frame is written front to back.
void fill_text_row_portable(uint32_t* origin, std::size_t width, const cell_to_draw* cells,
                            std::size_t count, int32_t glyph_height) {
    for (int32_t row = 0; row < glyph_height; ++row) {
        uint32_t* out = origin + static_cast<std::size_t>(row) * width;
        for (std::size_t k = 0; k < count; ++k)
            fill8(out + cells[k].left, masks.single[cells[k].bits[row]], cells[k].colours);
    }
}

#if defined(__SSE2__) && defined(__GNUC__)
// The same eight pixels as one 256-bit operation where the processor has AVX2.
__attribute__((target("avx2"))) void fill_text_row_avx2(uint32_t* origin, std::size_t width,
                                                        const cell_to_draw* cells,
                                                        std::size_t count, int32_t glyph_height) {
    for (int32_t row = 0; row < glyph_height; ++row) {
        uint32_t* out = origin + static_cast<std::size_t>(row) * width;
        for (std::size_t k = 0; k < count; ++k) {
            const cell_to_draw& d = cells[k];
            const __m256i background = _mm256_broadcastsi128_si256(d.colours.background);
            const __m256i difference = _mm256_broadcastsi128_si256(d.colours.difference);
            const __m256i mask =
                _mm256_load_si256(reinterpret_cast<const __m256i*>(masks.single[d.bits[row]]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + d.left),
                                _mm256_xor_si256(background, _mm256_and_si256(mask, difference)));
        }
    }
}
const bool has_avx2 = __builtin_cpu_supports("avx2");
#endif

void fill_text_row(uint32_t* origin, std::size_t width, const cell_to_draw* cells,
                   std::size_t count, int32_t glyph_height) {
#if defined(__SSE2__) && defined(__GNUC__)
    if (has_avx2) return fill_text_row_avx2(origin, width, cells, count, glyph_height);
#endif
    fill_text_row_portable(origin, width, cells, count, glyph_height);
}

void fill_text_row_doubled(uint32_t* origin, std::size_t width, const cell_to_draw* cells,
                           std::size_t count, int32_t glyph_height) {
    for (int32_t row = 0; row < glyph_height; ++row) {
        uint32_t* out = origin + static_cast<std::size_t>(row) * width;
        for (std::size_t k = 0; k < count; ++k) {
            const cell_to_draw& d = cells[k];
            fill8(out + d.left, masks.doubled[d.bits[row] >> 4], d.colours);
            fill8(out + d.left + 8, masks.doubled[d.bits[row] & 15], d.colours);
        }
    }
}

void draw_cursor(uint32_t* origin, const cell_geometry& g, uint8_t start, uint8_t stop,
                 uint32_t colour) {
    int32_t first, last;
    if (!cursor_rows(start, stop, g.glyph_height, first, last)) return;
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
        const frame_status status = frame.status.load();
        if (status.state == frame_state::being_written) {
            last_built_order.store(status.order);
            frame.status.store({frame_state::free, status.order});
        }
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

std::vector<uint8_t> cells_snapshot; // the page's cells as this build sees them

bool any_blinking_cell(const std::vector<uint8_t>& cells) {
    for (std::size_t at = 1; at < cells.size(); at += 2)
        if (cells[at] & 0x80) return true;
    return false;
}

// Draws the text page into the taken frame. False when no frame is to be produced.
// Copies the newest frame into the taken one. The taken frame still holds the picture of an
// earlier build (held_order, of the same size); following the frames back from the newest by
// what each was copied from, the rows they drew anew since then are all that differ, and only
// those are copied. Anything else (no such chain in the ring) copies the whole frame.
void copy_from_newest(software_frame& frame, const software_frame& newest, int64_t held_order,
                      std::size_t frame_bytes) {
    int32_t top = newest.height;
    int32_t bottom = -1;
    const software_frame* at = &newest;
    for (int32_t step = 0; held_order > 0 && step < frame_ring_size; ++step) {
        if (at->damage_base == 0 || at->width != frame.width || at->height != frame.height) break;
        if (at->damage_top <= at->damage_bottom) {
            top = std::min(top, at->damage_top);
            bottom = std::max(bottom, at->damage_bottom);
        }
        if (at->damage_base == held_order) {
            if (top <= bottom) {
                const std::size_t row = static_cast<std::size_t>(frame.width);
                std::memcpy(frame.pixels + top * row, newest.pixels + top * row,
                            (bottom - top + 1) * row * 4);
            }
            return;
        }
        const software_frame* before = nullptr;
        for (const software_frame& f : frame_ring)
            if (&f != &frame && f.order() == at->damage_base) before = &f;
        if (!before) break;
        at = before;
    }
    std::memcpy(frame.pixels, newest.pixels, frame_bytes);
}

bool build_text_frame(software_frame& frame, const image_record& record, int64_t held_order) {
    frame_builder_state& st = frame_builder;
    const page_view page = read_page_fields(record);
    if (page.mode != 0) return false; // graphics pages are not drawn by this builder
    cell_geometry g{page.font, font_width(page.font), font_height(page.font), 0};
    if (g.glyph_width <= 0 || g.glyph_height <= 0 || !page.data || !page.palette) return false;
    const int32_t columns = page.width;
    const int32_t rows = page.height;
    const int32_t width = columns * g.glyph_width;
    const int32_t height = rows * g.glyph_height;
    g.stride = width;
    const std::size_t cell_bytes = static_cast<std::size_t>(columns) * rows * 2;
    cells_snapshot.resize(cell_bytes);
    load_cells(cells_snapshot.data(), page.data, cell_bytes);
    uint32_t palette[256];
    load_cells(reinterpret_cast<uint8_t*>(palette), reinterpret_cast<const uint8_t*>(page.palette),
               sizeof palette);

    // Step 6: did anything change?
    bool valid = shared.previous_frame_valid.load() != 0;
    bool changed = false;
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
        std::memcpy(st.palette_copy, palette, sizeof st.palette_copy);
    } else if (std::memcmp(st.palette_copy, palette, sizeof st.palette_copy) != 0) {
        std::memcpy(st.palette_copy, palette, sizeof st.palette_copy);
        valid = false;
    }
    if (valid && std::memcmp(cells_snapshot.data(), st.cells_copy.get(), cell_bytes) != 0)
        changed = true;
    const int32_t blink = (shared.build_counter.load() >> 3) & 1;
    int32_t cursor_x = page.cursor_column - 1;
    int32_t cursor_y = page.cursor_row - 1;
    if (page.pending_wrap == 2 && cursor_y < rows - 1) {
        ++cursor_y;
        cursor_x = 0;
    }
    // A new blink phase changes no pixel unless a cell blinks or the cursor shows: a waiting
    // screen would otherwise make, upload and show a whole frame four times a second for
    // nothing.
    // The phase is then taken as drawn, so the page is not scanned again until it changes.
    if (valid && (blink != st.prev_text_blink || blink != st.prev_cursor_blink) &&
        !page.cursor_visible && !any_blinking_cell(cells_snapshot)) {
        st.prev_text_blink = blink;
        st.prev_cursor_blink = blink;
    }
    if (!valid || blink != st.prev_text_blink || blink != st.prev_cursor_blink ||
        cursor_x != st.prev_cursor_x || cursor_y != st.prev_cursor_y)
        changed = true;
    if (!changed) return false;

    // Step 7: the frame's buffer, and the newest frame's pixels to start from.
    const std::size_t frame_bytes = static_cast<std::size_t>(width) * height * 4;
    if (frame.width != width || frame.height != height) held_order = 0; // no picture to reuse
    if (static_cast<std::size_t>(frame.capacity) < frame_bytes) {
        held_order = 0;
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
    frame.damage_base = 0;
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
            copy_from_newest(frame, frame_ring[newest], held_order, frame_bytes);
            frame.damage_base = frame_ring[newest].order();
        }
    }
    int32_t first_row_drawn = rows;
    int32_t last_row_drawn = -1;

    // Step 8: draw the cells that need it, from the snapshot, so that what is drawn is what
    // cells_copy records even while the program writes the page.
    const uint8_t* cells = cells_snapshot.data();
    uint8_t* copy = st.cells_copy.get();
    const bool text_blink_changed = blink != st.prev_text_blink;
    const bool cursor_blink_changed = blink != st.prev_cursor_blink;
    const bool cursor_moved = cursor_x != st.prev_cursor_x || cursor_y != st.prev_cursor_y;
    const bool show_cursor = page.cursor_visible && blink == 1;
    // The cells of a text row that need drawing are gathered first, then drawn together.
    std::vector<cell_to_draw>& pending = st_cells_to_draw;
    pending.resize(static_cast<std::size_t>(columns));
    const glyph_bit_rows& glyphs = bit_rows_for(g.font, g.glyph_height);
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t* row_origin = frame.pixels + static_cast<std::size_t>(y) * g.glyph_height * width;
        std::size_t count = 0;
        int32_t cursor_at = -1;
        uint32_t cursor_colour = 0;
        // A row whose cells equal the copy needs nothing unless blinking or the cursor
        // touches it: one comparison instead of a test per cell.
        const std::size_t row_at = static_cast<std::size_t>(y) * columns * 2;
        if (valid && !text_blink_changed && y != cursor_y &&
            !(cursor_moved && y == st.prev_cursor_y) &&
            std::memcmp(cells + row_at, copy + row_at, static_cast<std::size_t>(columns) * 2) == 0)
            continue;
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
            uint32_t f = a & 15u;
            uint32_t b = (a >> 4) & 7u;
            if ((a & 0x80) && blink) f = b;
            cell_to_draw& d = pending[count++];
            d.colours = cell_colours(st.palette_copy[f], st.palette_copy[b]);
            d.left = x * g.glyph_width;
            d.bits = glyphs.rows[c];
            if (show_cursor && is_cursor) {
                cursor_at = x;
                cursor_colour = st.palette_copy[a & 15];
            }
        }
        if (count == 0) continue;
        first_row_drawn = std::min(first_row_drawn, y);
        last_row_drawn = y;
        if (g.glyph_width == 8)
            fill_text_row(row_origin, static_cast<std::size_t>(width), pending.data(), count,
                          g.glyph_height);
        else
            fill_text_row_doubled(row_origin, static_cast<std::size_t>(width), pending.data(),
                                  count, g.glyph_height);
        if (cursor_at >= 0)
            draw_cursor(row_origin + cursor_at * g.glyph_width, g, page.cursor_start,
                        page.cursor_stop, cursor_colour);
    }

    if (!valid) {
        first_row_drawn = 0;
        last_row_drawn = rows - 1;
    }
    frame.damage_top = first_row_drawn * g.glyph_height;
    frame.damage_bottom = (last_row_drawn + 1) * g.glyph_height - 1;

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
    for (glyph_bit_rows& table : bit_rows_by_font)
        table.made = false;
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
    shared.previous_frame_valid.store(0);
}

namespace {

// One build, steps 1-12. The display page is looked up only after the screen-change
// handshake has been answered: a screen change that finishes while the builder yields in
// step 1 has released the page record the builder would otherwise have read before it.
template <class page_source> void build_with(page_source current_page) {
    const bool handover = shared.auto_display.load() == -1;
    // Step 1: a screen change waiting for the builder gets its answer and nothing is built.
    acknowledge_screen_change();
    if (shared.screen_change_state.load() != handshake::idle) {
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
        platform::request_window_redraw(); // show it now, not at the next redisplay tick
    } else {
        finish_without_frame(taken);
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
