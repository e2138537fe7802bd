#include "runtime/frontends/window/window_wake.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

#include "runtime/frontends/window/x_open_connection.h"

namespace gh::platform {

namespace {

// The requests come from the frame builder's thread (the display thread or the program
// thread, one at a time); the mutex keeps the connection to one user at a time all the same.
struct window_wake_state {
    std::mutex mutex;
    Display* display = nullptr;
    Window window = 0;
    std::atomic<bool> started{false};
    std::atomic<bool> requested{false};
    std::atomic<bool> exposed{false};
    std::atomic<bool> resized{false};
};

window_wake_state wake;

} // namespace

bool start_window_wake(unsigned long x_window) {
    std::lock_guard lock(wake.mutex);
    if (wake.display || x_window == 0) return wake.display != nullptr;
    Display* display = open_x_connection();
    if (!display) return false;
    // A request may reach a window that the close button has just destroyed: the BadWindow
    // that comes back on this connection is expected.
    keep_x_errors_quiet_on(display);
    wake.display = display;
    wake.window = static_cast<Window>(x_window);
    wake.started.store(true, std::memory_order_release);
    return true;
}

// An Expose sent on our own connection wakes freeglut's loop, which answers it with a display
// call.
static void send_wake_event() {
    if (!wake.started.load(std::memory_order_acquire)) return;
    std::lock_guard lock(wake.mutex);
    XEvent event{};
    event.xexpose.type = Expose;
    event.xexpose.display = wake.display;
    event.xexpose.window = wake.window;
    event.xexpose.width = 1;
    event.xexpose.height = 1;
    event.xexpose.count = 0; // the last of its series: freeglut redraws only then
    XSendEvent(wake.display, wake.window, False, ExposureMask, &event);
    XFlush(wake.display);
}

void request_window_redraw() {
    wake.requested.store(true, std::memory_order_release);
    send_wake_event();
}

void note_window_exposed() {
    wake.exposed.store(true, std::memory_order_release);
    send_wake_event();
}

bool take_window_exposed() {
    return wake.exposed.exchange(false, std::memory_order_acq_rel);
}

void note_window_resized() {
    wake.resized.store(true, std::memory_order_release);
    send_wake_event();
}

bool take_window_resized() {
    return wake.resized.exchange(false, std::memory_order_acq_rel);
}

bool window_wake_running() {
    return wake.started.load(std::memory_order_acquire);
}

bool take_window_redraw_request() {
    return wake.requested.exchange(false, std::memory_order_acq_rel);
}

} // namespace gh::platform
