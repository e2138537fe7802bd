#include <atomic>

#include "runtime/frontends/web/page_keyboard_state.h"
#include "runtime/input/keyboard_state.h"

namespace gh::platform {

namespace {

// Written by the browser's main thread on key events, read by the display thread.
std::atomic<bool> caps{false}, num{false}, scroll{false};

class browser_keyboard final : public keyboard_state {
  public:
    bool caps_lock_on() override { return caps.load(); }
    bool num_lock_on() override { return num.load(); }
    bool scroll_lock_on() override { return scroll.load(); }
    // A page learns of keys only from their events: none is down before the first one.
    bool is_down(physical_key) override { return false; }
};

browser_keyboard the_browser_keyboard;

} // namespace

void note_browser_lock_keys(bool caps_lock, bool num_lock, bool scroll_lock) {
    caps = caps_lock;
    num = num_lock;
    scroll = scroll_lock;
}

keyboard_state& page_keyboard_state() {
    return the_browser_keyboard;
}

} // namespace gh::platform
