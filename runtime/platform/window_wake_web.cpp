// The browser's canvas looks at the frame ring on every animation frame, so nothing needs to
// wake it: the requests are no-ops there.
#include "runtime/platform/window_wake.h"

namespace gh::platform {

bool start_window_wake(unsigned long) {
    return false;
}
void request_window_redraw() {}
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
