// The page draws on an animation frame that a finished frame asks for; one request waits at a
// time. The other requests of the window's wake have nothing to do in a browser.
#include <emscripten.h>

#include <atomic>

#include "runtime/platform/browser_wake.h"
#include "runtime/platform/window_wake.h"

namespace gh::platform {

namespace {
// Set by the thread that posts a wake, cleared by the main thread before it draws.
std::atomic<bool> wake_posted{false};
} // namespace

void clear_window_redraw_request() {
    wake_posted = false;
}

void request_window_redraw() {
    if (!wake_posted.exchange(true)) MAIN_THREAD_ASYNC_EM_ASM({ GH.wake(); });
}

bool start_window_wake(unsigned long) {
    return false;
}
bool window_wake_running() {
    return false;
}
bool take_window_redraw_request() {
    return false;
}
void note_window_exposed() {}
bool take_window_exposed() {
    return false;
}

} // namespace gh::platform
