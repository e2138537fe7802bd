/*
 * Turns one browser key event (KeyboardEvent.code, .key and the modifier flags) into a browser_key
 * made of two independent parts: a physical number taken from where .code sits in a fixed list,
 * and a window_key decoded mostly from .key. decode runs its checks in a fixed order and returns
 * on the first match: modifier codes, Pause, keypad Delete, F1 to F12, the named keys, and last a
 * single printable character. Because the two parts are found apart, a key missing from one table
 * can still get a value from the other. No state is kept between calls.
 */
#include "runtime/frontends/web/browser_keys.h"

#include <array>

#include "runtime/fonts/utf8.h"
#include "runtime/input/key_codes.h"

namespace gh {

namespace {

// A window_key of kind character whose value is a byte; Backspace, Tab, Clear, Enter, Escape and
// Delete also go out this way, with their key_code values as the byte.
constexpr window_key character(int32_t byte) {
    return {key_kind::character, byte};
}
// A window_key of kind key carrying a key_code, for keys that have no character byte.
constexpr window_key code_of(int32_t key_code) {
    return {key_kind::key, key_code};
}

// Pairs a browser name with the window_key it decodes to; both tables below are searched one entry
// at a time by exact string match.
struct named_key {
    std::string_view name;
    window_key key;
};

// Keys the browser names in .key, whatever the layout.
constexpr std::array named_keys{
    named_key{"Backspace", character(key_code::backspace)},
    named_key{"Tab", character(key_code::tab)},
    named_key{"Clear", character(11)},
    named_key{"Enter", character(key_code::enter)},
    named_key{"Escape", character(key_code::escape)},
    named_key{"Delete", character(key_code::delete_char)},
    named_key{"ArrowLeft", code_of(key_code::left)},
    named_key{"ArrowUp", code_of(key_code::up)},
    named_key{"ArrowRight", code_of(key_code::right)},
    named_key{"ArrowDown", code_of(key_code::down)},
    named_key{"PageUp", code_of(key_code::page_up)},
    named_key{"PageDown", code_of(key_code::page_down)},
    named_key{"Home", code_of(key_code::home)},
    named_key{"End", code_of(key_code::end)},
    named_key{"Insert", code_of(key_code::insert)},
};

// Keys named by .code: the modifiers, whatever else is held (the window names them by the
// key's first symbol for the same reason).
constexpr std::array modifier_keys{
    named_key{"ShiftLeft", code_of(key_code::shift_left)},
    named_key{"ShiftRight", code_of(key_code::shift_right)},
    named_key{"ControlLeft", code_of(key_code::ctrl_left)},
    named_key{"ControlRight", code_of(key_code::ctrl_right)},
    named_key{"AltLeft", code_of(key_code::alt_left)},
    named_key{"AltRight", code_of(key_code::alt_right)},
};

// The code point of .key when it is one character; -1 otherwise (a named key, "Dead").
int32_t single_code_point(std::string_view text) {
    // An empty .key has no code point, so this returns before next_utf8 is handed nothing to read.
    if (text.empty()) return -1;
    std::size_t at = 0;
    // next_utf8 moves `at` past the first character, whatever its length in bytes.
    const char32_t c = next_utf8(text, at);
    // Only when `at` then sits at the end was .key exactly one character: "é" is two bytes, so
    // `at` becomes 2 and 0xE9 comes back, while "Dead" stops at 1 of 4 and gives -1.
    return at == text.size() ? static_cast<int32_t>(c) : -1;
}

// Order matters: the keypad Delete test has to come before named_keys, or "Delete" would match
// there and give the character. A key that passes every check returns a default window_key.
window_key decode(std::string_view code, std::string_view key, key_modifiers modifiers) {
    // The modifiers are matched by .code before .key is looked at at all.
    for (const named_key& m : modifier_keys)
        if (code == m.name) return m.key;
    // The browser names Ctrl+Pause "Cancel", as X names it Break.
    if (code == "Pause") return code_of(modifiers.ctrl ? key_code::break_key : key_code::pause);
    // The keypad's Delete (Num Lock off) is the special key; the main Delete is the character.
    if (key == "Delete" && code == "NumpadDecimal") return code_of(key_code::delete_key);
    // F1 to F12 come from .key: an 'F' and then a digit from 1 to 9, so "F" alone and "F0" never
    // enter.
    if (key.size() >= 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
        // Each digit adds to n. Any non-digit, or any digit read once n has reached 100, pins n at
        // 100, so nothing outside 1 to 12 gets through. For example, "F12" gives 12, "F13" gives
        // 13 and is rejected, and "F1a" gives 100.
        int32_t n = 0;
        for (char c : key.substr(1))
            n = (c >= '0' && c <= '9' && n < 100) ? n * 10 + (c - '0') : 100;
        // function_key(n) is given only values from 1 to 12.
        if (n >= 1 && n <= 12) return code_of(key_code::function_key(n));
    }
    // The layout-independent names of .key, looked at only after the special cases above have had
    // their turn.
    for (const named_key& n : named_keys)
        if (key == n.name) return n.key;
    // A printable character: Latin-1 code points are their own bytes; any other has no byte.
    const int32_t cp = single_code_point(key);
    // Printable ASCII (0x20 to 0x7E) and Latin-1 (0xA0 to 0xFF) become characters whose byte is
    // the code point, so "a" gives 0x61. Control code points 0x00 to 0x1F and 0x7F to 0x9F fall
    // through, as does -1.
    if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF)) return character(cp);
    // A single character from U+0100 up, such as "€" (U+20AC), gives foreign_char, which carries
    // no code point.
    if (cp >= 0x100) return code_of(key_code::foreign_char);
    // Anything else, such as "Dead", "Unidentified" or a control character, decodes to the default
    // window_key.
    return {};
}

