// The key codes: what every decoder (window, terminal, browser) hands key_down and key_up, and
// what the program reads as a key event. 0 is "no key". Otherwise a code is
//   1..255          a character key: its byte in the 8-bit code page (Enter is 13, Escape 27);
//   256..65535      a key without a character: its key-press code x 256 (see extended());
//   100000 and up   a modifier, lock, Pause or Break key, the character 0, or a held state.
// A decoder needs only the key codes (key_code::enter, key_code::f1, key_code::shift_left...).
// The scan codes and the with_shift / with_ctrl / with_alt forms are what the translation table
// puts into the key-press buffer and the scan-code queue.
#pragma once
#include <cstdint>

namespace gh {

// PC set-1 scan codes (make codes; the break code is the make code + 128).
namespace scan_code {
constexpr uint8_t escape = 1;
constexpr uint8_t digit_1 = 2, digit_2 = 3, digit_3 = 4, digit_4 = 5, digit_5 = 6, digit_6 = 7,
                  digit_7 = 8, digit_8 = 9, digit_9 = 10, digit_0 = 11;
constexpr uint8_t minus = 12, equals = 13, backspace = 14, tab = 15;
constexpr uint8_t q = 16, w = 17, e = 18, r = 19, t = 20, y = 21, u = 22, i = 23, o = 24, p = 25;
constexpr uint8_t left_bracket = 26, right_bracket = 27, enter = 28, ctrl = 29;
constexpr uint8_t a = 30, s = 31, d = 32, f = 33, g = 34, h = 35, j = 36, k = 37, l = 38;
constexpr uint8_t semicolon = 39, apostrophe = 40, grave = 41, shift_left = 42, backslash = 43;
constexpr uint8_t z = 44, x = 45, c = 46, v = 47, b = 48, n = 49, m = 50;
constexpr uint8_t comma = 51, full_stop = 52, slash = 53, shift_right = 54, alt = 56, space = 57;
constexpr uint8_t caps_lock = 58;
constexpr uint8_t f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66, f9 = 67,
                  f10 = 68;
constexpr uint8_t num_lock = 69, scroll_lock = 70;
constexpr uint8_t home = 71, up = 72, page_up = 73, left = 75, right = 77, end = 79, down = 80,
                  page_down = 81, insert = 82, delete_key = 83;
constexpr uint8_t f11 = 87, f12 = 88;
} // namespace scan_code

namespace key_code {

constexpr int32_t none = 0;

// A key press that has no character: 0 and the second byte, which for most keys is the key's
// scan code. Its key code is that second byte x 256.
constexpr int32_t extended(int32_t press_byte) {
    return press_byte * 0x100;
}

// Character keys that have names. The main Delete key reaches the decoders as the character
// delete_char and is given to key_down as delete_key.
constexpr int32_t backspace = 8;
constexpr int32_t tab = 9;
constexpr int32_t line_feed = 10; // Ctrl+Enter's key press; a terminal's Ctrl+J
constexpr int32_t enter = 13;
constexpr int32_t escape = 27;
constexpr int32_t space = 32;
constexpr int32_t delete_char = 127;

// The keys without a character.
constexpr int32_t f1 = extended(scan_code::f1), f2 = extended(scan_code::f2),
                  f3 = extended(scan_code::f3), f4 = extended(scan_code::f4),
                  f5 = extended(scan_code::f5), f6 = extended(scan_code::f6),
                  f7 = extended(scan_code::f7), f8 = extended(scan_code::f8),
                  f9 = extended(scan_code::f9), f10 = extended(scan_code::f10);
constexpr int32_t f11 = extended(0x85), f12 = extended(0x86); // not their scan codes
constexpr int32_t home = extended(scan_code::home);
constexpr int32_t up = extended(scan_code::up);
constexpr int32_t page_up = extended(scan_code::page_up);
constexpr int32_t left = extended(scan_code::left);
constexpr int32_t right = extended(scan_code::right);
constexpr int32_t end = extended(scan_code::end);
constexpr int32_t down = extended(scan_code::down);
constexpr int32_t page_down = extended(scan_code::page_down);
constexpr int32_t insert = extended(scan_code::insert);
constexpr int32_t delete_key = extended(scan_code::delete_key);
// F1..F12 by number (1..12).
constexpr int32_t function_key(int n) {
    return n <= 10 ? f1 + extended(n - 1) : f11 + extended(n - 11);
}

// A character the 8-bit code page cannot hold (a Cyrillic letter, the euro sign). An extended
// code no PC key makes: it is a key like any other, and no text takes it.
constexpr int32_t foreign_char = extended(0xFF);

// The modifier and lock keys, Pause and Break. The locks' codes are held while their lamps are
// on; the modifiers run from shift_right to alt_left.
constexpr int32_t pause = 100019;
constexpr int32_t num_lock = 100300;
constexpr int32_t caps_lock = 100301;
constexpr int32_t scroll_lock_key = 100302;
constexpr int32_t shift_right = 100303;
constexpr int32_t shift_left = 100304;
constexpr int32_t ctrl_right = 100305;
constexpr int32_t ctrl_left = 100306;
constexpr int32_t alt_right = 100307;
constexpr int32_t alt_left = 100308;
constexpr int32_t system_request = 100317;
constexpr int32_t break_key = 100318; // Ctrl+Pause, and Ctrl+C in a terminal

// Held, never events: the states the shift-state bytes report besides the keys.
constexpr int32_t scroll_lock_on = 200011; // Scroll Lock is on
constexpr int32_t insert_mode = 200012;    // insert mode is on

// The character 0 as key_down records and holds it (a decoder's 0 means "no key").
constexpr int32_t zero_char = 200013;

constexpr bool is_modifier(int32_t code) {
    return code >= shift_right && code <= alt_left;
}

// What a key with Shift, Ctrl or Alt puts into the key-press buffer when that is an extended
// code of its own. Never a key code: no decoder gives them to key_down.
namespace with_shift {
constexpr int32_t tab = extended(scan_code::tab); // the back-tab key
constexpr int32_t f1 = extended(0x54), f2 = extended(0x55), f3 = extended(0x56),
                  f4 = extended(0x57), f5 = extended(0x58), f6 = extended(0x59),
                  f7 = extended(0x5A), f8 = extended(0x5B), f9 = extended(0x5C),
                  f10 = extended(0x5D);
} // namespace with_shift

namespace with_ctrl {
constexpr int32_t digit_2 = extended(scan_code::digit_2); // the NUL key press
constexpr int32_t tab = extended(0x94);
constexpr int32_t f1 = extended(0x5E), f2 = extended(0x5F), f3 = extended(0x60),
                  f4 = extended(0x61), f5 = extended(0x62), f6 = extended(0x63),
                  f7 = extended(0x64), f8 = extended(0x65), f9 = extended(0x66),
                  f10 = extended(0x67), f11 = extended(0x89), f12 = extended(0x8A);
constexpr int32_t home = extended(0x77), up = extended(0x8D), page_up = extended(0x84),
                  left = extended(0x73), right = extended(0x74), end = extended(0x75),
                  down = extended(0x91), page_down = extended(0x76), insert = extended(0x92),
                  delete_key = extended(0x93);
} // namespace with_ctrl

namespace with_alt {
// A letter, bracket, backslash, semicolon, apostrophe, grave, comma, full stop, slash or
// Backspace: its scan code. The top row (1..9, 0, minus, equals) has codes of its own.
constexpr int32_t key(uint8_t scan) {
    return extended(scan);
}
constexpr int32_t digit_1 = extended(0x78), digit_2 = extended(0x79), digit_3 = extended(0x7A),
                  digit_4 = extended(0x7B), digit_5 = extended(0x7C), digit_6 = extended(0x7D),
                  digit_7 = extended(0x7E), digit_8 = extended(0x7F), digit_9 = extended(0x80),
                  digit_0 = extended(0x81), minus = extended(0x82), equals = extended(0x83);
constexpr int32_t f1 = extended(0x68), f2 = extended(0x69), f3 = extended(0x6A),
                  f4 = extended(0x6B), f5 = extended(0x6C), f6 = extended(0x6D),
                  f7 = extended(0x6E), f8 = extended(0x6F), f9 = extended(0x70),
                  f10 = extended(0x71), f11 = extended(0x8B), f12 = extended(0x8C);
constexpr int32_t home = extended(0x97), up = extended(0x98), page_up = extended(0x99),
                  left = extended(0x9B), right = extended(0x9D), end = extended(0x9F),
                  down = extended(0xA0), page_down = extended(0xA1), insert = extended(0xA2),
                  delete_key = extended(0xA3);
} // namespace with_alt

} // namespace key_code
} // namespace gh
