// The browser front-end: the browser's main thread in the window thread's place, the frames on
// the page's 2D canvas (canvas_frames), the page's keys and dialog. The page's script calls the
// functions below (page_bridge.h lists every call both ways).
#include "runtime/frontends/web/web_front_end.h"

#include <emscripten.h>

#include <memory>

#include "runtime/core/shared_words.h"
#include "runtime/frontends/web/browser_keys.h"
#include "runtime/frontends/web/canvas_frames.h"
#include "runtime/frontends/web/page_bridge.h"
#include "runtime/frontends/web/page_codes.h"
#include "runtime/frontends/web/page_keyboard_state.h"
#include "runtime/frontends/web/page_message_box.h"
#include "runtime/frontends/web/page_scaling.h"
#include "runtime/frontends/web/page_wake.h"
#include "runtime/frontends/web/reading_view.h"
#include "runtime/input/key_events.h"
#include "runtime/input/window_key_feed.h"
#include "runtime/platform/process.h"

namespace gh {

namespace {

// Alt+Enter runs inside the page's key handler, so the page may enter full screen for it.
void on_alt_enter() {
    cycle_page_scaling();
}

class web_front_end final : public front_end {
  public:
    bool open() override {
        // However the program ends, the page says so and ends the workers.
        platform::set_process_end_hook(page_bridge::post_program_ended);
        return true;
    }
    keyboard_state* keyboard() override { return &platform::page_keyboard_state(); }
    message_box_backend* boxes() override { return &platform::page_message_box(); }
    void reset_presenting() override {
        init_canvas_frames();
        reset_reading_view();
        set_alt_enter_handler(on_alt_enter);
    }
    frame_target frames() const override { return frame_target::pixels; }
    frame_notice frame_ready() const override { return request_page_draw; }
    // The threads came from the worker pool the page started before main. Returns to the
    // browser's event loop, which drives the canvas on animation frames and sends the keys.
    void run() override {
        shared.window_created = 1;
        reset_page_scaling();
        page_bridge::started();
        emscripten_exit_with_live_runtime();
    }
};

} // namespace

std::unique_ptr<front_end> make_web_front_end() {
    return std::make_unique<web_front_end>();
}

void page_key_event(std::string_view code, std::string_view key, key_modifiers held, bool down) {
    const browser_key decoded = decode_browser_key(code, key, held);
    window_keys().key_event(decoded.physical, decoded.key, held, down);
}

} // namespace gh

extern "C" {

EMSCRIPTEN_KEEPALIVE void gh_key_event(const char* code, const char* key, int32_t modifiers,
                                       int32_t locks, bool down) {
    using namespace gh;
    platform::note_browser_lock_keys((locks & page_lock::caps) != 0, (locks & page_lock::num) != 0,
                                     (locks & page_lock::scroll) != 0);
    const key_modifiers held{(modifiers & page_modifier::shift) != 0,
                             (modifiers & page_modifier::ctrl) != 0,
                             (modifiers & page_modifier::alt) != 0};
    page_key_event(code, key, held, down);
}

// Every held key goes, as the window's.
EMSCRIPTEN_KEEPALIVE void gh_focus_lost() {
    gh::window_keys().focus_lost();
}

// The page cannot tell which modifiers are down until they move.
EMSCRIPTEN_KEEPALIVE void gh_focus_gained() {
    gh::window_keys().focus_gained({});
}

// The program ends in order, as on the window's close.
EMSCRIPTEN_KEEPALIVE void gh_close() {
    gh::shared.close_requests.fetch_or(1);
}

} // extern "C"
