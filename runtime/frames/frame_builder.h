// The frame builder: draws the display page into software frames, in a ring of three.
// One builder runs at a time: the display thread while auto_display is not 0, the program
// thread (display_now) while it is 0. The presenter takes finished frames on the window
// thread; each frame's state word says who may touch it.
//
// One build, in order:
//   1. Answer a screen change that waits (screen_change_state requested -> granted); while a
//      change is under way nothing is built.
//   2. Take a ring slot (a free one, else the oldest ready frame, which is then never shown).
//   3. Find the changes since the last build; with none, give the slot back (no frame).
//   4. Start from the newest frame: copy the rows that differ, then draw the changed cells.
//   5. Mark the frame ready, then answer the handshakes again (screen change; display_now's
//      auto_display -1 -> 0).
// Every build past step 1, with a frame or without, and in cells_only mode too, advances
// last_built_order: the presenter and the terminal front-end take a new picture when it moves.
//
// Which cells a build draws (the changed-rows rules):
//   - Everything when the last frame cannot be kept: the first build, a screen change or font
//     change (previous_frame_valid cleared), a new palette, a page of another size, or no
//     newest frame of the same size to start from.
//   - Otherwise only these cells; the rest keep the newest frame's pixels:
//       a cell whose bytes differ from cells_copy;
//       a blinking cell (attribute bit 7) when the blink phase changed;
//       the cursor cell when the blink phase changed;
//       the cell the cursor left, when the cursor moved.
//   - A text row none of whose cells is drawn is passed over with one comparison, and the
//     frame's damage rows cover exactly the text rows drawn.
//   - The cursor is drawn, in its cell's foreground colour, over its cell when that cell is
//     drawn in blink phase 1 with the cursor visible. A moved cursor therefore shows in its new
//     cell at the next phase change or change of that cell.
//   - A blink phase change that alters no pixel (no cell blinks, the cursor is hidden and the
//     newest frame does not show it) makes no frame: the phase is taken as drawn. While the
//     newest frame still shows the cursor the change is built, so a cursor hidden by the
//     program is erased at the next phase.
//   - No frame at all when neither the cells, the palette, the cursor cell nor a blink phase
//     that alters a pixel changed.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace gh {

struct image_record;

// Who may touch a ring slot. The builder moves free or ready slots to being_written and back
// to free or on to ready; the presenter moves ready to shown and ready or shown to free. The
// builder never writes a shown slot; the presenter never touches one being written.
enum class frame_state : uint8_t {
    free = 1,
    being_written = 2,
    ready = 3, // finished, not yet shown
    shown = 4, // the presenter's current frame
};

// A slot's state and its build order, read and changed together. A thread that looked at a
// slot and then acts on it does so only if the slot still holds the frame it saw: with state
// and order in separate words, the presenter could free a frame the builder had refilled
// between the two steps, and a new frame would be lost unseen.
struct frame_status {
    frame_state state = frame_state::free;
    int64_t order = 0; // build order; larger is newer
};

class frame_status_word {
  public:
    frame_status load() const { return unpack(word_.load(std::memory_order_acquire)); }
    void store(frame_status status) { word_.store(pack(status), std::memory_order_release); }
    // Moves the slot from `seen` to `next` if it still is `seen`; false (and `seen` updated)
    // when another thread changed it first.
    bool replace(frame_status& seen, frame_status next) {
        uint64_t expected = pack(seen);
        if (word_.compare_exchange_strong(expected, pack(next), std::memory_order_acq_rel))
            return true;
        seen = unpack(expected);
        return false;
    }

  private:
    static uint64_t pack(frame_status s) {
        return static_cast<uint64_t>(s.order) << 3 | static_cast<uint64_t>(s.state);
    }
    static frame_status unpack(uint64_t w) {
        return {static_cast<frame_state>(w & 7), static_cast<int64_t>(w >> 3)};
    }
    std::atomic<uint64_t> word_{pack({})};
};

struct software_frame {
    frame_status_word status;
    // One-word reads for callers that need only one of the two.
    frame_state state() const { return status.load().state; }
    int64_t order() const { return status.load().order; }

    uint32_t* pixels = nullptr; // 0xAARRGGBB, rows from the top
    int32_t width = 0;
    int32_t height = 0;
    int32_t capacity = 0; // bytes
    // What differs from the frame this one was copied from, so that the presenter can upload
    // and show only those rows: damage_base is that frame's order (0 when every row was drawn
    // afresh), damage_top..damage_bottom the pixel rows drawn (none when top > bottom).
    // Written by the builder before the frame is marked ready.
    int64_t damage_base = 0;
    int32_t damage_top = 0;
    int32_t damage_bottom = -1;
};

// Frame buffers start on a cache line, so that the 8-pixel spans of the cells (32 bytes at
// multiples of 32 bytes, rows of 640 pixels) never straddle two lines. Whoever fills a ring
// slot's pixels (the builder; tests standing in for it) uses these two.
constexpr std::align_val_t frame_pixel_alignment{64};
uint32_t* allocate_frame_pixels(std::size_t count); // nullptr when memory ran out
void free_frame_pixels(uint32_t* pixels);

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
    bool cursor_drawn = false; // the newest frame shows the cursor, in cell prev_cursor_x/y
};
extern frame_builder_state frame_builder;

// Where builds go. The terminal front-end shows the page's cells itself, so in a terminal the
// builds run the same cycle and answer the same handshakes but draw no pixels and take no ring
// slot (cells_only). The terminal reads the page itself, beside the builder; what it takes from
// the builder is last_built_order alone.
enum class frame_target : uint8_t { pixels, cells_only };
void set_frame_target(frame_target target); // start-up, after init_frame_ring

// Called on the building thread each time a new frame is ready in the ring, so that the
// front-end showing frames draws it now instead of at its next tick; it must not wait. Set by
// start-up before the threads start (nullptr: nobody is told).
void set_frame_ready_notice(void (*notice)());

void init_frame_ring(); // start-up; also resets the builder's state and the target to pixels
void build_frame();     // display thread (auto display) or program thread
void display_now();     // program thread
void auto_display_on(); // program thread

// build_frame with the page given instead of the display page (nullptr: no page).
void build_frame_from(const image_record* page);

// The cursor's rows in a cell of glyph height h for scan lines start and stop: false when
// no row is drawn, else rows first..last (inclusive, within the cell).
bool cursor_rows(int32_t start, int32_t stop, int32_t h, int32_t& first, int32_t& last);

} // namespace gh
