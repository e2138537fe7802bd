// The window's keys to key_down and key_up: the modifiers' rules applied to the events of the
// platform's key source, one key event per press, repeat and release.
#pragma once
#include <cstdint>

#include "runtime/input/key_sink.h"

namespace gh {

// The key code of a window key; 0 for a key without one. A character is its byte, except that
// with Ctrl a letter is lower case unless Shift is down (Caps Lock does not count), and 127 is
// the Delete key. A key without a character already is its code.
int32_t window_key_code(window_key key, key_modifiers modifiers);

// Runs on the key source's thread only.
class window_key_feed final : public window_key_sink {
  public:
    void key_event(uint8_t keycode, window_key key, key_modifiers modifiers, bool down) override;
    void focus_lost() override;
    void focus_gained(modifier_keys_down down) override;

  private:
    // The code each physical key's press gave (0 while it is up): its release must take back
    // the same code even when the modifiers changed in between (Shift let go before the A).
    int32_t pressed_[256] = {};
};

// The process's feed, which start-up hands to the key source.
window_key_feed& window_keys();

} // namespace gh