// Every .code a PC keyboard has, in one list; a key's number is its place here.
constexpr std::array<std::string_view, 104> physical_codes{"Escape",
                                                           "F1",
                                                           "F2",
                                                           "F3",
                                                           "F4",
                                                           "F5",
                                                           "F6",
                                                           "F7",
                                                           "F8",
                                                           "F9",
                                                           "F10",
                                                           "F11",
                                                           "F12",
                                                           "Backquote",
                                                           "Digit1",
                                                           "Digit2",
                                                           "Digit3",
                                                           "Digit4",
                                                           "Digit5",
                                                           "Digit6",
                                                           "Digit7",
                                                           "Digit8",
                                                           "Digit9",
                                                           "Digit0",
                                                           "Minus",
                                                           "Equal",
                                                           "Backspace",
                                                           "Tab",
                                                           "KeyQ",
                                                           "KeyW",
                                                           "KeyE",
                                                           "KeyR",
                                                           "KeyT",
                                                           "KeyY",
                                                           "KeyU",
                                                           "KeyI",
                                                           "KeyO",
                                                           "KeyP",
                                                           "BracketLeft",
                                                           "BracketRight",
                                                           "Backslash",
                                                           "CapsLock",
                                                           "KeyA",
                                                           "KeyS",
                                                           "KeyD",
                                                           "KeyF",
                                                           "KeyG",
                                                           "KeyH",
                                                           "KeyJ",
                                                           "KeyK",
                                                           "KeyL",
                                                           "Semicolon",
                                                           "Quote",
                                                           "Enter",
                                                           "ShiftLeft",
                                                           "IntlBackslash",
                                                           "KeyZ",
                                                           "KeyX",
                                                           "KeyC",
                                                           "KeyV",
                                                           "KeyB",
                                                           "KeyN",
                                                           "KeyM",
                                                           "Comma",
                                                           "Period",
                                                           "Slash",
                                                           "ShiftRight",
                                                           "ControlLeft",
                                                           "AltLeft",
                                                           "Space",
                                                           "AltRight",
                                                           "ControlRight",
                                                           "PrintScreen",
                                                           "ScrollLock",
                                                           "Pause",
                                                           "Insert",
                                                           "Home",
                                                           "PageUp",
                                                           "Delete",
                                                           "End",
                                                           "PageDown",
                                                           "ArrowUp",
                                                           "ArrowLeft",
                                                           "ArrowDown",
                                                           "ArrowRight",
                                                           "NumLock",
                                                           "NumpadDivide",
                                                           "NumpadMultiply",
                                                           "NumpadSubtract",
                                                           "Numpad7",
                                                           "Numpad8",
                                                           "Numpad9",
                                                           "NumpadAdd",
                                                           "Numpad4",
                                                           "Numpad5",
                                                           "Numpad6",
                                                           "Numpad1",
                                                           "Numpad2",
                                                           "Numpad3",
                                                           "NumpadEnter",
                                                           "Numpad0",
                                                           "NumpadDecimal",
                                                           "IntlRo",
                                                           "IntlYen"};

} // namespace

// Every call does a full scan of the 104 names; no state is kept between calls.
browser_key decode_browser_key(std::string_view code, std::string_view key,
                               key_modifiers modifiers) {
    // physical starts at 0, which stands for a .code the list does not have.
    browser_key result;
    for (std::size_t i = 0; i < physical_codes.size(); ++i)
        if (physical_codes[i] == code) result.physical = static_cast<uint8_t>(i + 1);
    // The window_key is decoded on its own, so a .code missing from the list still yields a key
    // from .key.
    result.key = decode(code, key, modifiers);
    return result;
}

} // namespace gh
