// Turning numbers into text: plainly, and by a digit template.
#pragma once
#include <cstdint>

#include "runtime/strings/text_string.h"

namespace gh {

// Single precision with the fewest digits that show its value, with a leading blank for
// non-negative values. Returns a new temporary.
text_string* number_to_text(float value);
// The plain forms of the integer kinds: a blank or "-", then the digits.
text_string* number_to_text(int64_t value);
text_string* number_to_text_unsigned(uint64_t value);

// Lays a value out in the template from position start (0-based), appending to destination.
// Returns the template position where the next value's field starts, or 0.
int32_t print_using(text_string* templ, float value, int32_t start, text_string* destination);
int32_t print_using(text_string* templ, double value, int32_t start, text_string* destination);
int32_t print_using(text_string* templ, int64_t value, int32_t start, text_string* destination);
int32_t print_using_unsigned(text_string* templ, uint64_t value, int32_t start,
                             text_string* destination);
int32_t print_using(text_string* templ, text_string* value, int32_t start,
                    text_string* destination);

} // namespace gh
