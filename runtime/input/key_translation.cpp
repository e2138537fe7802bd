/*
 * Builds, at compile time, a 512-row table that gives each key code its scan code and the
 * key-press value made with no modifier, Shift, Ctrl or Alt. key_source_rows lists one row per
 * physical key. build_table places each row under the key's code and, for character keys, again
 * under its second character, turning "itself" into whichever code is being placed. Rows 0 to 255
 * hold character codes, and rows 256 to 511 hold the two-byte codes indexed by their high byte.
 * Any row no source row reaches stays all zero, which the key-event code treats as an undefined
 * key.
 */
#include "runtime/input/key_translation.h"

#include "runtime/input/key_codes.h"

namespace gh {

namespace {

namespace sc = scan_code;
using namespace key_code; // the rows read as the keys they are

// The key-event code returns on a 0 value without pushing anything, so none in a column makes that
// modifier combination silent. Ctrl with most digits is an example.
constexpr uint16_t none = 0;        // the key makes no key-press entry
// A build-time marker only: resolve replaces it with the placed code, so the row for 'a' gets 'a'
// and the row for 'A' gets 'A' from the same shift column.
constexpr uint16_t itself = 0xFFFF; // the key's own code (character or two-byte code)

// The control character Ctrl makes of a character key.
constexpr uint16_t control(char c) {
    // This keeps the low five bits, as Ctrl does to ASCII characters: 'a' (0x61) gives 0x01, '['
    // (0x5B) gives 0x1B, and '^' (0x5E) gives 0x1E. The rows pass lowercase letters, so 'A' and
    // 'a' share their control value.
    return static_cast<uint16_t>(c & 0x1F);
}

// One row per physical key. A character key lists both of its characters; they share the row
// pattern, and "itself" is each character's own byte. A two-byte key lists its code only. The
// normal value is always the code itself.
struct key_source_row {
    // A value below 256 is a character and selects rows 0 to 255. A larger value is a two-byte
    // code whose high byte selects the row.
    uint16_t code;  // character byte or two-byte code
    // The character the same physical key gives with Shift, or 0 for keys with one character or a
    // two-byte code. It receives a copy of the row with itself resolved to this character.
    uint16_t other; // the key's second character, 0 for none
    // Both characters of a key share this scan code, so a release of 'A' or of 'a' records the
    // same release byte.
    uint8_t scan;
    // Each is none, itself or a literal key-press value; a value with a high byte set is pushed as
    // (0, high byte).
    uint16_t shift, ctrl, alt;
};

// clang-format off
constexpr key_source_row key_source_rows[] = {
  // code        other  scan               shift            ctrl                   alt
    {'a',        'A',   sc::a,             itself,          control('a'),          with_alt::key(sc::a)            }, // A
    {'b',        'B',   sc::b,             itself,          control('b'),          with_alt::key(sc::b)            }, // B
    {'c',        'C',   sc::c,             itself,          control('c'),          with_alt::key(sc::c)            }, // C
    {'d',        'D',   sc::d,             itself,          control('d'),          with_alt::key(sc::d)            }, // D
    {'e',        'E',   sc::e,             itself,          control('e'),          with_alt::key(sc::e)            }, // E
    {'f',        'F',   sc::f,             itself,          control('f'),          with_alt::key(sc::f)            }, // F
    {'g',        'G',   sc::g,             itself,          control('g'),          with_alt::key(sc::g)            }, // G
    {'h',        'H',   sc::h,             itself,          control('h'),          with_alt::key(sc::h)            }, // H
    {'i',        'I',   sc::i,             itself,          control('i'),          with_alt::key(sc::i)            }, // I
    {'j',        'J',   sc::j,             itself,          control('j'),          with_alt::key(sc::j)            }, // J
    {'k',        'K',   sc::k,             itself,          control('k'),          with_alt::key(sc::k)            }, // K
    {'l',        'L',   sc::l,             itself,          control('l'),          with_alt::key(sc::l)            }, // L
    {'m',        'M',   sc::m,             itself,          control('m'),          with_alt::key(sc::m)            }, // M
    {'n',        'N',   sc::n,             itself,          control('n'),          with_alt::key(sc::n)            }, // N
    {'o',        'O',   sc::o,             itself,          control('o'),          with_alt::key(sc::o)            }, // O
    {'p',        'P',   sc::p,             itself,          control('p'),          with_alt::key(sc::p)            }, // P
    {'q',        'Q',   sc::q,             itself,          control('q'),          with_alt::key(sc::q)            }, // Q
    {'r',        'R',   sc::r,             itself,          control('r'),          with_alt::key(sc::r)            }, // R
    {'s',        'S',   sc::s,             itself,          control('s'),          with_alt::key(sc::s)            }, // S
    {'t',        'T',   sc::t,             itself,          control('t'),          with_alt::key(sc::t)            }, // T
    {'u',        'U',   sc::u,             itself,          control('u'),          with_alt::key(sc::u)            }, // U
    {'v',        'V',   sc::v,             itself,          control('v'),          with_alt::key(sc::v)            }, // V
    {'w',        'W',   sc::w,             itself,          control('w'),          with_alt::key(sc::w)            }, // W
    {'x',        'X',   sc::x,             itself,          control('x'),          with_alt::key(sc::x)            }, // X
    {'y',        'Y',   sc::y,             itself,          control('y'),          with_alt::key(sc::y)            }, // Y
    {'z',        'Z',   sc::z,             itself,          control('z'),          with_alt::key(sc::z)            }, // Z
    {'1',        '!',   sc::digit_1,       itself,          none,                  with_alt::digit_1               }, // 1
    {'2',        '@',   sc::digit_2,       itself,          with_ctrl::digit_2,    with_alt::digit_2               }, // 2 (Ctrl gives the NUL key press)
    {'3',        '#',   sc::digit_3,       itself,          none,                  with_alt::digit_3               }, // 3
    {'4',        '$',   sc::digit_4,       itself,          none,                  with_alt::digit_4               }, // 4
    {'5',        '%',   sc::digit_5,       itself,          none,                  with_alt::digit_5               }, // 5
    {'6',        '^',   sc::digit_6,       itself,          control('^'),          with_alt::digit_6               }, // 6
    {'7',        '&',   sc::digit_7,       itself,          none,                  with_alt::digit_7               }, // 7
    {'8',        '*',   sc::digit_8,       itself,          none,                  with_alt::digit_8               }, // 8
    {'9',        '(',   sc::digit_9,       itself,          none,                  with_alt::digit_9               }, // 9
    {'0',        ')',   sc::digit_0,       itself,          none,                  with_alt::digit_0               }, // 0
    {'-',        '_',   sc::minus,         itself,          control('_'),          with_alt::minus                 }, // minus
    {'=',        '+',   sc::equals,        itself,          none,                  with_alt::equals                }, // equals
    {'[',        '{',   sc::left_bracket,  itself,          control('['),          with_alt::key(sc::left_bracket) }, // left bracket
    {']',        '}',   sc::right_bracket, itself,          control(']'),          with_alt::key(sc::right_bracket)}, // right bracket
    {'\\',       '|',   sc::backslash,     itself,          control('\\'),         with_alt::key(sc::backslash)    }, // backslash
    {';',        ':',   sc::semicolon,     itself,          none,                  with_alt::key(sc::semicolon)    }, // semicolon
    {'\'',       '"',   sc::apostrophe,    itself,          none,                  with_alt::key(sc::apostrophe)   }, // apostrophe
    {'`',        '~',   sc::grave,         itself,          none,                  with_alt::key(sc::grave)        }, // grave accent
    {',',        '<',   sc::comma,         itself,          none,                  with_alt::key(sc::comma)        }, // comma
    {'.',        '>',   sc::full_stop,     itself,          none,                  with_alt::key(sc::full_stop)    }, // full stop
    {'/',        '?',   sc::slash,         itself,          none,                  with_alt::key(sc::slash)        }, // slash
    {space,      0,     sc::space,         itself,          space,                 none                            }, // space
    {backspace,  0,     sc::backspace,     itself,          delete_char,           with_alt::key(sc::backspace)    }, // backspace
    {tab,        0,     sc::tab,           with_shift::tab, with_ctrl::tab,        none                            }, // tab (Shift+Tab is the back-tab key)
    {enter,      0,     sc::enter,         itself,          line_feed,             none                            }, // Enter
    {escape,     0,     sc::escape,        itself,          escape,                none                            }, // Escape
    {f1,         0,     sc::f1,            with_shift::f1,  with_ctrl::f1,         with_alt::f1                    }, // F1
    {f2,         0,     sc::f2,            with_shift::f2,  with_ctrl::f2,         with_alt::f2                    }, // F2
    {f3,         0,     sc::f3,            with_shift::f3,  with_ctrl::f3,         with_alt::f3                    }, // F3
    {f4,         0,     sc::f4,            with_shift::f4,  with_ctrl::f4,         with_alt::f4                    }, // F4
    {f5,         0,     sc::f5,            with_shift::f5,  with_ctrl::f5,         with_alt::f5                    }, // F5
    {f6,         0,     sc::f6,            with_shift::f6,  with_ctrl::f6,         with_alt::f6                    }, // F6
    {f7,         0,     sc::f7,            with_shift::f7,  with_ctrl::f7,         with_alt::f7                    }, // F7
    {f8,         0,     sc::f8,            with_shift::f8,  with_ctrl::f8,         with_alt::f8                    }, // F8
    {f9,         0,     sc::f9,            with_shift::f9,  with_ctrl::f9,         with_alt::f9                    }, // F9
    {f10,        0,     sc::f10,           with_shift::f10, with_ctrl::f10,        with_alt::f10                   }, // F10
    {f11,        0,     sc::f11,           f11,             with_ctrl::f11,        with_alt::f11                   }, // F11 (keeps its code with Shift)
    {f12,        0,     sc::f12,           f12,             with_ctrl::f12,        with_alt::f12                   }, // F12
    {home,       0,     sc::home,          home,            with_ctrl::home,       with_alt::home                  }, // Home
    {up,         0,     sc::up,            up,              with_ctrl::up,         with_alt::up                    }, // Up
    {page_up,    0,     sc::page_up,       page_up,         with_ctrl::page_up,    with_alt::page_up               }, // Page Up
    {left,       0,     sc::left,          left,            with_ctrl::left,       with_alt::left                  }, // Left
    {right,      0,     sc::right,         right,           with_ctrl::right,      with_alt::right                 }, // Right
    {end,        0,     sc::end,           end,             with_ctrl::end,        with_alt::end                   }, // End
    {down,       0,     sc::down,          down,            with_ctrl::down,       with_alt::down                  }, // Down
    {page_down,  0,     sc::page_down,     page_down,       with_ctrl::page_down,  with_alt::page_down             }, // Page Down
    {insert,     0,     sc::insert,        insert,          with_ctrl::insert,     with_alt::insert                }, // Insert
    {delete_key, 0,     sc::delete_key,    delete_key,      with_ctrl::delete_key, with_alt::delete_key            }, // Delete
};
// clang-format on

constexpr uint16_t resolve(uint16_t value, uint16_t code) {
    // Only the itself marker is replaced; none and literal values pass through unchanged.
    return value == itself ? code : value;
}

// The table is passed by reference so that build_table can fill one array in a constant-evaluated
// loop.
constexpr void place(std::array<key_translation_row, 512>& table, const key_source_row& row,
                     uint16_t code) {
    // 'A' (0x41) lands at 65, and a two-byte code 0x3B00 lands at 256 + 0x3B = 315. Since code is
    // 16 bits, the high byte is at most 255 and the index at most 511. A later row placed at the
    // same index replaces an earlier one.
    const std::size_t index = code < 256 ? code : 256 + (code >> 8);
    // The field order is scan, normal, shift, ctrl, alt, matching key_translation_row. The normal
    // value is always the placed code itself.
    table[index] = {row.scan, code, resolve(row.shift, code), resolve(row.ctrl, code),
                    resolve(row.alt, code)};
}

constexpr std::array<key_translation_row, 512> build_table() {
    // Value-initialised, so every row that is never placed has scan 0 and normal 0, the marks the
    // key-event code tests for an undefined key.
    std::array<key_translation_row, 512> table{};
    for (const key_source_row& row : key_source_rows) {
        place(table, row, row.code);
        // For example, the '1' row is placed again as '!', with normal and shift both '!', ctrl
        // none, and the same alt value and scan code.
        if (row.other != 0) place(table, row, row.other);
    }
    return table;
}

} // namespace

// constinit requires build_table to be evaluated at compile time. The table is therefore filled
// before any dynamic initialisation, and build_table and place must stay constexpr.
constinit const std::array<key_translation_row, 512> key_translation_table = build_table();

} // namespace gh
