// A key event as every front-end's key decoder reports it, before the modifiers' rules turn it
// into key codes: which key it is (a character, or the key code of a key without one), the
// modifiers it came with, and the sink that takes the events.
#pragma once
#include <cstdint>

namespace gh {

// What a key event is, before the modifiers are applied to it.
enum class key_kind : uint8_t {
    none,      // a key the runtime has no code for (dead keys, Menu, Super, ...)
    character, // value: the character in the 8-bit code page (Latin-1)
    key,       // value: its key code (key_codes.h): a key without a character,
               // a modifier, Pause, Break, or key_code::foreign_char
};

struct window_key {
    key_kind kind = key_kind::none;
    int32_t value = 0;
    friend bool operator==(const window_key&, const window_key&) = default;
};

// The modifiers that were down when a key event happened (the event's own state, so a
// modifier let go in another window cannot linger in it).
struct key_modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    friend bool operator==(const key_modifiers&, const key_modifiers&) = default;
};

// The six modifier keys, as the source finds them physically down when the window gains the
// focus.
struct modifier_keys_down {
    bool shift_left = false, shift_right = false;
    bool ctrl_left = false, ctrl_right = false;
    bool alt_left = false, alt_right = false;
};

// Receives the window's keys, on the source's own thread.
class window_key_sink {
  public:
    virtual ~window_key_sink() = default;
    // Every press and release; a held key's auto-repeat comes as further presses. keycode
    // identifies the physical key (the same for its press and its release).
    virtual void key_event(uint8_t keycode, window_key key, key_modifiers modifiers, bool down) = 0;
    // The window lost the keyboard: releases of keys held now will go elsewhere.
    virtual void focus_lost() = 0;
    // The window has the keyboard again; these modifiers are down now.
    virtual void focus_gained(modifier_keys_down down) = 0;
};

} // namespace gh
