// A keyboard for tests: lock toggles and held keys are plain settable fields.
#pragma once
#include <atomic>

#include "runtime/input/keyboard_state.h"

namespace gh::testing {

class fake_keyboard_state final : public keyboard_state {
  public:
    bool caps_lock_on() override { return caps_lock; }
    bool num_lock_on() override { return num_lock; }
    bool scroll_lock_on() override { return scroll_lock; }
    bool is_down(physical_key key) override {
        return (held.load() >> static_cast<unsigned>(key)) & 1u;
    }

    void set_held(physical_key key, bool down) {
        const unsigned bit = 1u << static_cast<unsigned>(key);
        if (down)
            held.fetch_or(bit);
        else
            held.fetch_and(~bit);
    }

    // Written by the test thread, read by the display thread's lock mirroring.
    std::atomic<bool> caps_lock{false};
    std::atomic<bool> num_lock{false};
    std::atomic<bool> scroll_lock{false};
    std::atomic<unsigned> held{0}; // bit n: physical_key n is down
};

// Installs a fake keyboard for the lifetime of the object and restores the X11 one after.
class scoped_fake_keyboard {
  public:
    explicit scoped_fake_keyboard(fake_keyboard_state& keyboard) {
        set_active_keyboard_state(&keyboard);
    }
    ~scoped_fake_keyboard() { set_active_keyboard_state(nullptr); }
    scoped_fake_keyboard(const scoped_fake_keyboard&) = delete;
    scoped_fake_keyboard& operator=(const scoped_fake_keyboard&) = delete;
};

} // namespace gh::testing
