/*
 * Turns numbers into the runtime's temporary strings. The float path prints through %E to learn
 * the significant digits and the decimal exponent, then chooses exponent or fixed notation. The
 * integer paths print a blank or a minus sign, then the digits.
 */
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "runtime/strings/number_format.h"

namespace gh {

namespace {

// A length of 0 gives an empty temporary and copies nothing.
text_string* temporary_of(const char* bytes, int length) {
    text_string* s = new_string(static_cast<uint32_t>(length), true);
    if (length > 0) std::memcpy(s->text, bytes, static_cast<std::size_t>(length));
    return s;
}

} // namespace

text_string* number_to_text(float value) {
    // Exponent form, laid out as: sign, digit, point, six digits, "E", sign, three digits.
    char e_form[32];
    int n = std::snprintf(e_form, sizeof e_form, "% .6E", static_cast<double>(value));
    // Only 13 or 14 characters mean a finite value with a two- or three-digit exponent. Anything
    // else, such as infinity or NaN, is returned as printed.
    if (n != 13 && n != 14) return temporary_of(e_form, n > 0 && n < 32 ? n : 0); // INF, NAN
    // Pads a two-digit exponent to three, so it always sits at 11 to 13. For example "
    // 1.500000E+05" becomes " 1.500000E+005".
    if (n == 13) {
        std::memmove(e_form + 12, e_form + 11, 2);
        e_form[11] = '0';
        e_form[14] = '\0';
    }

    // Significant digits: seven, less the trailing zeros of the mantissa.
    int digits = 7;
    // Counts trailing zeros from the right, skipping the point at index 2. For example 1.500000
    // keeps 2 digits.
    for (int pos = 8; pos >= 1; --pos) {
        if (pos == 2) continue;
        if (e_form[pos] != '0') break;
        --digits;
    }
    if (digits == 0) return temporary_of(" 0", 2);

    int exponent = (e_form[11] - '0') * 100 + (e_form[12] - '0') * 10 + (e_form[13] - '0');
    if (e_form[10] == '-') exponent = -exponent;

    char text[32];
    int length = 0;
    // For example 1.5E7 prints " 1.5E+07", and 1.5E-8 (exponent -8, 2 digits) prints " 1.5E-08". A
    // single digit has no point: " 1E+07".
    if (exponent >= 7 || exponent - digits < -8) {
        length = digits > 1 ? digits + 2 : 2;
        std::memcpy(text, e_form, static_cast<std::size_t>(length));
        text[length++] = 'E';
        text[length++] = e_form[10];
        const int exponent_digits = (exponent >= 100 || exponent <= -100) ? 3 : 2;
        std::memcpy(text + length, e_form + 14 - exponent_digits,
                    static_cast<std::size_t>(exponent_digits));
        length += exponent_digits;
    } else {
        // For example 0.125 has 3 digits and exponent -1, so it gets 3 decimals. That prints "
        // 0.125", which becomes " .125".
        int decimals = digits - exponent - 1;
        if (decimals < 0) decimals = 0;
        if (decimals > 7) decimals = 7;
        length = std::snprintf(text, sizeof text, "% .*f", decimals, static_cast<double>(value));
        if (length < 0 || length >= static_cast<int>(sizeof text)) length = 0;
        // Magnitudes below 1 drop the zero before the point.
        if (length > 1 && text[1] == '0') {
            std::memmove(text + 1, text + 2, static_cast<std::size_t>(length - 1));
            --length;
        }
    }
    return temporary_of(text, length);
}

text_string* number_to_text(int64_t value) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "% " PRIi64, value);
    return temporary_of(text, length);
}

text_string* number_to_text_unsigned(uint64_t value) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, " %" PRIu64, value);
    return temporary_of(text, length);
}

} // namespace gh
