#include "runtime/platform/x_display.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <mutex>

#include "runtime/platform/x_open_connection.h"

namespace gh::platform {

namespace {

std::atomic_flag ending = ATOMIC_FLAG_INIT;
std::once_flag armed;

int on_x_io_error(Display*) {
    x_connection_lost();
}

} // namespace

void x_connection_lost() {
    if (!ending.test_and_set()) {
        // write and _exit only: another thread may hold stdio's locks or be inside Xlib, and
        // the workers must not run the process's exit handlers beside a thread still drawing.
        static const char line[] = "Gravenhold ends: the connection to the X display was lost.\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
        _exit(1);
    }
    for (;;)
        pause();
}

void arm_x_connection_loss() {
    std::call_once(armed, [] {
        // A write to the dead server's socket must fail with an error for Xlib to report,
        // not end the process with SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        XSetIOErrorHandler(on_x_io_error);
    });
}

Display* open_x_connection() {
    arm_x_connection_loss();
    return XOpenDisplay(nullptr);
}

bool x_display_available() {
    Display* display = open_x_connection();
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

unsigned long current_x_window() {
    return static_cast<unsigned long>(glXGetCurrentDrawable());
}

} // namespace gh::platform
