// The frame builder: draws the display page into software frames, in a ring of three.
// One builder runs at a time: the display thread while auto_display is not 0, the program
// thread (display_now) while it is 0. The presenter takes finished frames on the window
// thread; each frame's state word says who may touch it.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace gh {

struct image_record;

struct software_frame {
    std::atomic<int32_t> state{1}; // 1 free, 2 being written, 3 ready, 4 shown
    std::atomic<int64_t> order{0};
    uint32_t* pixels = nullptr; // 0xAARRGGBB, rows from the top
    int32_t width = 0;
    int32_t height = 0;
    int32_t capacity = 0; // bytes
};

constexpr int frame_ring_size = 3;
extern software_frame frame_ring[frame_ring_size];
extern std::atomic<int64_t> frame_order_counter;
extern std::atomic<int64_t> last_built_order;

// What the builder keeps between builds (the builder's thread only). Its valid flag is the
// shared word shared.previous_frame_valid, which screen changes clear.
struct frame_builder_state {
    std::unique_ptr<uint8_t[]> cells_copy; // cells as the last text build drew them
    std::size_t cells_copy_size = 1;       // any other size than the page's forces a full draw
    uint32_t palette_copy[256] = {};
    int32_t prev_cursor_x = -1;
    int32_t prev_cursor_y = -1;
    int32_t prev_text_blink = 0;
    int32_t prev_cursor_blink = 0;
};
extern frame_builder_state frame_builder;

void init_frame_ring(); // start-up; also resets the builder's state
void build_frame();     // display thread (auto display) or program thread
void display_now();     // program thread
void auto_display_on(); // program thread

// build_frame with the page given instead of the display page (nullptr: no page).
void build_frame_from(const image_record* page);

// The cursor's rows in a cell of glyph height h for scan lines start and stop: false when
// no row is drawn, else rows first..last (inclusive, within the cell).
bool cursor_rows(int32_t start, int32_t stop, int32_t h, int32_t& first, int32_t& last);

} // namespace gh
