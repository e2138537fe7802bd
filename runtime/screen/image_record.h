// Pages and images of the text screen. Written by the program thread only; the frame
// builder reads the display page concurrently without a lock.
#pragma once
#include <cstdint>

namespace gh {

// A field of the display page that the frame builder reads while the program thread writes
// it, without a lock: reads and writes are relaxed atomic ones, so a build sees the old value
// or the new one. Same size and layout as T; copying a record stays a plain copy, which only
// the program thread (the one writer) makes.
template <typename T> class shared_field {
  public:
    shared_field() = default;
    constexpr shared_field(T value) : value_(value) {}

    T load() const { return __atomic_load_n(&value_, __ATOMIC_RELAXED); }
    operator T() const { return load(); }
    shared_field& operator=(T value) {
        __atomic_store_n(&value_, value, __ATOMIC_RELAXED);
        return *this;
    }
    // The program thread is the only writer, so a load and a store make an increment.
    shared_field& operator++() { return *this = static_cast<T>(load() + 1); }
    shared_field& operator--() { return *this = static_cast<T>(load() - 1); }

  private:
    T value_;
};

// A cell is the character byte then the attribute byte: bits 0-3 foreground,
// 4-6 background, 7 blink.
struct text_cell {
    uint8_t character;
    uint8_t attribute;
};

// Attribute from foreground 0-31 (16-31 blink) and background 0-7.
constexpr uint8_t make_attribute(int32_t foreground, uint32_t background) {
    return static_cast<uint8_t>((foreground & 15) | ((background & 7) << 4) |
                                ((foreground & 16) << 3));
}

struct hardware_link_fields {
    int32_t handle = 0; // hardware copy of the image; empty for pages
};

struct image_record {
    hardware_link_fields hardware_link;
    uint8_t in_use;
    uint8_t is_text;
    uint8_t is_console;
    uint16_t width;  // columns (text) or pixels
    uint16_t height; // rows (text) or pixels
    uint8_t bytes_per_cell;
    uint8_t bits_per_pixel;
    uint32_t color_mask;
    uint16_t mode;
    int32_t foreground;
    uint32_t background;
    int32_t draw_color;
    int32_t font;
    int16_t window_top;
    int16_t window_bottom;
    // Read by the frame builder while the program writes them.
    shared_field<int16_t> cursor_column;
    shared_field<int16_t> cursor_row;
    shared_field<uint8_t> cursor_visible;
    shared_field<uint8_t> cursor_start;
    shared_field<uint8_t> cursor_stop;
    uint8_t* data;
    uint32_t flags;    // bit 0 owns palette, bit 1 screen page, bit 2 owns data
    uint32_t* palette; // 256 colours 0xAARRGGBB
    int32_t transparent_color;
    uint8_t blend_off;
    // 0 none, 1 deferred wrap, 2 deferred and cursor shown on the next row.
    shared_field<uint8_t> pending_wrap;
    uint8_t print_mode;
    // Graphics state, unused by text pages.
    float draw_x, draw_y;
};

constexpr uint32_t image_owns_palette = 1;
constexpr uint32_t image_is_page = 2;
constexpr uint32_t image_owns_data = 4;

} // namespace gh
