// The lock keys as the browser reports them with each key event (getModifierState): the page
// cannot ask for them at any other time.
#pragma once

namespace gh::platform {

// Browser main thread, on every key event.
void note_browser_lock_keys(bool caps_lock, bool num_lock, bool scroll_lock);

} // namespace gh::platform
