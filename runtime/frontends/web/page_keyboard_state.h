// The lock keys as the browser reports them with each key event (getModifierState): the page
// cannot ask for them at any other time.
#pragma once

#include "runtime/input/keyboard_state.h"

namespace gh::platform {

// Browser main thread, on every key event.
void note_browser_lock_keys(bool caps_lock, bool num_lock, bool scroll_lock);

// The lamps as last reported; no key is down before its first event. Any thread.
keyboard_state& page_keyboard_state();

} // namespace gh::platform
