// One table of the window's keys: a key symbol (at the event's level, and the key's first
// symbol) with the event's modifiers, what the decoder makes of it, and the key code that
// gives. No X server: only the symbols' values come from X's header.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdint>

#include "runtime/frontends/window/x_keysyms.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/window_key_feed.h"

namespace gh {
namespace {

namespace kc = key_code;

// Modifier flags as separate bits, so a row can combine them with | (ctrl | shift is 3); the loop
// turns them back into key_modifiers with one mask test per bit.
constexpr int none = 0, shift = 1, ctrl = 2, alt = 4;

// Expected decoding for a key that gives a character: the kind is character and the value is the
// byte, such as ch(13) for Enter or ch(228) for a umlaut.
window_key ch(int32_t byte) {
    return {key_kind::character, byte};
}
// Expected decoding for a key without a character, carrying a code from key_code, such as
// key(kc::f1).
window_key key(int32_t code) {
    return {key_kind::key, code};
}
// A value-initialized window_key, for symbols the decoder turns into nothing (dead keys, lock
// keys, AltGr, Menu, Super); every such row expects code 0 from window_key_code.
constexpr window_key no_key{};
// The decoding for characters the code page cannot hold (the euro, Cyrillic, Unicode symbols above
// 255); every row that expects it expects the code 0xFF00, with or without Ctrl.
const window_key foreign = key(kc::foreign_char);

// One row of the table: the decoder's two inputs, the modifiers given to window_key_code, and what
// each of the two steps must return.
struct decoding_case {
    const char* name;
    // The symbol at the event's level, after Shift, Caps Lock, Num Lock or AltGr have chosen it,
    // such as XK_A for Shift+a.
    uint32_t keysym;
    // The key's first symbol, which can differ from keysym in more than case: German AltGr+Q is
    // XK_at here with XK_q, and Shift+Tab is XK_ISO_Left_Tab with XK_Tab.
    uint32_t plain; // 0: the same as keysym
    // An OR of the flags above; it reaches only window_key_code, never the decoder.
    int modifiers;
    // What decode_key_symbol must return; kind and value are checked separately.
    window_key key;
    // What window_key_code must return for the decoded key and the modifiers, so one decoding can
    // give two codes: ch('A') gives 65 with Shift alone or with Ctrl+Shift, but 97 with Ctrl and
    // Caps Lock, where Shift is not held.
    int32_t code;
};

// clang-format off
const decoding_case decoding_cases[] = {
    // name                        keysym              plain         modifiers     decoded                 code
    {"a",                          XK_a,               0,            none,         ch('a'),                97},
    {"Shift+a",                    XK_A,               XK_a,         shift,        ch('A'),                65},
    {"a with Caps Lock",           XK_A,               XK_a,         none,         ch('A'),                65},
    {"Ctrl+a",                     XK_a,               0,            ctrl,         ch('a'),                97},
    {"Ctrl+a with Caps Lock",      XK_A,               XK_a,         ctrl,         ch('A'),                97},
    {"Ctrl+Shift+a",               XK_A,               XK_a,         ctrl | shift, ch('A'),                65},
    {"Ctrl+m",                     XK_m,               0,            ctrl,         ch('m'),                109},
    {"Alt+a",                      XK_a,               0,            alt,          ch('a'),                97},
    {"Enter",                      XK_Return,          0,            none,         ch(13),                 13},
    {"Ctrl+Enter",                 XK_Return,          0,            ctrl,         ch(13),                 13},
    {"keypad Enter",               XK_KP_Enter,        0,            none,         ch(13),                 13},
    {"Ctrl+Backspace",             XK_BackSpace,       0,            ctrl,         ch(8),                  8},
    {"Ctrl+Tab",                   XK_Tab,             0,            ctrl,         ch(9),                  9},
    {"Shift+Tab is back-tab",      XK_ISO_Left_Tab,    XK_Tab,       shift,        ch(9),                  9},
    {"Ctrl+space",                 XK_space,           0,            ctrl,         ch(' '),                32},
    {"Ctrl+2",                     XK_2,               0,            ctrl,         ch('2'),                50},
    {"Ctrl+3",                     XK_3,               0,            ctrl,         ch('3'),                51},
    {"Ctrl+8",                     XK_8,               0,            ctrl,         ch('8'),                56},
    {"Ctrl+grave",                 XK_grave,           0,            ctrl,         ch('`'),                96},
    {"Ctrl+/",                     XK_slash,           0,            ctrl,         ch('/'),                47},
    {"Ctrl+Shift+2 is Ctrl+@",     XK_at,              XK_2,         ctrl | shift, ch('@'),                64},
    // Ctrl never makes a control byte of a key: the program reads the key's own character.
    {"Ctrl+[",                     XK_bracketleft,     0,            ctrl,         ch('['),                91},
    {"Ctrl+]",                     XK_bracketright,    0,            ctrl,         ch(']'),                93},
    {"Ctrl+backslash",             XK_backslash,       0,            ctrl,         ch('\\'),               92},
    {"Ctrl+Shift+6 is Ctrl+^",     XK_asciicircum,     XK_6,         ctrl | shift, ch('^'),                94},
    {"Ctrl+Shift+- is Ctrl+_",     XK_underscore,      XK_minus,     ctrl | shift, ch('_'),                95},
    {"Ctrl+j",                     XK_j,               0,            ctrl,         ch('j'),                106},
    {"Escape",                     XK_Escape,          0,            none,         ch(27),                 27},
    {"Delete",                     XK_Delete,          0,            none,         ch(127),                0x5300},
    {"keypad Delete",              XK_KP_Delete,       0,            none,         key(kc::delete_key),    0x5300},
    {"keypad . with Num Lock",     XK_KP_Decimal,      XK_KP_Delete, none,         ch('.'),                46},
    {"keypad 7 with Num Lock",     XK_KP_7,            XK_KP_Home,   none,         ch('7'),                55},
    {"Ctrl+keypad 7 with Num Lock", XK_KP_7,           XK_KP_Home,   ctrl,         ch('7'),                55},
    {"Ctrl+keypad Home",           XK_KP_Home,         0,            ctrl,         key(kc::home),          0x4700},
    {"Ctrl+keypad Page Down",      XK_KP_Next,         0,            ctrl,         key(kc::page_down),     0x5100},
    {"Ctrl+keypad *",              XK_KP_Multiply,     0,            ctrl,         ch('*'),                42},
    {"Ctrl+keypad /",              XK_KP_Divide,       0,            ctrl,         ch('/'),                47},
    {"keypad +",                   XK_KP_Add,          0,            none,         ch('+'),                43},
    {"keypad -",                   XK_KP_Subtract,     0,            none,         ch('-'),                45},
    {"F1",                         XK_F1,              0,            none,         key(kc::f1),            0x3B00},
    {"Shift+F10",                  XK_F10,             0,            shift,        key(kc::f10),           0x4400},
    {"F11",                        XK_F11,             0,            none,         key(kc::f11),           0x8500},
    {"F12",                        XK_F12,             0,            none,         key(kc::f12),           0x8600},
    // Ctrl+Alt+F1 is a terminal switch (XF86Switch_VT_1) on X: still F1 here.
    {"Ctrl+Alt+F1",                0x1008FE01,         XK_F1,        ctrl | alt,   key(kc::f1),            0x3B00},
    {"Insert",                     XK_Insert,          0,            none,         key(kc::insert),        0x5200},
    {"keypad Insert",              XK_KP_Insert,       0,            none,         key(kc::insert),        0x5200},
    {"Left",                       XK_Left,            0,            none,         key(kc::left),          0x4B00},
    {"keypad Up",                  XK_KP_Up,           0,            none,         key(kc::up),            0x4800},
    {"Right",                      XK_Right,           0,            none,         key(kc::right),         0x4D00},
    {"Down",                       XK_Down,            0,            none,         key(kc::down),          0x5000},
    {"Page Up",                    XK_Prior,           0,            none,         key(kc::page_up),       0x4900},
    {"End",                        XK_End,             0,            none,         key(kc::end),           0x4F00},
    {"Left Shift",                 XK_Shift_L,         0,            none,         key(kc::shift_left),    key_code::shift_left},
    {"Right Shift",                XK_Shift_R,         0,            shift,        key(kc::shift_right),   key_code::shift_right},
    {"Left Ctrl",                  XK_Control_L,       0,            none,         key(kc::ctrl_left),     key_code::ctrl_left},
    {"Right Ctrl",                 XK_Control_R,       0,            ctrl,         key(kc::ctrl_right),    key_code::ctrl_right},
    {"Left Alt",                   XK_Alt_L,           0,            none,         key(kc::alt_left),      key_code::alt_left},
    {"Right Alt",                  XK_Alt_R,           0,            none,         key(kc::alt_right),     key_code::alt_right},
    {"Alt with Shift reads Meta",  XK_Meta_L,          XK_Alt_L,     shift,        key(kc::alt_left),      key_code::alt_left},
    {"AltGr is no Alt",            XK_ISO_Level3_Shift, 0,           none,         no_key,                 0},
    {"Pause",                      XK_Pause,           0,            none,         key(kc::pause),         key_code::pause},
    {"Ctrl+Pause is Break",        XK_Break,           XK_Pause,     ctrl,         key(kc::break_key),     key_code::break_key},
    // Latin layouts: the symbol's Latin-1 byte, whatever key makes it.
    {"German a umlaut",            XK_adiaeresis,      0,            none,         ch(228),                228},
    {"German Shift+a umlaut",      XK_Adiaeresis,      XK_adiaeresis, shift,       ch(196),                196},
    {"German sharp s",             XK_ssharp,          0,            none,         ch(223),                223},
    {"German z on the Y key",      XK_z,               0,            none,         ch('z'),                122},
    {"German AltGr+Q",             XK_at,              XK_q,         none,         ch('@'),                64},
    {"e acute as a Unicode symbol", 0x10000E9,         0,            none,         ch(233),                233},
    // Characters the code page cannot hold are still keys.
    {"German AltGr+E, the euro",   XK_EuroSign,        XK_e,         none,         foreign,                0xFF00},
    {"Cyrillic ef",                XK_Cyrillic_ef,     0,            none,         foreign,                0xFF00},
    {"Ctrl+Cyrillic ef",           XK_Cyrillic_ef,     0,            ctrl,         foreign,                0xFF00},
    {"a Unicode symbol above 255", 0x1000416,          0,            none,         foreign,                0xFF00},
    // Keys without a code: dead keys compose nothing here, lock keys come from their lamps.
    {"dead acute",                 XK_dead_acute,      0,            none,         no_key,                 0},
    {"dead circumflex",            XK_dead_circumflex, 0,            shift,        no_key,                 0},
    {"Num Lock",                   XK_Num_Lock,        0,            none,         no_key,                 0},
    {"Caps Lock",                  XK_Caps_Lock,       0,            none,         no_key,                 0},
    {"keypad 5 without Num Lock",  XK_KP_Begin,        0,            none,         no_key,                 0},
    {"Menu",                       XK_Menu,            0,            none,         no_key,                 0},
    {"Super",                      XK_Super_L,         0,            none,         no_key,                 0},
};
// clang-format on

TEST(window_key_decoding, every_key_and_modifier_gives_its_decoding_and_code) {
    // Every row runs in one test; the checks are EXPECT, not ASSERT, so a failing row does not
    // hide the rows after it.
    for (const decoding_case& c : decoding_cases) {
        // Names the row in each failure message, since all rows share the same lines.
        SCOPED_TRACE(c.name);
        // A plain of 0 stands for the keysym itself, so "a" passes XK_a twice, while "Shift+a"
        // passes XK_A and XK_a.
        const window_key key =
            platform::decode_key_symbol(c.keysym, c.plain != 0 ? c.plain : c.keysym);
        // Kind and value must both match; for a no_key row this means the decoder returns exactly
        // the value-initialized window_key.
        EXPECT_EQ(key.kind, c.key.kind);
        EXPECT_EQ(key.value, c.key.value);
        // Each field is true when its bit is set: ctrl | shift (3) gives shift and ctrl true and
        // alt false.
        const key_modifiers modifiers{.shift = (c.modifiers & shift) != 0,
                                      .ctrl = (c.modifiers & ctrl) != 0,
                                      .alt = (c.modifiers & alt) != 0};
        // The code comes from the decoder's own result, not from the row's expected key, so a
        // wrong decoding usually fails here as well.
        EXPECT_EQ(window_key_code(key, modifiers), c.code);
    }
}

} // namespace
} // namespace gh
