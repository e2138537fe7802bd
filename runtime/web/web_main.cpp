// The browser's start-up: the same runtime and threads as the window's, with the browser's
// main thread in the window thread's place. It returns to the browser's event loop; the page's
// script (page.js) drives the canvas on animation frames and sends the keys here.
#include <emscripten.h>

#include <thread>

#include "runtime/core/shared_words.h"
#include "runtime/display/frame_builder.h"
#include "runtime/input/browser_keys.h"
#include "runtime/input/key_events.h"
#include "runtime/input/window_key_feed.h"
#include "runtime/platform/browser_keyboard.h"
#include "runtime/startup/runtime_main.h"
#include "runtime/startup/worker_threads.h"
#include "runtime/web/canvas_frames.h"

namespace gh {

namespace {

// Alt+Enter runs inside the page's key handler, so the page may enter full screen for it.
void on_alt_enter() {
    EM_ASM({ GH.cycleScaling(); });
}

} // namespace

void init_presenting_state() {
    init_canvas_frames();
}

int runtime_main(int argc, char** argv, program_body program) {
    prepare_runtime(argc, argv);
    set_alt_enter_handler(on_alt_enter);
    // Threads come from the worker pool the page started before main.
    std::thread(program_thread_main, program).detach();
    std::thread(timer_thread_main).detach();
    shared.display_started = 1;
    std::thread(display_loop).detach();
    shared.window_created = 1;
    EM_ASM({ GH.started(); });
    emscripten_exit_with_live_runtime();
    return 0;
}

} // namespace gh

extern "C" {

// A keydown (down 1) or keyup (0) of the page. modifiers: 1 Shift, 2 Ctrl, 4 Alt; locks: 1
// Caps Lock, 2 Num Lock, 4 Scroll Lock.
EMSCRIPTEN_KEEPALIVE void gh_key_event(const char* code, const char* key, int modifiers, int locks,
                                       int down) {
    gh::platform::note_browser_lock_keys(locks & 1, locks & 2, locks & 4);
    const gh::platform::key_modifiers held{(modifiers & 1) != 0, (modifiers & 2) != 0,
                                           (modifiers & 4) != 0};
    const gh::browser_key decoded = gh::decode_browser_key(code, key, held);
    gh::window_keys().key_event(decoded.physical, decoded.key, held, down != 0);
}

// The page lost the focus (another tab, another window): every held key goes, as the window's.
EMSCRIPTEN_KEEPALIVE void gh_focus_lost() {
    gh::window_keys().focus_lost();
}

// The page has the focus again; the page cannot tell which modifiers are down until they move.
EMSCRIPTEN_KEEPALIVE void gh_focus_gained() {
    gh::window_keys().focus_gained({});
}

// The page is being closed or reloaded: the program ends in order, as on the window's close.
EMSCRIPTEN_KEEPALIVE void gh_close() {
    gh::shared.close_requests.fetch_or(1);
}

} // extern "C"
