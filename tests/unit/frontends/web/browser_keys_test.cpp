// One table of the browser's keys, beside the window's: KeyboardEvent.code and .key with the
// event's modifiers, the window key they stand for, and the key code that makes. The codes
// must be the window's for the same key, so that the game cannot tell the two apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/frontends/web/browser_keys.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/window_key_feed.h"

namespace gh {
namespace {

namespace kc = key_code;

// Bit flags for the table's modifiers column; the test masks each one back out, so ctrl | shift =
// 3 becomes shift and ctrl held with alt not held.
constexpr int none = 0, shift = 1, ctrl = 2, alt = 4;

// ch makes a window key of character kind carrying a byte, and key below makes one of key kind
// carrying a key code; the table's decoded column is built from these two.
window_key ch(int32_t byte) {
    return {key_kind::character, byte};
}
window_key key(int32_t code) {
    return {key_kind::key, code};
}
// A value-initialised window key. Rows expect it where the browser key has no window counterpart
// (F13, a dead key, CapsLock, Meta, an empty code), and those rows expect key code 0.
constexpr window_key no_key{};
// Characters the table does not give a byte of their own, such as € and в, all decode to this one
// key and give kc::foreign_char as their key code.
const window_key foreign = key(kc::foreign_char);

// One row: the browser's code and key strings, the modifier mask, the window key expected from
// decode_browser_key, and the key code expected from window_key_code for that key with the same
// modifiers.
struct browser_case {
    const char* code;
    const char* key;
    int modifiers;
    window_key decoded;
    int32_t key_code;
};

// clang-format off
const browser_case browser_cases[] = {
    // code             key            modifiers     window key               key code
    {"KeyA",            "a",           none,         ch('a'),                 97},
    {"KeyA",            "A",           shift,        ch('A'),                 65},
    {"KeyA",            "A",           none,         ch('A'),                 65},   // Caps Lock
    {"KeyA",            "a",           ctrl,         ch('a'),                 97},
    {"KeyA",            "A",           ctrl,         ch('A'),                 97},   // Caps Lock
    {"KeyA",            "A",           ctrl | shift, ch('A'),                 65},
    {"KeyA",            "a",           alt,          ch('a'),                 97},
    {"Digit2",          "@",           shift,        ch('@'),                 64},
    {"Enter",           "Enter",       none,         ch(13),                  13},
    {"NumpadEnter",     "Enter",       none,         ch(13),                  13},
    {"Enter",           "Enter",       alt,          ch(13),                  13},
    {"Backspace",       "Backspace",   none,         ch(8),                   8},
    {"Tab",             "Tab",         shift,        ch(9),                   9},
    {"Escape",          "Escape",      none,         ch(27),                  27},
    {"Space",           " ",           ctrl,         ch(' '),                 32},
    {"Delete",          "Delete",      none,         ch(127),                 kc::delete_key},
    {"NumpadDecimal",   "Delete",      none,         key(kc::delete_key), kc::delete_key},
    {"NumpadDecimal",   ".",           none,         ch('.'),                 46},
    {"Numpad7",         "7",           none,         ch('7'),                 55},
    {"Numpad7",         "Home",        ctrl,         key(kc::home),       0x4700},
    {"NumpadMultiply",  "*",           none,         ch('*'),                 42},
    {"F1",              "F1",          none,         key(kc::f1),         0x3B00},
    {"F10",             "F10",         shift,        key(kc::f10),        0x4400},
    {"F12",             "F12",         none,         key(kc::f12),        0x8600},
    {"F13",             "F13",         none,         no_key,                  0},
    {"ArrowLeft",       "ArrowLeft",   none,         key(kc::left),       0x4B00},
    {"ArrowDown",       "ArrowDown",   shift,        key(kc::down),       0x5000},
    {"PageUp",          "PageUp",      none,         key(kc::page_up),    0x4900},
    {"End",             "End",         none,         key(kc::end),        0x4F00},
    {"Insert",          "Insert",      none,         key(kc::insert),     kc::insert},
    {"ShiftLeft",       "Shift",       shift,        key(kc::shift_left), kc::shift_left},
    {"ShiftRight",      "Shift",       shift,        key(kc::shift_right), kc::shift_right},
    {"ControlLeft",     "Control",     ctrl,         key(kc::ctrl_left),  kc::ctrl_left},
    {"ControlRight",    "Control",     ctrl,         key(kc::ctrl_right), kc::ctrl_right},
    {"AltLeft",         "Alt",         alt,          key(kc::alt_left),   kc::alt_left},
    {"AltRight",        "AltGraph",    none,         key(kc::alt_right),  kc::alt_right},
    {"Pause",           "Pause",       none,         key(kc::pause), kc::pause},
    {"Pause",           "Cancel",      ctrl,         key(kc::break_key), kc::break_key},
    {"KeyE",            "\xC3\xA9",    none,         ch(0xE9),                0xE9}, // é
    {"KeyE",            "\xE2\x82\xAC", alt,         foreign,                 kc::foreign_char}, // €
    {"KeyD",            "\xD0\xB2",    none,         foreign,                 kc::foreign_char}, // в
    {"Quote",           "Dead",        none,         no_key,                  0},
    {"CapsLock",        "CapsLock",    none,         no_key,                  0},
    {"MetaLeft",        "Meta",        none,         no_key,                  0},
    {"",                "Unidentified", none,        no_key,                  0},
};
// clang-format on

TEST(BrowserKeys, TableGivesTheWindowsKeyCodes) {
    // The key code depends on the held modifiers as well as on the decoded key. ch('A') gives 65
    // with no modifiers or with ctrl | shift, but 97 with ctrl alone, as the Caps Lock rows show.
    for (const browser_case& c : browser_cases) {
        // Several rows share a code, so the trace names both strings to point at the failing row.
        SCOPED_TRACE(std::string(c.code) + " / " + c.key);
        const key_modifiers held{(c.modifiers & shift) != 0, (c.modifiers & ctrl) != 0,
                                 (c.modifiers & alt) != 0};
        // Both strings are passed because either can decide the result: NumpadDecimal decodes to
        // the delete key when .key is "Delete", and to '.' when .key is ".".
        const browser_key decoded = decode_browser_key(c.code, c.key, held);
        EXPECT_EQ(decoded.key, c.decoded);
        EXPECT_EQ(window_key_code(decoded.key, held), c.key_code);
    }
}

// A key's press and release must find the same physical key, whatever .key says at each (Shift
// let go in between); keys that differ must not share one, or a release would end another key.
TEST(BrowserKeys, PhysicalKeysAreStableAndDistinct) {
    const key_modifiers plain{}, shifted{true, false, false};
    // A press with Shift held reports "A" and the release after Shift is let go reports "a"; only
    // the code is the same, and the physical key must follow it.
    EXPECT_EQ(decode_browser_key("KeyA", "A", shifted).physical,
              decode_browser_key("KeyA", "a", plain).physical);
    const char* codes[] = {"KeyA",       "KeyB",    "Enter", "NumpadEnter", "ShiftLeft",
                           "ShiftRight", "Numpad7", "Home",  "Pause",       "F12"};
    for (const char* a : codes) {
        // The key string is left empty here, so the physical key comes from the code alone, and 0
        // is kept for no physical key.
        EXPECT_NE(decode_browser_key(a, "", plain).physical, 0) << a;
        for (const char* b : codes)
            if (std::string(a) != b) {
                // The pairs include Enter and NumpadEnter, and ShiftLeft and ShiftRight, which
                // give the same character or key but must stay apart as physical keys.
                EXPECT_NE(decode_browser_key(a, "", plain).physical,
                          decode_browser_key(b, "", plain).physical)
                    << a << " " << b;
            }
    }
    // An empty code gives physical 0 even when .key names a character.
    EXPECT_EQ(decode_browser_key("", "x", plain).physical, 0);
}

} // namespace
} // namespace gh
