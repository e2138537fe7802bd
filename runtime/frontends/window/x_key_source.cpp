#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "runtime/frontends/window/window_wake.h"
#include "runtime/frontends/window/x_display.h"
#include "runtime/frontends/window/x_key_source.h"
#include "runtime/frontends/window/x_keymap.h"
#include "runtime/frontends/window/x_keysyms.h"
#include "runtime/frontends/window/x_open_connection.h"

namespace gh::platform {

namespace {

// The source's own connection, read only by its thread; a pipe wakes the thread to stop.
struct key_source {
    std::mutex mutex; // serialises start and stop
    std::thread thread;
    Display* display = nullptr;
    int wake_read = -1;
    int wake_write = -1;
    ~key_source();
};

key_source source;
std::atomic<void (*)()> window_destroyed{nullptr};

key_modifiers modifiers_of(unsigned state) {
    return {.shift = (state & ShiftMask) != 0,
            .ctrl = (state & ControlMask) != 0,
            .alt = (state & Mod1Mask) != 0};
}

// Which of the modifier keys are down now, from the server's keymap.
modifier_keys_down modifiers_down_now(Display* display) {
    char keys[32] = {};
    XQueryKeymap(display, keys);
    auto down = [&](KeySym sym) { return keysym_down(display, keys, sym); };
    return {down(XK_Shift_L),   down(XK_Shift_R), down(XK_Control_L),
            down(XK_Control_R), down(XK_Alt_L),   down(XK_Alt_R)};
}

// Without detectable auto-repeat the server repeats a held key as a release and a press with
// the same time stamp; such a release is dropped so that a held key reads as presses only.
bool is_repeat_release(Display* display, const XKeyEvent& release) {
    if (XEventsQueued(display, QueuedAfterReading) == 0) return false;
    XEvent next;
    XPeekEvent(display, &next);
    return next.type == KeyPress && next.xkey.keycode == release.keycode &&
           next.xkey.time == release.time;
}

void report_key(Display* display, XKeyEvent& event, window_key_sink* sink) {
    // The lookup applies the key's levels (Shift, Caps Lock, Num Lock, AltGr; Ctrl turns
    // Pause into Break); the characters it writes are not used, since Ctrl folds them.
    KeySym sym = NoSymbol;
    char text[8];
    XLookupString(&event, text, sizeof text, &sym, nullptr);
    const auto keycode = static_cast<KeyCode>(event.keycode);
    KeySym plain = XkbKeycodeToKeysym(display, keycode, XkbGroupForCoreState(event.state), 0);
    if (plain == NoSymbol) plain = XkbKeycodeToKeysym(display, keycode, 0, 0);
    sink->key_event(static_cast<uint8_t>(keycode),
                    decode_key_symbol(static_cast<uint32_t>(sym), static_cast<uint32_t>(plain)),
                    modifiers_of(event.state), event.type == KeyPress);
}

void source_loop(Display* display, Window window, int wake_fd, window_key_sink* sink,
                 bool detectable) {
    const int x_fd = ConnectionNumber(display);
    int last_width = 0, last_height = 0; // the window's size as the server last reported it
    // Modifiers let go between start-up's look at the keyboard and now went unseen.
    sink->focus_gained(modifiers_down_now(display));
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            switch (event.type) {
            case KeyPress:
                report_key(display, event.xkey, sink);
                break;
            case KeyRelease:
                if (detectable || !is_repeat_release(display, event.xkey))
                    report_key(display, event.xkey, sink);
                break;
            // Focus moving between the window and a child of its own changes nothing.
            case FocusIn:
                if (event.xfocus.detail != NotifyInferior)
                    sink->focus_gained(modifiers_down_now(display));
                break;
            case FocusOut:
                if (event.xfocus.detail != NotifyInferior) sink->focus_lost();
                break;
            // The window system's own exposes, not the window wake's (sent ones), and one per
            // series: the presenter draws the whole picture at its next display call.
            case Expose:
                if (!event.xexpose.send_event && event.xexpose.count == 0) note_window_exposed();
                break;
            // Another size (moves are no change): a window that shrinks gets no Expose.
            case ConfigureNotify:
                if (event.xconfigure.window == window && (event.xconfigure.width != last_width ||
                                                          event.xconfigure.height != last_height)) {
                    last_width = event.xconfigure.width;
                    last_height = event.xconfigure.height;
                    note_window_resized();
                }
                break;
            case MappingNotify: // another layout (setxkbmap): look keys up in the new one
                XRefreshKeyboardMapping(&event.xmapping);
                break;
            // Another program (xdotool windowclose, a failing window manager) destroyed the
            // window: the game ends as by the close button.
            case DestroyNotify:
                if (event.xdestroywindow.window == window)
                    if (void (*handler)() = window_destroyed.load()) handler();
                break;
            default:
                break;
            }
        }
        pollfd fds[2] = {{x_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            x_connection_lost(); // the connection can no longer be waited on
        }
        if (fds[1].revents != 0) return;
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) x_connection_lost();
    }
}

void stop_source_locked() {
    if (!source.thread.joinable()) return;
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = write(source.wake_write, &stop, 1);
    source.thread.join();
    XCloseDisplay(source.display);
    source.display = nullptr;
    close(source.wake_read);
    close(source.wake_write);
    source.wake_read = source.wake_write = -1;
}

// A source still running at a normal exit must not reach std::thread's destructor joinable.
key_source::~key_source() {
    stop_source_locked();
}

} // namespace

bool start_window_key_source(unsigned long x_window, window_key_sink* sink) {
    std::lock_guard lock(source.mutex);
    stop_source_locked();
    if (sink == nullptr || x_window == 0) return false;
    Display* display = open_x_connection();
    if (display == nullptr) return false;
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        XCloseDisplay(display);
        return false;
    }
    // Detectable auto-repeat is a per-client setting: on this connection a held key comes as
    // presses only, whatever the server's repeat and freeglut's connection do.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display, True, &detectable);
    XSelectInput(display, static_cast<Window>(x_window),
                 KeyPressMask | KeyReleaseMask | FocusChangeMask | ExposureMask |
                     StructureNotifyMask);
    XSync(display, False);
    source.display = display;
    source.wake_read = pipe_fds[0];
    source.wake_write = pipe_fds[1];
    source.thread = std::thread(source_loop, display, static_cast<Window>(x_window), pipe_fds[0],
                                sink, detectable == True);
    return true;
}

void set_window_destroyed_handler(void (*handler)()) {
    window_destroyed.store(handler);
}

void stop_window_key_source() {
    std::lock_guard lock(source.mutex);
    stop_source_locked();
}

} // namespace gh::platform
