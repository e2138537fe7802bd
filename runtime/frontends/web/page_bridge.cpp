// The page's side of page_bridge.h: each function is one named call of the page's object.
// EM_JS functions run in the compiled program's JavaScript, where the page put itself as
// Module.page before the program started.
#include "runtime/frontends/web/page_bridge.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <cstdint>

#include "runtime/frontends/web/page_codes.h"

// The bodies are JavaScript: clang-format would space its `=>` apart.
// clang-format off
EM_JS(void, page_started, (int32_t shift, int32_t ctrl, int32_t alt, int32_t caps, int32_t num,
                           int32_t scroll, int32_t ok, int32_t yes, int32_t no, int32_t dismissed), {
    Module.page.started({
        modifiers: { shift: shift, ctrl: ctrl, alt: alt },
        locks: { caps: caps, num: num, scroll: scroll },
        answers: { ok: ok, yes: yes, no: no, dismissed: dismissed },
    });
})

EM_JS(void, page_set_scaling, (bool full_screen, bool keep_aspect, bool smooth), {
    Module.page.setScaling({ fullScreen: !!full_screen, keepAspect: !!keep_aspect, smooth: !!smooth });
})

EM_JS(void, page_show_frame, (const uint8_t* rgba, int32_t width, int32_t height,
                              int32_t dirty_top, int32_t dirty_bottom, const char* text), {
    Module.page.showFrame(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                          dirty_top, dirty_bottom, UTF8ToString(text));
})

EM_JS(void, page_read_screen, (const char* lines, bool at_prompt, const char* prompt, bool any_key,
                              const char* time_left), {
    Module.page.readScreen({ lines: UTF8ToString(lines), prompt: at_prompt ? UTF8ToString(prompt) : null,
                             anyKey: !!any_key, timeLeft: UTF8ToString(time_left) });
})

EM_JS(void, page_read_countdown, (const char* countdown), {
    Module.page.readCountdown(UTF8ToString(countdown));
})

EM_JS(void, page_wake, (), {
    Module.page.wake();
})

EM_JS(void, page_show_box, (const char* caption, const char* text, int32_t yes_no), {
    Module.page.showBox(UTF8ToString(caption), UTF8ToString(text), !!yes_no);
})

// The workers are Emscripten's to end: the page is handed the call that does it.
EM_JS(void, page_program_ended, (), {
    Module.page.programEnded(() => PThread.terminateAllThreads());
})
// clang-format on

namespace gh::page_bridge {

namespace {
// A pointer as the int argument the main thread's call queue carries (wasm32).
int32_t queued(const char* text) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(text));
}
} // namespace

void started() {
    page_started(page_modifier::shift, page_modifier::ctrl, page_modifier::alt, page_lock::caps,
                 page_lock::num, page_lock::scroll, static_cast<int32_t>(page_box_answer::ok),
                 static_cast<int32_t>(page_box_answer::yes),
                 static_cast<int32_t>(page_box_answer::no),
                 static_cast<int32_t>(page_box_answer::dismissed));
}

void set_scaling(bool full_screen, bool keep_aspect, bool smooth) {
    page_set_scaling(full_screen, keep_aspect, smooth);
}

void show_frame(const uint8_t* rgba, int32_t width, int32_t height, int32_t dirty_top,
                int32_t dirty_bottom, const char* text) {
    page_show_frame(rgba, width, height, dirty_top, dirty_bottom, text);
}

void read_screen(const char* lines, bool at_prompt, const char* prompt, bool any_key,
                 const char* time_left) {
    page_read_screen(lines, at_prompt, prompt, any_key, time_left);
}

void read_countdown(const char* countdown) {
    page_read_countdown(countdown);
}

void post_wake() {
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V, page_wake);
}

void post_box(const char* caption, const char* text, bool yes_no) {
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VIII, page_show_box, queued(caption),
                                                queued(text), yes_no ? 1 : 0);
}

void post_program_ended() {
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V, page_program_ended);
}

} // namespace gh::page_bridge
