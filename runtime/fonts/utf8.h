// Code page 437 text as UTF-8, for the front-ends that show text rather than pixels.
#pragma once
#include <string>

namespace gh {

// Appends the UTF-8 form of a code point.
void append_utf8(char32_t code_point, std::string& out);

} // namespace gh
