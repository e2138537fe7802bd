// Reading XQueryKeymap's bit vector (platform layer only: it takes X types).
#pragma once
#include <X11/Xlib.h>

namespace gh::platform {

// Whether the key that gives sym is down in keys, XQueryKeymap's 256-bit vector of key codes.
// A symbol the keymap lacks counts as up.
inline bool keysym_down(Display* display, const char (&keys)[32], KeySym sym) {
    const KeyCode code = XKeysymToKeycode(display, sym);
    return code != 0 && ((keys[code / 8] >> (code % 8)) & 1) != 0;
}

} // namespace gh::platform
