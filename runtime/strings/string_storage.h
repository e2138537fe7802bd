// The string storage behind text_string: descriptor blocks and their free stack, the string
// space, the segment space and the temp_string_stack. One process-wide instance, reset by
// init_string_storage. Program thread only; nothing here is locked.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/strings/text_string.h"

namespace gh {

// Descriptors are handed out from zero-filled blocks of this many, never one by one.
constexpr int32_t descriptor_block_size = 65536;
// Slack left behind every new string so that a variable that grows a little stays put.
constexpr std::size_t string_slack = 32;
constexpr std::size_t segment_space_size = 65536;
// The first bytes of the segment space never hold strings.
constexpr std::size_t segment_string_start = 256;

// A slot of a released string in a string_list or the temp_string_stack.
inline text_string* const free_slot_marker = reinterpret_cast<text_string*>(~uintptr_t{0});

// Live strings of one space in order of position; capacity is the highest slot index.
struct string_list {
    text_string** slots = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

// One space of string bytes. For the string space `limit` is its size; for the segment
// space it is the record top (records are stacked downward from the end).
struct byte_space {
    uint8_t* base = nullptr;
    std::size_t size = 0;
    std::size_t start = 0;      // first offset that holds strings
    std::size_t used = 0;       // offset of the first byte that no string occupies
    std::size_t record_top = 0; // segment space only
    string_list list;
};

struct string_storage {
    // Descriptor blocks; only the last one hands out fresh descriptors.
    text_string** blocks = nullptr;
    int32_t block_count = 0;
    int32_t block_capacity = 0;
    int32_t block_taken = 0; // descriptors taken from the last block
    // Released descriptors, reused before fresh ones.
    text_string** free_descriptors = nullptr;
    int32_t free_count = 0;
    int32_t free_capacity = 0;

    byte_space string_space;
    byte_space segment_space;

    // temp_string_stack: slot 0 is a sentinel, so the count starts at 1.
    string_list temp_stack;
};

// The process's string storage (tests inspect it).
const string_storage& string_storage_state();

// Moves the live strings of the string space down over gaps wider than the slack and grows
// the block when less than `needed` bytes (plus room to breathe) would remain.
void compact_string_space(std::size_t needed);
// Packs the live strings of the segment space from its string start; critical error 513
// when the record top is still below used + needed.
void compact_segment_space(std::size_t needed);

// The segment space record top, recorded on entry by a procedure and restored before it
// returns (its records are released all at once that way).
uint32_t segment_record_top();
void restore_segment_record_top(uint32_t top);

// The writable temporary of the string functions: only such a string may change in place.
inline bool is_writable_temporary(const text_string* s) {
    return s->is_temporary && !s->is_fixed && !s->is_read_only && !s->in_segment;
}

} // namespace gh
