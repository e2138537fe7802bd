/*
 * Converts between code points and UTF-8: append_utf8 encodes one code point, next_utf8 decodes
 * one character at a time, and cp437_as_utf8 maps each code page 437 byte through cp437_to_unicode
 * before encoding it.
 */
#include "runtime/fonts/utf8.h"

#include "runtime/fonts/fonts.h"

namespace gh {

void append_utf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t next_utf8(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    int length = 0;
    char32_t c = 0;
    // Lead bytes C0, C1 and F5 upward never start a sequence, which rules out two-byte overlong
    // forms early; the caller must keep at below text.size(), since the first byte is read
    // unchecked.
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        c = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        c = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        c = first & 0x07;
    }
    if (length == 0 || at + length > text.size()) return byte(at++);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return byte(at++);
        // Each continuation byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
        c = c << 6 | (byte(at + i) & 0x3F);
    }
    // Overlong forms and surrogates are no characters.
    if ((length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
        (length == 4 && (c < 0x10000 || c > 0x10FFFF)))
        return byte(at++);
    at += length;
    return c;
}

std::string cp437_as_utf8(std::string_view cp437) {
    std::string out;
    // A lower bound only: bytes whose table entry is 0x80 or above take two or three bytes each.
    out.reserve(cp437.size());
    for (const char c : cp437)
        append_utf8(cp437_to_unicode[static_cast<uint8_t>(c)], out);
    return out;
}

} // namespace gh
