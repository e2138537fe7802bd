// The emulated low memory: a zero-filled block standing for a PC's first megabyte.
// An offset into it is a linear PC address.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gh {

constexpr std::size_t low_memory_size = 1114099;

// Offsets used by the runtime.
constexpr std::size_t lm_shift_state_0 = 0x417; // shift and lock bits
constexpr std::size_t lm_shift_state_1 = 0x418; // left-hand keys, Pause, Insert key
constexpr std::size_t lm_key_head = 0x41A;      // key-press buffer head (relative to 0x400)
constexpr std::size_t lm_key_tail = 0x41C;      // key-press buffer tail (relative to 0x400)
constexpr std::size_t lm_key_slots = 0x41E;     // 16 slots of (ascii, scan)
constexpr std::size_t lm_tick_count = 0x46C;    // three bytes, least significant first
constexpr std::size_t lm_shift_state_2 = 0x496; // right-hand keys
constexpr std::size_t lm_segment_space = 0x500; // 64 KiB segment space of the string heap
constexpr std::size_t lm_text_video = 0xB8000;  // 64 KiB colour text video area

// The block itself; lives for the whole process.
uint8_t* low_memory();

// Zero-fills the whole block (start-up, and tests that want a fresh runtime).
void clear_low_memory();

} // namespace gh
