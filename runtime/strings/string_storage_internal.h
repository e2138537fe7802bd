// Pieces of the string storage shared by its own source files; not for other libraries.
#pragma once
#include "runtime/strings/string_storage.h"

namespace gh::strings_internal {

// Critical errors of the string storage (all "Out of memory").
constexpr int32_t error_free_descriptor_stack = 508;
constexpr int32_t error_segment_list = 509;
constexpr int32_t error_string_list = 510;
constexpr int32_t error_temp_stack = 511;
constexpr int32_t error_string_space = 512;
constexpr int32_t error_segment_full = 513;
constexpr int32_t error_segment_records = 514;
constexpr int32_t error_segment_fixed_records = 515;

// The instance, made ready on first use if start-up has not done so.
string_storage& storage();

// A zero-filled descriptor: from the free stack first, else from the current block.
text_string* take_descriptor();
void release_descriptor(text_string* s);

byte_space& space_of(const text_string* s);
// The end that strings of the space must not pass: its size, or the segment record top.
std::size_t space_end(const byte_space& space);

// Appends a string to the list of its space (growing the list first when it is full).
void list_append(byte_space& space, text_string* s);
// Pushes a string onto the temp_string_stack and marks it temporary.
void temp_push(text_string* s);
// Marks a temporary's slot free and lowers the count over free top slots.
void temp_slot_release(text_string* s);

// True for strings that hold bytes of a space and a slot in its list.
inline bool in_space_list(const text_string* s) {
    return !s->is_fixed && !s->is_read_only;
}

// Writes (length, offset) into the string's segment record, when it has one.
void write_segment_record(const text_string* s);

} // namespace gh::strings_internal
