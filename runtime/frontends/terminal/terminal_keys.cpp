/*
 * Turns one key read from the terminal into the key-downs and key-ups the window's keyboard
 * callback would have produced. A character is mapped by from_character to a code and a Ctrl bit,
 * and a named key by its index into named_codes. The terminal's own modifier bits are then added,
 * and key_strokes_for wraps the key's down and up in presses and releases of the left Shift, Ctrl
 * and Alt keys.
 */
#include "runtime/frontends/terminal/terminal_keys.h"

#include "runtime/input/key_codes.h"

namespace gh {

namespace {

using platform::named_key;

namespace kc = key_code;

// The key code of each named key, in named_key's order.
constexpr int32_t named_codes[] = {
    kc::enter, kc::backspace, kc::tab,     kc::up,        kc::down,   kc::left,       kc::right,
    kc::home,  kc::end,       kc::page_up, kc::page_down, kc::insert, kc::delete_key, kc::f1,
    kc::f2,    kc::f3,        kc::f4,      kc::f5,        kc::f6,     kc::f7,         kc::f8,
    kc::f9,    kc::f10,       kc::f11,     kc::f12,
};
// Adding a named_key without a code here fails to compile instead of indexing past the table.
static_assert(sizeof named_codes / sizeof named_codes[0] == static_cast<int>(named_key::f12) + 1);

struct key_and_modifiers {
    int32_t code = 0;
    uint8_t modifiers = 0;
};

// A character as the window's keyboard callback has it.
key_and_modifiers from_character(char32_t c) {
    if (c == kc::enter || c == kc::escape || c == kc::tab) return {static_cast<int32_t>(c), 0};
    if (c == kc::backspace || c == kc::delete_char) return {kc::backspace, 0}; // ^H or ^?
    if (c == kc::line_feed) return {kc::enter, platform::modifier_ctrl};       // Ctrl+Enter, Ctrl+J
    if (c == 0) return {kc::space, platform::modifier_ctrl};
    // Ctrl+A to Ctrl+Z arrive as bytes 1 to 26; adding 96 gives the lowercase letter, so 1 becomes
    // 97, 'a'.
    if (c >= 1 && c <= 26) return {static_cast<int32_t>(c) + 96, platform::modifier_ctrl};
    if (c >= 28 && c <= 31) return {static_cast<int32_t>(c), platform::modifier_ctrl};
    if (c < kc::delete_char) return {static_cast<int32_t>(c), 0};
    // As the window has them: Latin-1 characters are their own bytes, any character beyond
    // the foreign code; the C1 controls are no keys.
    if (c >= 0xA0 && c <= 0xFF) return {static_cast<int32_t>(c), 0};
    if (c > 0xFF) return {kc::foreign_char, 0};
    // The C1 controls 0x80 to 0x9F end here with code 0, which key_strokes_for drops.
    return {};
}

} // namespace

std::vector<key_stroke> key_strokes_for(const platform::terminal_key& key) {
    using kind = platform::terminal_key::kind;
    key_and_modifiers k;
    if (key.what == kind::character) {
        // Ctrl+C gives Break alone, with no Ctrl strokes around it.
        if (key.character == 3) return {{kc::break_key, true}, {kc::break_key, false}};
        k = from_character(key.character);
        k.modifiers |= key.modifiers;
    } else if (key.what == kind::named) {
        k = {named_codes[static_cast<int>(key.key)], key.modifiers};
    }
    // Code 0 means no key: unmapped characters and kinds other than character or named give no
    // strokes.
    if (k.code == 0) return {};

    constexpr struct {
        uint8_t bit;
        int32_t code;
    } modifier_keys[] = {{platform::modifier_shift, kc::shift_left},
                         {platform::modifier_ctrl, kc::ctrl_left},
                         {platform::modifier_alt, kc::alt_left}};
    std::vector<key_stroke> strokes;
    for (const auto& m : modifier_keys)
        if (k.modifiers & m.bit) strokes.push_back({m.code, true});
    strokes.push_back({k.code, true});
    strokes.push_back({k.code, false});
    // Releases go in the reverse order of the presses: with Shift and Ctrl, the strokes run Shift
    // down, Ctrl down, key down, key up, Ctrl up, Shift up.
    for (int i = 2; i >= 0; --i)
        if (k.modifiers & modifier_keys[i].bit) strokes.push_back({modifier_keys[i].code, false});
    return strokes;
}

} // namespace gh
