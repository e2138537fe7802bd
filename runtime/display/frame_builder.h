// The frame builder: draws the display page into software frames, in a ring of three.
#pragma once
#include <atomic>
#include <cstdint>

namespace gh {

struct software_frame {
    std::atomic<int32_t> state{1};   // 1 free, 2 being written, 3 ready, 4 shown
    std::atomic<int64_t> order{0};
    uint32_t* pixels = nullptr;       // 0xAARRGGBB, rows from the top
    int32_t width = 0;
    int32_t height = 0;
    int32_t capacity = 0;             // bytes
};

constexpr int frame_ring_size = 3;
extern software_frame frame_ring[frame_ring_size];
extern std::atomic<int64_t> frame_order_counter;
extern std::atomic<int64_t> last_built_order;

void init_frame_ring();            // start-up; also resets the builder's state
void build_frame();                // display thread (auto display) or program thread
void display_now();                // program thread
void auto_display_on();            // program thread

} // namespace gh
