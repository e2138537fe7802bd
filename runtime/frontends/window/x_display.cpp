#include "runtime/frontends/window/x_display.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <vector>

#include "runtime/fonts/icon_image.h"
#include "runtime/frontends/window/x_open_connection.h"

namespace gh::platform {

namespace {

std::atomic_flag ending = ATOMIC_FLAG_INIT;
std::once_flag armed;
std::atomic<Display*> quiet_display{nullptr};
std::atomic_flag protocol_error_reported = ATOMIC_FLAG_INIT;

int on_x_io_error(Display*) {
    x_connection_lost();
}

// Runs on the thread whose request failed, with Xlib's lock held: it writes and returns.
int on_x_protocol_error(Display* display, XErrorEvent* event) {
    if (display == quiet_display.load(std::memory_order_acquire)) return 0;
    if (protocol_error_reported.test_and_set()) return 0;
    char text[160] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr,
                 "Gravenhold: the X display refused a request (%s; request %d.%d); carrying "
                 "on.\n",
                 text, event->request_code, event->minor_code);
    return 0;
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
    XSetErrorHandler(on_x_protocol_error);
}

void keep_x_errors_quiet_on(Display* display) {
    quiet_display.store(display, std::memory_order_release);
}

Display* open_x_connection() {
    arm_x_connection_loss();
    return XOpenDisplay(nullptr);
}

x_display_status probe_x_display() {
    Display* display = open_x_connection();
    if (!display) return x_display_status::none;
    int error_base = 0, event_base = 0;
    bool has_gl = glXQueryExtension(display, &error_base, &event_base);
    if (has_gl) {
        int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
        XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
        has_gl = visual != nullptr;
        if (visual) XFree(visual);
    }
    XCloseDisplay(display);
    return has_gl ? x_display_status::ready : x_display_status::no_opengl;
}

unsigned long current_x_window() {
    return static_cast<unsigned long>(glXGetCurrentDrawable());
}

void name_window_class(Display* display, unsigned long x_window) {
    XClassHint hint{const_cast<char*>(window_class_name), const_cast<char*>(window_class)};
    XSetClassHint(display, static_cast<Window>(x_window), &hint);
    // The icon itself, for desktops that show a window's own icon rather than look up the
    // desktop entry by class: width, height, then ARGB pixels, one per long (Xlib's format 32).
    std::vector<long> icon;
    for (int size : {16, 32, 48}) {
        icon.push_back(size);
        icon.push_back(size);
        for (uint32_t argb : font_data::icon_pixels(size))
            icon.push_back(static_cast<long>(argb));
    }
    XChangeProperty(display, static_cast<Window>(x_window),
                    XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()),
                    static_cast<int>(icon.size()));
}

void name_window_class(unsigned long x_window) {
    Display* display = glXGetCurrentDisplay();
    if (!display || x_window == 0) return;
    name_window_class(display, x_window);
    XFlush(display);
}

} // namespace gh::platform
