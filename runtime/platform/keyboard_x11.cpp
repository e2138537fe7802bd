#include "runtime/platform/keyboard_state.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace gh::platform {

namespace {

// Presses of Enter (main or keypad) and of M made with Ctrl held, as the native key watch saw
// them on the game's window. Written by the watch thread, read by the window thread.
std::atomic<uint64_t> ctrl_enter_presses{0};
std::atomic<uint64_t> ctrl_m_presses{0};
std::atomic<bool> watch_running{false};

// A Display* must be used by one thread at a time: start-up and the display thread both ask,
// so every use goes through the mutex.
class x11_keyboard final : public keyboard_state {
  public:
    ~x11_keyboard() override {
        if (display_) XCloseDisplay(display_);
    }

    bool caps_lock_on() override { return indicator("Caps Lock"); }
    bool num_lock_on() override { return indicator("Num Lock"); }
    bool scroll_lock_on() override { return indicator("Scroll Lock"); }

    bool is_down(physical_key key) override {
        std::lock_guard lock(mutex_);
        if (!connect()) return false;
        switch (key) {
        case physical_key::shift_left:
            return down_now({XK_Shift_L});
        case physical_key::shift_right:
            return down_now({XK_Shift_R});
        case physical_key::ctrl_left:
            return down_now({XK_Control_L});
        case physical_key::ctrl_right:
            return down_now({XK_Control_R});
        case physical_key::alt_left:
            return down_now({XK_Alt_L});
        case physical_key::alt_right:
            return down_now({XK_Alt_R});
        case physical_key::scroll_lock:
            return down_now({XK_Scroll_Lock});
        case physical_key::enter:
            return down_now({XK_Return, XK_KP_Enter});
        }
        return false;
    }

