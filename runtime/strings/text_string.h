// Text strings and temporaries. Every text value is a text_string descriptor whose bytes
// live in the string space (or the segment space, a literal, or fixed-length storage).
// Only the program thread (and start-up before it) creates and frees strings.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gh {

struct field_binding_record;

struct text_string {
    uint8_t* text;            // first byte; undefined when length is 0
    int32_t length;           // bytes
    uint8_t in_segment;       // bytes lie in the segment space
    uint16_t* segment_record; // (length, offset) record of a non-temporary segment string
    uint16_t segment_record_offset;
    int32_t list_index;   // slot in the string_list of its space
    uint8_t is_temporary; // owned by the temp_string_stack
    int32_t temp_index;   // slot in the temp_string_stack; 0 when none
    uint8_t is_fixed;     // fixed length; bytes belong to the variable
    uint8_t is_read_only; // bytes must not be written (literals)
    field_binding_record* field_binding;
};

// Makes the string storage ready (start-up, and tests that want a fresh heap).
// space_size is the initial string space size in bytes (1048576 at start-up).
void init_string_storage(std::size_t space_size = 1048576);

text_string* new_string(uint32_t length, bool temporary);
text_string* new_string_from_text(const char* zero_terminated);
// Descriptors over the caller's bytes, which are not copied. Null bytes make an empty string
// whatever the length says.
text_string* new_string_from_literal(const void* bytes, int32_t length);
text_string* new_fixed_string(uint8_t* storage, int32_t length, bool temporary);
text_string* new_segment_string(uint32_t length, bool temporary);
void free_string(text_string* s);
text_string* make_temporary(text_string* s);
text_string* assign_string(text_string* target, text_string* source);
text_string* concatenate(text_string* left, text_string* right);

// The count of the temp_string_stack; a routine records it on entry.
int32_t temp_mark();
// Frees every temporary above the mark and returns value unchanged.
int32_t release_temporaries(int32_t mark, int32_t value);

} // namespace gh
