#include "runtime/input/keyboard_state.h"

#include <atomic>

namespace gh {

namespace {

class no_keyboard final : public keyboard_state {
  public:
    bool caps_lock_on() override { return false; }
    bool num_lock_on() override { return false; }
    bool scroll_lock_on() override { return false; }
    bool is_down(physical_key) override { return false; }
};

no_keyboard lamps_off;
// Set at start-up (main thread) or by a test; read by the program and display threads.
std::atomic<keyboard_state*> active{nullptr};

} // namespace

keyboard_state& active_keyboard_state() {
    keyboard_state* k = active.load(std::memory_order_acquire);
    return k ? *k : lamps_off;
}

void set_active_keyboard_state(keyboard_state* state) {
    active.store(state, std::memory_order_release);
}

} // namespace gh
