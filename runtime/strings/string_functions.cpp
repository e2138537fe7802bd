/*
 * Implements the string functions on `text_string` descriptors; positions are 1-based and truth
 * values are -1 and 0. Each function that returns a string returns the argument itself, the
 * argument shortened or changed in place when it is a writable temporary, or a new temporary from
 * `new_string`. `part_of` and `copy_part` make that choice for the substring and trim functions.
 * `char_to_string` and `char_code` return a neutral value while an error is pending, and raise
 * `illegal_function_call` on an out-of-range argument.
 */
#include "runtime/strings/string_functions.h"

#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/strings/string_storage.h"

namespace gh {

namespace {

// A new temporary holding `length` bytes of s from `from`; a temporary s is freed after the
// copy (it is not writable, or it would have been changed in place).
text_string* copy_part(text_string* s, int32_t from, int32_t length) {
    text_string* result = new_string(static_cast<uint32_t>(length), true);
    // s->text is read after new_string, which may have moved it.
    if (length > 0) std::memcpy(result->text, s->text + from, static_cast<std::size_t>(length));
    // A non-temporary source is left to its owner; only a temporary is released here, once its
    // bytes have been copied.
    if (s->is_temporary) free_string(s);
    return result;
}

// The bytes from..from+length of s: s itself when that is all of it, s cut in place when it
// is a writable temporary, else a copy.
text_string* part_of(text_string* s, int32_t from, int32_t length) {
    // The whole string is wanted, so nothing is copied or freed and the caller gets back the same
    // descriptor.
    if (from == 0 && length == s->length) return s;
    if (is_writable_temporary(s)) {
        // Cutting in place only moves the text pointer: "HELLO" with from 1, length 3 becomes
        // text+1, length 3, that is "ELL".
        s->text += from;
        s->length = length;
        return s;
    }
    return copy_part(s, from, length);
}

// Shifts each byte in first..last by delta, so 'a'..'z' with -32 gives 'A'..'Z' and other bytes
// stay as they are.
text_string* change_case(text_string* s, uint8_t first, uint8_t last, int delta) {
    if (s->length == 0) return s;
    // `copy_part` is used here instead of `part_of` because a full-length `part_of` would return s
    // itself, and the loop would then change the caller's string.
    text_string* work = is_writable_temporary(s) ? s : copy_part(s, 0, s->length);
    for (int32_t i = 0; i < work->length; ++i) {
        const uint8_t c = work->text[i];
        if (c >= first && c <= last) work->text[i] = static_cast<uint8_t>(c + delta);
    }
    return work;
}

text_string* filled(int32_t count, uint8_t byte) {
    // A negative count yields an empty temporary.
    if (count < 0) count = 0;
    text_string* s = new_string(static_cast<uint32_t>(count), true);
    if (count > 0) std::memset(s->text, byte, static_cast<std::size_t>(count));
    return s;
}

} // namespace

text_string* to_upper(text_string* s) {
    return change_case(s, 'a', 'z', -32);
}

text_string* to_lower(text_string* s) {
    return change_case(s, 'A', 'Z', 32);
}

text_string* char_to_string(int32_t code) {
    // An error already pending gives an empty temporary without raising a second error.
    if (error_pending()) return new_string(0, true);
    if (code < 0 || code > 255) {
        raise_error(runtime_error::illegal_function_call);
        return new_string(0, true);
    }
    text_string* s = new_string(1, true);
    s->text[0] = static_cast<uint8_t>(code);
    return s;
}

text_string* left_part(text_string* s, int32_t count) {
    // Clamps count to 0..length; "ABC" with count 10 becomes 3, and `part_of` then returns s
    // itself.
    if (count > s->length) count = s->length;
    if (count < 0) count = 0;
    return part_of(s, 0, count);
}

text_string* right_part(text_string* s, int32_t count) {
    if (count > s->length) count = s->length;
    if (count < 0) count = 0;
    // "HELLO" with count 2 starts at offset 3 and gives "LO".
    return part_of(s, s->length - count, count);
}

text_string* mid_part(text_string* s, int32_t start, int32_t count, bool count_given) {
    const int32_t length = s->length;
    if (count_given) {
        // A start below 1 uses up part of the count: start 0, count 3 becomes start 1, count 3 -
        // (1 - 0) = 2.
        if (start < 1) {
            // Widened: a start far below 1 must not wrap the shortened count around.
            const int64_t shortened =
                static_cast<int64_t>(count) - (1 - static_cast<int64_t>(start));
            count = shortened < 0 ? 0 : static_cast<int32_t>(shortened);
            start = 1;
        }
        // An empty result from a zero-length s comes back as s itself, through `part_of`'s
        // whole-string case.
        if (count < 1 || start > length) return part_of(s, 0, 0);
        // Keeps the part inside the string: length 5, start 4, count 9 gives count 5 - 4 + 1 = 2.
        if (count > length - start + 1) count = length - start + 1;
        return part_of(s, start - 1, count);
    }
    // With no count, the part runs from start to the end of s.
    if (start < 1) start = 1;
    if (start > length) return part_of(s, 0, 0);
    return part_of(s, start - 1, length - start + 1);
}

text_string* spaces(int32_t count) {
    return filled(count, ' ');
}

text_string* repeat_char(int32_t count, uint8_t byte) {
    return filled(count, byte);
}

int32_t char_code(text_string* s, int32_t position) {
    if (error_pending()) return 0;
    // Returns the byte as 0..255, or 0 after raising the error.
    if (position < 1 || position > s->length) {
        raise_error(runtime_error::illegal_function_call);
        return 0;
    }
    return s->text[position - 1];
}

int32_t find_substring(int32_t start, text_string* text, text_string* pattern, bool start_given) {
    if (!start_given) start = 1;
    // Empty text gives 0, even for an empty pattern.
    if (text->length == 0) return 0;
    if (start <= 0) {
        // With start at or below 0, an empty pattern gives 0, and any other pattern searches from
        // 1.
        if (pattern->length == 0) return 0;
        start = 1;
    }
    if (start > text->length) return 0;
    // An empty pattern matches at the start position itself.
    if (pattern->length == 0) return start;
    // Widened so that a start near the int32 limit cannot overflow; the pattern no longer fits in
    // the rest of the text.
    if (static_cast<int64_t>(start) + pattern->length - 1 > text->length) return 0;

    const uint8_t first = pattern->text[0];
    const uint8_t* end = text->text + text->length;
    const uint8_t* p = text->text + (start - 1);
    while (end - p >= pattern->length) {
        // `memchr` skips to the next copy of the pattern's first byte, and `memcmp` then tests the
        // whole pattern there.
        const void* hit = std::memchr(p, first, static_cast<std::size_t>(end - p));
        if (!hit) return 0;
        p = static_cast<const uint8_t*>(hit);
        // The candidate is too close to the end for the whole pattern to fit.
        if (end - p < pattern->length) return 0;
        if (std::memcmp(p, pattern->text, static_cast<std::size_t>(pattern->length)) == 0)
            return static_cast<int32_t>(p - text->text) + 1;
        ++p;
    }
    return 0;
}

text_string* trim_left(text_string* s) {
    // With no leading blank, s is returned untouched and nothing is copied.
    if (s->length == 0 || s->text[0] != ' ') return s;
    int32_t blanks = 0;
    // An all-blank string ends with blanks == length, which gives an empty part.
    while (blanks < s->length && s->text[blanks] == ' ')
        ++blanks;
    return part_of(s, blanks, s->length - blanks);
}

text_string* trim_right(text_string* s) {
    // With no trailing blank, s is returned untouched.
    if (s->length == 0 || s->text[s->length - 1] != ' ') return s;
    int32_t kept = s->length;
    while (kept > 0 && s->text[kept - 1] == ' ')
        --kept;
    return part_of(s, 0, kept);
}

int32_t string_equal(text_string* a, text_string* b) {
    // Strings of different lengths are never equal; two empty strings are equal without calling
    // `memcmp`.
    if (a->length != b->length) return truth_false;
    if (a->length == 0) return truth_true;
    return std::memcmp(a->text, b->text, static_cast<std::size_t>(a->length)) == 0 ? truth_true
                                                                                   : truth_false;
}

int32_t string_not_equal(text_string* a, text_string* b) {
    return string_equal(a, b) == truth_true ? truth_false : truth_true;
}

} // namespace gh