    // The watch sees every key event of the window on its own connection, so it has counted
    // the press (or will within moments: both connections get the event from the server at
    // once). Without a watch the key still down now is the best answer there is.
    bool ctrl_13_press_was_enter() override {
        if (!watch_running.load()) return is_down(physical_key::enter);
        for (int waited = 0; waited < 100; ++waited) {
            if (ctrl_enter_presses.load() > enter_taken_) {
                ++enter_taken_;
                return true;
            }
            if (ctrl_m_presses.load() > m_taken_) {
                ++m_taken_;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

  private:
    // Presses of the watch's counts already matched with a press from the window (window
    // thread only).
    uint64_t enter_taken_ = 0;
    uint64_t m_taken_ = 0;

    // Whether any of the keys is down now. A key the keymap lacks counts as up.
    bool down_now(std::initializer_list<KeySym> syms) {
        char keys[32] = {};
        XQueryKeymap(display_, keys);
        for (KeySym sym : syms) {
            const KeyCode code = XKeysymToKeycode(display_, sym);
            if (code != 0 && ((keys[code / 8] >> (code % 8)) & 1)) return true;
        }
        return false;
    }

    // Opens the connection on first use. Without a display it stays closed and every answer is
    // "off"; it is not retried, since a dead server would cost a connect attempt per question.
    bool connect() {
        if (!tried_) {
            tried_ = true;
            display_ = XOpenDisplay(nullptr);
            if (display_) {
                int major = XkbMajorVersion, minor = XkbMinorVersion;
                xkb_ = XkbQueryExtension(display_, nullptr, nullptr, nullptr, &major, &minor);
            }
        }
        return display_ != nullptr;
    }

    bool indicator(const char* name) {
        std::lock_guard lock(mutex_);
        if (!connect() || !xkb_) return false;
        const Atom atom = XInternAtom(display_, name, False);
        int index = 0;
        Bool on = False, real = False;
        XkbIndicatorMapRec map{};
        if (!XkbGetNamedIndicator(display_, atom, &index, &on, &map, &real)) return false;
        return on;
    }

    std::mutex mutex_;
    Display* display_ = nullptr;
    bool tried_ = false;
    bool xkb_ = false;
};

x11_keyboard the_x11_keyboard;
std::atomic<keyboard_state*> active{nullptr};

// The native key watch: its own connection, read only by its thread; a pipe wakes it to stop.
struct native_watch {
    std::mutex mutex; // serialises start and stop
    std::thread thread;
    Display* display = nullptr;
    int wake_read = -1;
    int wake_write = -1;
    ~native_watch();
};

native_watch watch;

// The runtime's code of a Shift, Ctrl or Alt key by its plain symbol; 0 for other keys.
int32_t modifier_key_code(KeySym plain) {
    switch (plain) {
    case XK_Shift_R:
        return 100303;
    case XK_Shift_L:
        return 100304;
    case XK_Control_R:
        return 100305;
    case XK_Control_L:
        return 100306;
    case XK_Alt_R:
        return 100307;
    case XK_Alt_L:
        return 100308;
    default:
        return 0;
    }
}

void watch_loop(Display* display, int wake_fd, native_key_fn on_key, bool detectable) {
    const int x_fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != KeyPress && event.type != KeyRelease) continue;
            if (event.type == KeyRelease && !detectable &&
                XEventsQueued(display, QueuedAfterReading) > 0) {
                // Plain X auto-repeat sends a release and a press with the same time stamp;
                // drop the release so that a held key reads as further presses.
                XEvent next;
                XPeekEvent(display, &next);
                if (next.type == KeyPress && next.xkey.keycode == event.xkey.keycode &&
                    next.xkey.time == event.xkey.time)
                    continue;
            }
            if (event.type == KeyPress && (event.xkey.state & ControlMask)) {
                const KeySym plain = XLookupKeysym(&event.xkey, 0);
                if (plain == XK_Return || plain == XK_KP_Enter) ++ctrl_enter_presses;
                if (plain == XK_m) ++ctrl_m_presses;
            }
            // XLookupString honours the key's levels: with Ctrl held the Pause key gives Break.
            KeySym sym = NoSymbol;
            char text[8];
            XLookupString(&event.xkey, text, sizeof text, &sym, nullptr);
            if (const int32_t code = native_key_code(sym)) on_key(code, event.type == KeyPress);
            // freeglut names a key by this same lookup and knows the modifier keys only by
            // their plain symbols: an Alt key let go while Shift is down reads as Meta, and
            // its release never reached the window, leaving Alt held (every Enter then
            // switched full screen). Such a modifier event is reported here instead.
            const KeySym plain =
                XkbKeycodeToKeysym(display, static_cast<KeyCode>(event.xkey.keycode), 0, 0);
            if (sym != plain)
                if (const int32_t code = modifier_key_code(plain))
                    on_key(code, event.type == KeyPress);
        }
        pollfd fds[2] = {{x_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue; // interrupted by a signal
        if (fds[1].revents != 0) return;
        if (fds[0].revents & (POLLHUP | POLLERR)) return; // the server went away
    }
}

void stop_watch_locked() {
    if (!watch.thread.joinable()) return;
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = write(watch.wake_write, &stop, 1);
    watch.thread.join();
    watch_running = false;
    XCloseDisplay(watch.display);
    watch.display = nullptr;
    close(watch.wake_read);
    close(watch.wake_write);
    watch.wake_read = watch.wake_write = -1;
}

// A watch still running at a normal exit must not reach std::thread's destructor joinable.
native_watch::~native_watch() {
    stop_watch_locked();
}

} // namespace

keyboard_state& x11_keyboard_state() {
    return the_x11_keyboard;
}

keyboard_state& active_keyboard_state() {
    keyboard_state* k = active.load(std::memory_order_acquire);
    return k ? *k : the_x11_keyboard;
}

void set_active_keyboard_state(keyboard_state* state) {
    active.store(state, std::memory_order_release);
}

int32_t native_key_code(unsigned long keysym) {
    switch (keysym) {
    case XK_Pause:
        return native_pause_code;
    case XK_Break:
        return native_break_code;
    default:
        return 0;
    }
}

bool start_native_key_watch(unsigned long x_window, native_key_fn on_key) {
    std::lock_guard lock(watch.mutex);
    stop_watch_locked();
    if (on_key == nullptr || x_window == 0) return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        XCloseDisplay(display);
        return false;
    }
    // Detectable auto-repeat is a per-client setting: on our connection a held key then comes
    // as presses only, whatever freeglut's connection asks for.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display, True, &detectable);
    XSelectInput(display, static_cast<Window>(x_window), KeyPressMask | KeyReleaseMask);
    XSync(display, False);
    watch.display = display;
    watch.wake_read = pipe_fds[0];
    watch.wake_write = pipe_fds[1];
    watch.thread = std::thread(watch_loop, display, pipe_fds[0], on_key, detectable == True);
    watch_running = true;
    return true;
}

void stop_native_key_watch() {
    std::lock_guard lock(watch.mutex);
    stop_watch_locked();
}

} // namespace gh::platform
