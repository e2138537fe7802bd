// The page draws on an animation frame that a finished frame asks for; one request waits at a
// time.
#include "runtime/frontends/web/page_wake.h"

#include <atomic>

#include "runtime/frontends/web/page_bridge.h"

namespace gh {

namespace {
// Set by the thread that posts a wake, cleared by the main thread before it draws.
std::atomic<bool> wake_posted{false};
} // namespace

void clear_page_draw_request() {
    wake_posted = false;
}

void request_page_draw() {
    if (!wake_posted.exchange(true)) page_bridge::post_wake();
}

} // namespace gh
