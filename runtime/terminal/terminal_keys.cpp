#include "runtime/terminal/terminal_keys.h"

#include "runtime/input/key_codes.h"

namespace gh {

namespace {

using platform::named_key;

constexpr int32_t left_shift = 100304;
constexpr int32_t left_ctrl = 100306;
constexpr int32_t left_alt = 100308;
constexpr int32_t break_key = 100318;

// The key code of each named key, in named_key's order.
constexpr int32_t named_codes[] = {
    13,                                                                             // enter
    8,                                                                              // backspace
    9,                                                                              // tab
    0x4800,                                                                         // up
    0x5000,                                                                         // down
    0x4B00,                                                                         // left
    0x4D00,                                                                         // right
    0x4700,                                                                         // home
    0x4F00,                                                                         // end
    0x4900,                                                                         // page up
    0x5100,                                                                         // page down
    0x5200,                                                                         // insert
    0x5300,                                                                         // delete
    0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400, // F1-F10
    0x8500, 0x8600,                                                                 // F11, F12
};
static_assert(sizeof named_codes / sizeof named_codes[0] == static_cast<int>(named_key::f12) + 1);

struct key_and_modifiers {
    int32_t code = 0;
    uint8_t modifiers = 0;
};

// A character as the window's keyboard callback has it.
key_and_modifiers from_character(char32_t c) {
    if (c == 13 || c == 27 || c == 9) return {static_cast<int32_t>(c), 0};
    if (c == 8 || c == 127) return {8, 0};             // the Backspace key, as ^H or as ^?
    if (c == 10) return {13, platform::modifier_ctrl}; // Ctrl+Enter (and Ctrl+J)
    if (c == 0) return {32, platform::modifier_ctrl};
    if (c >= 1 && c <= 26) return {static_cast<int32_t>(c) + 96, platform::modifier_ctrl};
    if (c >= 28 && c <= 31) return {static_cast<int32_t>(c), platform::modifier_ctrl};
    if (c < 127) return {static_cast<int32_t>(c), 0};
    // As the window has them: Latin-1 characters are their own bytes, any character beyond
    // the "foreign" code; the C1 controls are no keys.
    if (c >= 0xA0 && c <= 0xFF) return {static_cast<int32_t>(c), 0};
    if (c > 0xFF) return {key_code::foreign_char, 0};
    return {};
}

} // namespace

std::vector<key_stroke> key_strokes_for(const platform::terminal_key& key) {
    using kind = platform::terminal_key::kind;
    key_and_modifiers k;
    if (key.what == kind::character) {
        if (key.character == 3) return {{break_key, true}, {break_key, false}};
        k = from_character(key.character);
        k.modifiers |= key.modifiers;
    } else if (key.what == kind::named) {
        k = {named_codes[static_cast<int>(key.key)], key.modifiers};
    }
    if (k.code == 0) return {};

    constexpr struct {
        uint8_t bit;
        int32_t code;
    } modifier_keys[] = {{platform::modifier_shift, left_shift},
                         {platform::modifier_ctrl, left_ctrl},
                         {platform::modifier_alt, left_alt}};
    std::vector<key_stroke> strokes;
    for (const auto& m : modifier_keys)
        if (k.modifiers & m.bit) strokes.push_back({m.code, true});
    strokes.push_back({k.code, true});
    strokes.push_back({k.code, false});
    for (int i = 2; i >= 0; --i)
        if (k.modifiers & modifier_keys[i].bit) strokes.push_back({modifier_keys[i].code, false});
    return strokes;
}

} // namespace gh
