// The keyboard as the window system sees it: lock-key toggle states, keys held right now, and
// the Pause and Break keys, which freeglut never reports. The X11 implementation keeps X
// connections of its own (freeglut's belongs to the window thread).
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
    enter, // the main Enter key or the keypad's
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
    // X11 gives Ctrl+Enter and Ctrl+M as the same byte, 13. Called by the window thread once for
    // each press of 13 with Ctrl that the window reported: true when the Enter key made it.
    virtual bool ctrl_13_press_was_enter() { return is_down(physical_key::enter); }
};

// The X11 keyboard: XKB indicators and XQueryKeymap on a connection of its own, opened on first
// use. Safe to call from several threads.
keyboard_state& x11_keyboard_state();

// The keyboard the runtime uses: the X11 one unless a test installed another.
keyboard_state& active_keyboard_state();
void set_active_keyboard_state(keyboard_state* state); // nullptr restores the X11 one

// Key codes reported by the native key watch.
constexpr int32_t native_pause_code = 100019;
constexpr int32_t native_break_code = 100318;

// Called on the watch's own thread for every press (auto-repeats included, as further
// presses) and release of Pause or Break.
using native_key_fn = void (*)(int32_t code, bool down);

// Starts a thread with a second X connection that listens to the key events of x_window (an
// X window id) and reports Pause and Break through on_key. Does nothing without a display.
// Returns true when the watch runs. A running watch is stopped first.
bool start_native_key_watch(unsigned long x_window, native_key_fn on_key);
// Stops the watch and closes its connection; waits for its thread. Safe when none runs.
void stop_native_key_watch();

// The code a native key symbol stands for (an X KeySym): Pause or Break, else 0.
int32_t native_key_code(unsigned long keysym);

} // namespace gh::platform
