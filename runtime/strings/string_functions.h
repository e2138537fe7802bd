// String functions. Ownership: a writable temporary (temporary, not fixed, not read-only,
// not in the segment space) is changed in place; any other argument is copied into a new
// temporary, and a temporary argument is freed after the copy.
#pragma once
#include <cstdint>

#include "runtime/strings/text_string.h"

namespace gh {

constexpr int32_t truth_true = -1;
constexpr int32_t truth_false = 0;

text_string* to_upper(text_string* s);
text_string* to_lower(text_string* s);
text_string* char_to_string(int32_t code);
text_string* left_part(text_string* s, int32_t count);
text_string* right_part(text_string* s, int32_t count);
text_string* mid_part(text_string* s, int32_t start, int32_t count, bool count_given);
text_string* spaces(int32_t count);
text_string* repeat_char(int32_t count, uint8_t byte);
int32_t char_code(text_string* s, int32_t position);
int32_t find_substring(int32_t start, text_string* text, text_string* pattern, bool start_given);
text_string* trim_left(text_string* s);
text_string* trim_right(text_string* s);
int32_t string_equal(text_string* a, text_string* b);
int32_t string_not_equal(text_string* a, text_string* b);

} // namespace gh
