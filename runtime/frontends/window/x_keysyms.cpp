#include "runtime/frontends/window/x_keysyms.h"

#include <X11/keysym.h>

#include "runtime/input/key_codes.h"

namespace gh::platform {

namespace {

namespace kc = key_code;

constexpr window_key none{};
constexpr window_key character(int32_t byte) {
    return {key_kind::character, byte};
}
constexpr window_key key(int32_t code) {
    return {key_kind::key, code};
}

// Every symbol the runtime knows other than the printable ones: the keys without a character
// (the keypad's own symbols beside the main ones), the control characters and the keypad's
// characters as X's own lookup spells them, and the back-tab that Shift makes of Tab. The
// main Delete key is the character 127; the keypad's is the Delete key.
struct symbol_key {
    uint32_t keysym;
    window_key key;
};
constexpr symbol_key symbol_keys[] = {
    {XK_Shift_L, key(kc::shift_left)},
    {XK_Shift_R, key(kc::shift_right)},
    {XK_Control_L, key(kc::ctrl_left)},
    {XK_Control_R, key(kc::ctrl_right)},
    {XK_Alt_L, key(kc::alt_left)},
    {XK_Alt_R, key(kc::alt_right)},
    {XK_F1, key(kc::f1)},
    {XK_F2, key(kc::f2)},
    {XK_F3, key(kc::f3)},
    {XK_F4, key(kc::f4)},
    {XK_F5, key(kc::f5)},
    {XK_F6, key(kc::f6)},
    {XK_F7, key(kc::f7)},
    {XK_F8, key(kc::f8)},
    {XK_F9, key(kc::f9)},
    {XK_F10, key(kc::f10)},
    {XK_F11, key(kc::f11)},
    {XK_F12, key(kc::f12)},
    {XK_Left, key(kc::left)},
    {XK_KP_Left, key(kc::left)},
    {XK_Up, key(kc::up)},
    {XK_KP_Up, key(kc::up)},
    {XK_Right, key(kc::right)},
    {XK_KP_Right, key(kc::right)},
    {XK_Down, key(kc::down)},
    {XK_KP_Down, key(kc::down)},
    {XK_Prior, key(kc::page_up)},
    {XK_KP_Prior, key(kc::page_up)},
    {XK_Next, key(kc::page_down)},
    {XK_KP_Next, key(kc::page_down)},
    {XK_Home, key(kc::home)},
    {XK_KP_Home, key(kc::home)},
    {XK_End, key(kc::end)},
    {XK_KP_End, key(kc::end)},
    {XK_Insert, key(kc::insert)},
    {XK_KP_Insert, key(kc::insert)},
    {XK_KP_Delete, key(kc::delete_key)},
    {XK_Pause, key(kc::pause)},
    {XK_Break, key(kc::break_key)}, // the Pause key with Ctrl
    {XK_BackSpace, character(kc::backspace)},
    {XK_Tab, character(kc::tab)},
    {XK_KP_Tab, character(kc::tab)},
    {XK_ISO_Left_Tab, character(kc::tab)},
    {XK_Linefeed, character(kc::line_feed)},
    {XK_Clear, character(11)},
    {XK_Return, character(kc::enter)},
    {XK_KP_Enter, character(kc::enter)},
    {XK_Escape, character(kc::escape)},
    {XK_Delete, character(kc::delete_char)},
    {XK_KP_Space, character(kc::space)},
    {XK_KP_Equal, character('=')},
    {XK_KP_Multiply, character('*')},
    {XK_KP_Add, character('+')},
    {XK_KP_Separator, character(',')},
    {XK_KP_Subtract, character('-')},
    {XK_KP_Decimal, character('.')},
    {XK_KP_Divide, character('/')},
    {XK_KP_0, character('0')},
    {XK_KP_1, character('1')},
    {XK_KP_2, character('2')},
    {XK_KP_3, character('3')},
    {XK_KP_4, character('4')},
    {XK_KP_5, character('5')},
    {XK_KP_6, character('6')},
    {XK_KP_7, character('7')},
    {XK_KP_8, character('8')},
    {XK_KP_9, character('9')},
};

window_key symbol_key_for(uint32_t keysym) {
    for (const symbol_key& row : symbol_keys)
        if (row.keysym == keysym) return row.key;
    return none;
}

bool is_modifier(window_key key) {
    return key.kind == key_kind::key && kc::is_modifier(key.value);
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
    return ch >= 0x100 ? key(kc::foreign_char) : none;
}

} // namespace

window_key decode_key_symbol(uint32_t keysym, uint32_t plain) {
    // The modifiers go by the key's first symbol: X renames them with other modifiers down
    // (Shift+Alt is Meta), but they are the same keys to the runtime.
    const window_key first = symbol_key_for(plain);
    if (is_modifier(first)) return first;
    if (const window_key at_level = symbol_key_for(keysym);
        at_level.kind != key_kind::none && !is_modifier(at_level))
        return at_level;
    if (const window_key key = printable(keysym); key.kind != key_kind::none) return key;
    // A level that makes a key without a character into something without a code here
    // (Ctrl+Alt+F1 switches terminals) leaves it the key it is.
    return first.kind == key_kind::key ? first : none;
}

} // namespace gh::platform
