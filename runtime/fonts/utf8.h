// Code page 437 text as UTF-8, for the front-ends that show text rather than pixels.
#pragma once
#include <string>
#include <string_view>

namespace gh {

// Appends the UTF-8 form of a code point.
void append_utf8(char32_t code_point, std::string& out);

// The code point at `at`, moving `at` past its bytes; a byte that starts no valid sequence
// (a lone continuation byte, a cut, overlong or surrogate form) is taken alone, as its Latin-1
// character.
char32_t next_utf8(std::string_view text, std::size_t& at);

// Code page 437 bytes as the UTF-8 of the characters they show.
std::string cp437_as_utf8(std::string_view cp437);

} // namespace gh
