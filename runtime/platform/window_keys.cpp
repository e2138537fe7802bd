#include "runtime/platform/window_keys.h"

#include <X11/keysym.h>
#include <initializer_list>

namespace gh::platform {

namespace {

constexpr window_key none{};
constexpr window_key character(int32_t byte) {
    return {key_kind::character, byte};
}
constexpr window_key special(int32_t constant) {
    return {key_kind::special, constant};
}
constexpr window_key foreign{key_kind::foreign, 0};

// Keys named by the key's first symbol: the modifiers, which X renames with other modifiers
// down (Shift+Alt is Meta), but which are the same keys to the runtime.
window_key modifier_key(uint32_t plain) {
    switch (plain) {
    case XK_Shift_L:
        return special(special_key::shift_left);
    case XK_Shift_R:
        return special(special_key::shift_right);
    case XK_Control_L:
        return special(special_key::ctrl_left);
    case XK_Control_R:
        return special(special_key::ctrl_right);
    case XK_Alt_L:
        return special(special_key::alt_left);
    case XK_Alt_R:
        return special(special_key::alt_right);
    default:
        return none;
    }
}

// Keys without a character, by the symbol at the event's level.
window_key function_key(uint32_t keysym) {
    if (keysym >= XK_F1 && keysym <= XK_F12) // F1..F12 are consecutive in both
        return special(special_key::f1 + static_cast<int32_t>(keysym - XK_F1));
    switch (keysym) {
    case XK_Left:
    case XK_KP_Left:
        return special(special_key::left);
    case XK_Up:
    case XK_KP_Up:
        return special(special_key::up);
    case XK_Right:
    case XK_KP_Right:
        return special(special_key::right);
    case XK_Down:
    case XK_KP_Down:
        return special(special_key::down);
    case XK_Prior:
    case XK_KP_Prior:
        return special(special_key::page_up);
    case XK_Next:
    case XK_KP_Next:
        return special(special_key::page_down);
    case XK_Home:
    case XK_KP_Home:
        return special(special_key::home);
    case XK_End:
    case XK_KP_End:
        return special(special_key::end);
    case XK_Insert:
    case XK_KP_Insert:
        return special(special_key::insert);
    case XK_KP_Delete:
        return special(special_key::delete_key);
    case XK_Pause:
        return {key_kind::native, 100019};
    case XK_Break: // the Pause key with Ctrl
        return {key_kind::native, 100318};
    default:
        return none;
    }
}

// The control keys and the keypad's characters, as X's own lookup spells them, plus the
// back-tab that Shift makes of Tab.
window_key control_character(uint32_t keysym) {
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return character('0' + static_cast<int32_t>(keysym - XK_KP_0));
    switch (keysym) {
    case XK_BackSpace:
        return character(8);
    case XK_Tab:
    case XK_KP_Tab:
    case XK_ISO_Left_Tab:
        return character(9);
    case XK_Linefeed:
        return character(10);
    case XK_Clear:
        return character(11);
    case XK_Return:
    case XK_KP_Enter:
        return character(13);
    case XK_Escape:
        return character(27);
    case XK_Delete:
        return character(127);
    case XK_KP_Space:
        return character(' ');
    case XK_KP_Equal:
        return character('=');
    case XK_KP_Multiply:
        return character('*');
    case XK_KP_Add:
        return character('+');
    case XK_KP_Separator:
        return character(',');
    case XK_KP_Subtract:
        return character('-');
    case XK_KP_Decimal:
        return character('.');
    case XK_KP_Divide:
        return character('/');
    default:
        return none;
    }
}

// A printable symbol: Latin-1 symbols are their own bytes; so are Unicode symbols below 256.
// Any other character symbol (legacy sets below 0x3000, Unicode symbols above 255) has no
// byte. Dead keys, Multi_key and the like are no characters at all.
window_key printable(uint32_t keysym) {
    constexpr uint32_t unicode_base = 0x01000000;
    uint32_t ch = keysym;
    if (keysym >= unicode_base && keysym <= unicode_base + 0x10FFFF)
        ch = keysym - unicode_base;
    else if (keysym >= 0x3000)
        return none;
    if ((ch >= 0x20 && ch <= 0x7E) || (ch >= 0xA0 && ch <= 0xFF))
        return character(static_cast<int32_t>(ch));
    return ch >= 0x100 ? foreign : none;
}

} // namespace

window_key decode_key_symbol(uint32_t keysym, uint32_t plain) {
    for (const window_key key :
         {modifier_key(plain), function_key(keysym), control_character(keysym), printable(keysym)})
        if (key.kind != key_kind::none) return key;
    // A level that makes a function key into something without a code here (Ctrl+Alt+F1
    // switches terminals) leaves it the key it is.
    return function_key(plain);
}

} // namespace gh::platform
