// The key translation table: what a key-down puts into the key-press buffer, by modifier.
#pragma once
#include <array>
#include <cstdint>

namespace gh {

struct key_translation_row {
    uint8_t scan;    // PC set-1 scan code; 0 for an undefined row
    uint16_t normal; // each value: 0 = no entry; a bit of 0xFF00 set = (0, value >> 8);
    uint16_t shift;  // else (value, scan)
    uint16_t ctrl;
    uint16_t alt;
};

// Rows 0..255 for the character codes, 256 + (code >> 8) for the two-byte codes.
extern const std::array<key_translation_row, 512> key_translation_table;

// The row of a key code below 65536.
inline const key_translation_row& key_translation(int32_t code) {
    return key_translation_table[code < 256 ? code : 256 + (code >> 8)];
}

} // namespace gh
