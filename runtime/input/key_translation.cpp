#include "runtime/input/key_translation.h"

namespace gh {

namespace {

constexpr uint16_t none = 0;        // the key makes no key-press entry
constexpr uint16_t itself = 0xFFFF; // the key's own code (character or two-byte code)

// One row per physical key. A character key lists both of its characters; they share the row
// pattern, and "itself" is each character's own byte. A two-byte key lists its code only. The
// normal value is always the code itself.
struct key_source_row {
    uint16_t code;  // character byte or two-byte code
    uint16_t other; // the key's second character, 0 for none
    uint8_t scan;
    uint16_t shift, ctrl, alt;
};

// clang-format off
constexpr key_source_row key_source_rows[] = {
    // code   other  scan  shift   ctrl    alt
    {'a',     'A',    30, itself, 0x0001, 0x1E00}, // A
    {'b',     'B',    48, itself, 0x0002, 0x3000}, // B
    {'c',     'C',    46, itself, 0x0003, 0x2E00}, // C
    {'d',     'D',    32, itself, 0x0004, 0x2000}, // D
    {'e',     'E',    18, itself, 0x0005, 0x1200}, // E
    {'f',     'F',    33, itself, 0x0006, 0x2100}, // F
    {'g',     'G',    34, itself, 0x0007, 0x2200}, // G
    {'h',     'H',    35, itself, 0x0008, 0x2300}, // H
    {'i',     'I',    23, itself, 0x0009, 0x1700}, // I
    {'j',     'J',    36, itself, 0x000A, 0x2400}, // J
    {'k',     'K',    37, itself, 0x000B, 0x2500}, // K
    {'l',     'L',    38, itself, 0x000C, 0x2600}, // L
    {'m',     'M',    50, itself, 0x000D, 0x3200}, // M
    {'n',     'N',    49, itself, 0x000E, 0x3100}, // N
    {'o',     'O',    24, itself, 0x000F, 0x1800}, // O
    {'p',     'P',    25, itself, 0x0010, 0x1900}, // P
    {'q',     'Q',    16, itself, 0x0011, 0x1000}, // Q
    {'r',     'R',    19, itself, 0x0012, 0x1300}, // R
    {'s',     'S',    31, itself, 0x0013, 0x1F00}, // S
    {'t',     'T',    20, itself, 0x0014, 0x1400}, // T
    {'u',     'U',    22, itself, 0x0015, 0x1600}, // U
    {'v',     'V',    47, itself, 0x0016, 0x2F00}, // V
    {'w',     'W',    17, itself, 0x0017, 0x1100}, // W
    {'x',     'X',    45, itself, 0x0018, 0x2D00}, // X
    {'y',     'Y',    21, itself, 0x0019, 0x1500}, // Y
    {'z',     'Z',    44, itself, 0x001A, 0x2C00}, // Z
    {'1',     '!',     2, itself, none,   0x7800}, // 1
    {'2',     '@',     3, itself, 0x0300, 0x7900}, // 2 (Ctrl gives the NUL key press)
    {'3',     '#',     4, itself, none,   0x7A00}, // 3
    {'4',     '$',     5, itself, none,   0x7B00}, // 4
    {'5',     '%',     6, itself, none,   0x7C00}, // 5
    {'6',     '^',     7, itself, 0x001E, 0x7D00}, // 6
    {'7',     '&',     8, itself, none,   0x7E00}, // 7
    {'8',     '*',     9, itself, none,   0x7F00}, // 8
    {'9',     '(',    10, itself, none,   0x8000}, // 9
    {'0',     ')',    11, itself, none,   0x8100}, // 0
    {'-',     '_',    12, itself, 0x001F, 0x8200}, // minus
    {'=',     '+',    13, itself, none,   0x8300}, // equals
    {'[',     '{',    26, itself, 0x001B, 0x1A00}, // left bracket
    {']',     '}',    27, itself, 0x001D, 0x1B00}, // right bracket
    {'\\',    '|',    43, itself, 0x001C, 0x2B00}, // backslash
    {';',     ':',    39, itself, none,   0x2700}, // semicolon
    {'\'',    '"',    40, itself, none,   0x2800}, // apostrophe
    {'`',     '~',    41, itself, none,   0x2900}, // grave accent
    {',',     '<',    51, itself, none,   0x3300}, // comma
    {'.',     '>',    52, itself, none,   0x3400}, // full stop
    {'/',     '?',    53, itself, none,   0x3500}, // slash
    {32,      0,      57, itself, 0x0020, none  }, // space
    {8,       0,      14, itself, 0x007F, 0x0E00}, // backspace
    {9,       0,      15, 0x0F00, 0x9400, none  }, // tab (Shift+Tab is the back-tab key)
    {13,      0,      28, itself, 0x000A, none  }, // Enter
    {27,      0,       1, itself, 0x001B, none  }, // Escape
    {0x3B00,  0,      59, 0x5400, 0x5E00, 0x6800}, // F1
    {0x3C00,  0,      60, 0x5500, 0x5F00, 0x6900}, // F2
    {0x3D00,  0,      61, 0x5600, 0x6000, 0x6A00}, // F3
    {0x3E00,  0,      62, 0x5700, 0x6100, 0x6B00}, // F4
    {0x3F00,  0,      63, 0x5800, 0x6200, 0x6C00}, // F5
    {0x4000,  0,      64, 0x5900, 0x6300, 0x6D00}, // F6
    {0x4100,  0,      65, 0x5A00, 0x6400, 0x6E00}, // F7
    {0x4200,  0,      66, 0x5B00, 0x6500, 0x6F00}, // F8
    {0x4300,  0,      67, 0x5C00, 0x6600, 0x7000}, // F9
    {0x4400,  0,      68, 0x5D00, 0x6700, 0x7100}, // F10
    {0x8500,  0,      87, 0x8500, 0x8900, 0x8B00}, // F11 (keeps its code with Shift)
    {0x8600,  0,      88, 0x8600, 0x8A00, 0x8C00}, // F12
    {0x4700,  0,      71, 0x4700, 0x7700, 0x9700}, // Home
    {0x4800,  0,      72, 0x4800, 0x8D00, 0x9800}, // Up
    {0x4900,  0,      73, 0x4900, 0x8400, 0x9900}, // Page Up
    {0x4B00,  0,      75, 0x4B00, 0x7300, 0x9B00}, // Left
    {0x4D00,  0,      77, 0x4D00, 0x7400, 0x9D00}, // Right
    {0x4F00,  0,      79, 0x4F00, 0x7500, 0x9F00}, // End
    {0x5000,  0,      80, 0x5000, 0x9100, 0xA000}, // Down
    {0x5100,  0,      81, 0x5100, 0x7600, 0xA100}, // Page Down
    {0x5200,  0,      82, 0x5200, 0x9200, 0xA200}, // Insert
    {0x5300,  0,      83, 0x5300, 0x9300, 0xA300}, // Delete
};
// clang-format on

constexpr uint16_t resolve(uint16_t value, uint16_t code) {
    return value == itself ? code : value;
}

constexpr void place(std::array<key_translation_row, 512>& table, const key_source_row& row,
                     uint16_t code) {
    const std::size_t index = code < 256 ? code : 256 + (code >> 8);
    table[index] = {row.scan, code, resolve(row.shift, code), resolve(row.ctrl, code),
                    resolve(row.alt, code)};
}

constexpr std::array<key_translation_row, 512> build_table() {
    std::array<key_translation_row, 512> table{};
    for (const key_source_row& row : key_source_rows) {
        place(table, row, row.code);
        if (row.other != 0) place(table, row, row.other);
    }
    return table;
}

} // namespace

constinit const std::array<key_translation_row, 512> key_translation_table = build_table();

} // namespace gh
