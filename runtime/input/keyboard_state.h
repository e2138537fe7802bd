// The keyboard as the window system sees it: lock-key toggle states and keys held right now.
// Each front-end that can ask has its own; the key events themselves come through key_sink.h.
#pragma once
#include <cstdint>

namespace gh {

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

// The keyboard the runtime reads: the front-end's, installed by start-up, or one whose lamps
// are off and whose keys are up (no keyboard to ask, as in a terminal or a hosted test).
keyboard_state& active_keyboard_state();
void set_active_keyboard_state(keyboard_state* state); // nullptr: lamps off, keys up

} // namespace gh
