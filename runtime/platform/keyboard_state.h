// The keyboard as the window system sees it: lock-key toggle states and keys held right now.
// The X11 implementation keeps a connection of its own (freeglut's belongs to the window
// thread). The window's key events come from window_keys.h.
#pragma once
#include <cstdint>

namespace gh::platform {

// Keys whose physical state start-up asks for.
enum class physical_key : uint8_t {
    shift_left,
    shift_right,
    ctrl_left,
    ctrl_right,
    alt_left,
    alt_right,
    scroll_lock,
};

class keyboard_state {
  public:
    virtual ~keyboard_state() = default;
    // Lock toggles (the lamps). Called at start-up and by the display thread; all "off" when
    // there is no display.
    virtual bool caps_lock_on() = 0;
    virtual bool num_lock_on() = 0;
    virtual bool scroll_lock_on() = 0;
    // Whether the key is physically down now.
    virtual bool is_down(physical_key key) = 0;
};

// The X11 keyboard: XKB indicators and XQueryKeymap on a connection of its own, opened on first
// use. Safe to call from several threads.
keyboard_state& x11_keyboard_state();

// The keyboard the runtime uses: the X11 one unless a test installed another.
keyboard_state& active_keyboard_state();
void set_active_keyboard_state(keyboard_state* state); // nullptr restores the X11 one

} // namespace gh::platform
