#include "runtime/frontends/web/canvas_frames.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/core/shared_words.h"
#include "runtime/fonts/utf8.h"
#include "runtime/frames/frame_builder.h"
#include "runtime/frames/frame_choice.h"
#include "runtime/frames/page_picture.h"
#include "runtime/frames/page_text.h"
#include "runtime/frontends/web/page_bridge.h"
#include "runtime/frontends/web/page_wake.h"

namespace gh {

namespace {

struct canvas_state {
    std::vector<uint8_t> rgba; // the shown frame, R G B A bytes
    int32_t width = 0;
    int32_t height = 0;
    int64_t shown_order = 0;
    int32_t dirty_top = 0; // the rows of rgba that changed with the last frame taken
    int32_t dirty_bottom = -1;
    std::string text; // the page's rows as UTF-8, one line each, trailing blanks cut
};
canvas_state canvas;

// The display page's characters, read the lock-free way every front-end reads them. The
// countdown's row is left blank: a copy that changed with each of its passes would be news to a
// screen reader many times a second (the page is told the time left apart, in whole seconds).
void copy_page_text() {
    const std::optional<page_picture> page = snapshot_display_page();
    if (!page) return;
    std::string text;
    for (const std::string& row : page_rows(*page)) {
        if (!countdown_in_words(row)) text += cp437_as_utf8(row);
        text += '\n';
    }
    canvas.text = std::move(text);
}

} // namespace

void init_canvas_frames() {
    canvas = canvas_state{};
}

} // namespace gh

extern "C" {

// On the animation frame after a wake: the newest ready frame, if any is newer than the one
// shown, goes to the page with the page's text.
EMSCRIPTEN_KEEPALIVE void gh_draw_frame() {
    using namespace gh;
    // Before the ring is looked at: a frame finished from now on asks for another draw.
    clear_page_draw_request();
    // Calls the workers posted to this thread (wakes, boxes, the end) run at the latest here,
    // should their notice have crossed with the thread's last look at its queue.
    emscripten_main_thread_process_queued_calls();
    frame_choice choice;
    while (!take_newest_frame(look_at_ring(), choice)) {
    }
    if (choice.chosen < 0) return;
    const software_frame& frame = frame_ring[choice.chosen];
    if (frame.order() == canvas.shown_order) return;
    // Only the rows drawn anew since the frame shown, when this frame was copied from it.
    const bool same_size = frame.width == canvas.width && frame.height == canvas.height;
    canvas.dirty_top = 0;
    canvas.dirty_bottom = frame.height - 1;
    if (same_size && frame.damage_base != 0 && frame.damage_base == canvas.shown_order) {
        canvas.dirty_top = frame.damage_top;
        canvas.dirty_bottom = frame.damage_bottom;
    }
    canvas.shown_order = frame.order();
    canvas.width = frame.width;
    canvas.height = frame.height;
    canvas.rgba.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
    for (int32_t y = canvas.dirty_top; y <= canvas.dirty_bottom; ++y) {
        const uint32_t* from = frame.pixels + static_cast<std::size_t>(y) * frame.width;
        uint8_t* to = &canvas.rgba[static_cast<std::size_t>(y) * frame.width * 4];
        for (int32_t x = 0; x < frame.width; ++x, to += 4) {
            const uint32_t p = from[x]; // 0xAARRGGBB
            to[0] = static_cast<uint8_t>(p >> 16);
            to[1] = static_cast<uint8_t>(p >> 8);
            to[2] = static_cast<uint8_t>(p);
            to[3] = 255;
        }
    }
    copy_page_text();
    page_bridge::show_frame(canvas.rgba.data(), canvas.width, canvas.height, canvas.dirty_top,
                            canvas.dirty_bottom, canvas.text.c_str());
}

} // extern "C"
