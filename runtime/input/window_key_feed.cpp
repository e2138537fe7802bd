#include "runtime/input/window_key_feed.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "runtime/input/key_codes.h"
#include "runtime/input/key_events.h"

namespace gh {

namespace {

int32_t character_code(int32_t ch, key_modifiers modifiers) {
    if (modifiers.ctrl) {
        // What the control-byte mapping gave: the letter, its case from Shift alone.
        if (ch >= 'A' && ch <= 'Z' && !modifiers.shift) ch += 'a' - 'A';
        if (ch >= 'a' && ch <= 'z' && modifiers.shift) ch -= 'a' - 'A';
    }
    return ch == key_code::delete_char ? key_code::delete_key : ch;
}

} // namespace

int32_t window_key_code(window_key key, key_modifiers modifiers) {
    switch (key.kind) {
    case key_kind::character:
        return character_code(key.value, modifiers);
    case key_kind::key:
        return key.value;
    case key_kind::none:
        break;
    }
    return 0;
}

void window_key_feed::key_event(uint8_t keycode, window_key key, key_modifiers modifiers,
                                bool down) {
    const int32_t code = window_key_code(key, modifiers);
    int32_t& pressed = pressed_[keycode];
    if (down) {
        // A repeat under other modifiers is another key now: the first one ends.
        if (pressed != 0 && pressed != code) key_up(std::exchange(pressed, 0));
        if (code == 0) return;
        pressed = code;
        key_down(code);
    } else if (pressed != 0) {
        key_up(std::exchange(pressed, 0));
    } else if (code != 0 && is_key_held(code)) {
        // Pressed before the window had the keyboard (a modifier taken at focus or start-up).
        // A release of a key this window never had is nobody's business here.
        key_up(code);
    }
}

void window_key_feed::focus_lost() {
    release_held_keys();
    std::fill(std::begin(pressed_), std::end(pressed_), 0);
}

void window_key_feed::focus_gained(modifier_keys_down down) {
    const std::pair<bool, int32_t> modifiers[] = {
        {down.shift_left, key_code::shift_left}, {down.shift_right, key_code::shift_right},
        {down.ctrl_left, key_code::ctrl_left},   {down.ctrl_right, key_code::ctrl_right},
        {down.alt_left, key_code::alt_left},     {down.alt_right, key_code::alt_right},
    };
    for (const auto& [is_down, code] : modifiers) {
        if (is_down == (is_key_held(code) != 0)) continue;
        if (is_down)
            key_down(code);
        else
            key_up(code);
    }
}

window_key_feed& window_keys() {
    static window_key_feed feed;
    return feed;
}

} // namespace gh
