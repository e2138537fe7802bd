// Key codes with a meaning of their own. Characters are their byte (1..255), extended keys
// their scan code x 256; the rest are named here.
#pragma once
#include <cstdint>

namespace gh::key_code {

constexpr int32_t zero_char = 200013; // the character 0 (code 0 means "no key")
constexpr int32_t insert = 0x5200;
constexpr int32_t delete_key = 0x5300;
// A character the 8-bit code page cannot hold (a Cyrillic letter, the euro sign). An extended
// code no PC key makes: it is a key like any other, and no text takes it.
constexpr int32_t foreign_char = 0xFF00;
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
constexpr int32_t break_key = 100318;
constexpr int32_t scroll_lock_on = 200011; // never an event: Scroll Lock is on
constexpr int32_t insert_mode = 200012;    // never an event: insert mode is on

} // namespace gh::key_code
