#include "runtime/frontends/window/x_keyboard_state.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <atomic>
#include <mutex>

#include "runtime/frontends/window/x_keymap.h"
#include "runtime/frontends/window/x_open_connection.h"

namespace gh::platform {

namespace {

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
            return down_now(XK_Shift_L);
        case physical_key::shift_right:
            return down_now(XK_Shift_R);
        case physical_key::ctrl_left:
            return down_now(XK_Control_L);
        case physical_key::ctrl_right:
            return down_now(XK_Control_R);
        case physical_key::alt_left:
            return down_now(XK_Alt_L);
        case physical_key::alt_right:
            return down_now(XK_Alt_R);
        case physical_key::scroll_lock:
            return down_now(XK_Scroll_Lock);
        }
        return false;
    }

  private:
    bool down_now(KeySym sym) {
        char keys[32] = {};
        XQueryKeymap(display_, keys);
        return keysym_down(display_, keys, sym);
    }

    // Opens the connection on first use. Without a display it stays closed and every answer is
    // "off"; it is not retried, since a dead server would cost a connect attempt per question.
    bool connect() {
        if (!tried_) {
            tried_ = true;
            display_ = open_x_connection();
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

} // namespace

keyboard_state& x11_keyboard_state() {
    return the_x11_keyboard;
}

} // namespace gh::platform
