#include "runtime/web/canvas_frames.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "runtime/core/shared_words.h"
#include "runtime/display/fonts/fonts.h"
#include "runtime/display/frame_builder.h"
#include "runtime/display/presenter.h"
#include "runtime/screen/image_record.h"
#include "runtime/screen/page_cells.h"
#include "runtime/screen/pages.h"

namespace gh {

namespace {

struct canvas_state {
    std::vector<uint8_t> rgba; // the shown frame, R G B A bytes
    int32_t width = 0;
    int32_t height = 0;
    int64_t shown_order = 0;
    std::string text; // the page's rows as UTF-8, one line each, trailing blanks cut
};
canvas_state canvas;

void append_utf8(char32_t u, std::string& out) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// The display page's characters, read the lock-free way every front-end reads them.
void copy_page_text() {
    if (shared.screen_change_state.load() != handshake::idle) return;
    const image_record* page = display_image();
    if (!page || !page->is_text || !page->data) return;
    std::vector<uint8_t> cells(static_cast<std::size_t>(page->width) * page->height * 2);
    load_cells(cells.data(), page->data, cells.size());
    std::string text;
    for (int32_t y = 0; y < page->height; ++y) {
        std::string row;
        for (int32_t x = 0; x < page->width; ++x) {
            const uint8_t c = cells[(static_cast<std::size_t>(y) * page->width + x) * 2];
            append_utf8(c == 0 ? U' ' : cp437_to_unicode[c], row);
        }
        row.erase(row.find_last_not_of(' ') + 1);
        text += row;
        text += '\n';
    }
    canvas.text = std::move(text);
}

} // namespace

void init_canvas_frames() { canvas = canvas_state{}; }

} // namespace gh

extern "C" {

// Each animation frame: takes the newest ready frame, if any is newer than the one shown, and
// the page's text with it. 1 when the canvas and the text copy are to be drawn anew.
EMSCRIPTEN_KEEPALIVE int gh_take_frame() {
    using namespace gh;
    frame_choice choice;
    while (!take_newest_frame(look_at_ring(), choice)) {
    }
    if (choice.chosen < 0) return 0;
    const software_frame& frame = frame_ring[choice.chosen];
    if (frame.order() == canvas.shown_order) return 0;
    canvas.shown_order = frame.order();
    canvas.width = frame.width;
    canvas.height = frame.height;
    const std::size_t pixels = static_cast<std::size_t>(frame.width) * frame.height;
    canvas.rgba.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint32_t p = frame.pixels[i]; // 0xAARRGGBB
        uint8_t* o = &canvas.rgba[i * 4];
        o[0] = static_cast<uint8_t>(p >> 16);
        o[1] = static_cast<uint8_t>(p >> 8);
        o[2] = static_cast<uint8_t>(p);
        o[3] = 255;
    }
    copy_page_text();
    return 1;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* gh_frame_rgba() { return gh::canvas.rgba.data(); }
EMSCRIPTEN_KEEPALIVE int gh_frame_width() { return gh::canvas.width; }
EMSCRIPTEN_KEEPALIVE int gh_frame_height() { return gh::canvas.height; }
EMSCRIPTEN_KEEPALIVE const char* gh_page_text() { return gh::canvas.text.c_str(); }

} // extern "C"
