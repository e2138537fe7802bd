// The digit-template engine: numeric fields (#.,+-$$**^^^^), string fields (& ! \ \), the
// "_" escape and literal characters, for single, double, integer and string values.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/core/errors.h"
#include "runtime/strings/number_format.h"

namespace gh {

namespace {

// The magnitude as decimal digits times a power of ten. "% .255E" gives 256 digits; one
// more may appear when rounding carries out of the first digit.
constexpr int digit_capacity = 260;

// The value is the digits read as an integer times ten to the exponent, so 12.5 is "125" with
// exponent -1. After drop_trailing_zeros, only a lone "0" ends in zero.
struct digit_string {
    char digits[digit_capacity];
    int count = 0;
    int64_t exponent = 0; // the digits read as an integer, times 10 to this power
    bool negative = false;
};

// The value to lay out: a number as a digit string, or a string.
struct using_value {
    // is_string picks the half in use: number for numeric fields, text and length for string
    // fields.
    bool is_string = false;
    digit_string number;
    // E for single and integer values, D for double. It is written before the exponent in caret
    // fields.
    char exponent_letter = 'E';
    const uint8_t* text = nullptr;
    int32_t length = 0;
};

// At least one digit stays, so zero remains "0". For example 1500 becomes "15" with exponent 2.
void drop_trailing_zeros(digit_string& d) {
    while (d.count > 1 && d.digits[d.count - 1] == '0') {
        --d.count;
        ++d.exponent;
    }
}

// Reads " d.dddE+xx" (sign position, digits, point, digits, exponent). False for anything
// else (infinities, not-a-number).
bool digits_from_exponent_form(const char* text, digit_string& d) {
    // The first character is the sign position that "% .255E" writes: a blank or a minus.
    if (text[0] != ' ' && text[0] != '-') return false;
    d.negative = text[0] == '-';
    int pos = 1;
    if (text[pos] < '0' || text[pos] > '9') return false;
    d.count = 0;
    d.exponent = 0;
    // Digits past room are dropped, leaving space for the digit a carry adds in round_up_at.
    // Dropped digits before the point still count as powers of ten; after the point they are
    // simply skipped.
    const int room = digit_capacity - 4;
    while (text[pos] >= '0' && text[pos] <= '9') {
        if (d.count < room)
            d.digits[d.count++] = text[pos];
        else
            ++d.exponent;
        ++pos;
    }
    if (text[pos] == '.') {
        ++pos;
        while (text[pos] >= '0' && text[pos] <= '9') {
            if (d.count < room) {
                d.digits[d.count++] = text[pos];
                --d.exponent;
            }
            ++pos;
        }
    }
    if (text[pos] != 'E' && text[pos] != 'e') return false;
    ++pos;
    const bool negative_exponent = text[pos] == '-';
    if (text[pos] == '+' || text[pos] == '-') ++pos;
    if (text[pos] < '0' || text[pos] > '9') return false;
    int64_t e = 0;
    // Stops at 100000 to keep e bounded.
    while (text[pos] >= '0' && text[pos] <= '9' && e < 100000)
        e = e * 10 + (text[pos++] - '0');
    d.exponent += negative_exponent ? -e : e;
    drop_trailing_zeros(d);
    return true;
}

bool digits_from_double(double value, digit_string& d) {
    char text[320];
    // A failed or cut-off print counts as an invalid value.
    const int n = std::snprintf(text, sizeof text, "% .255E", value);
    if (n <= 0 || n >= static_cast<int>(sizeof text)) return false;
    return digits_from_exponent_form(text, d);
}

void digits_from_magnitude(uint64_t magnitude, bool negative, digit_string& d) {
    char text[32];
    // The magnitude is unsigned, so the most negative int64 arrives already negated and prints in
    // full.
    const int n = std::snprintf(text, sizeof text, "%" PRIu64, magnitude);
    d.count = n;
    std::memcpy(d.digits, text, static_cast<std::size_t>(n));
    d.exponent = 0;
    d.negative = negative;
    drop_trailing_zeros(d);
}

// Keeps the first `kept` digits and adds one at the last of them, carrying through nines.
void round_up_at(digit_string& d, int kept) {
    // For example "1999" kept at 3 becomes "200" with exponent 1. "9995" kept at 3 becomes "000",
    // then "1000" with count 4.
    d.exponent += d.count - kept;
    d.count = kept;
    int k = kept - 1;
    while (k >= 0 && d.digits[k] == '9')
        d.digits[k--] = '0';
    if (k >= 0) {
        ++d.digits[k];
    } else {
        std::memmove(d.digits + 1, d.digits, static_cast<std::size_t>(d.count));
        d.digits[0] = '1';
        ++d.count;
    }
}

// Rounds half up at digit index j (the first digit not shown). True when it changed the
// digits.
bool round_at(digit_string& d, int64_t j) {
    // A j below 0 means the hidden place lies above every digit. A j at or past count means all
    // digits show. Otherwise a digit of 5 or more rounds up, as 1.25 with j 2 gives 1.3.
    if (j < 0 || j >= d.count || d.digits[j] < '5') return false;
    round_up_at(d, static_cast<int>(j));
    return true;
}

struct numeric_field {
    int64_t integer_positions = 0;  // I
    int64_t fraction_positions = 0; // F
    bool point = false, comma = false, star = false, dollar = false;
    bool leading_plus = false, trailing_plus = false, trailing_minus = false;
    int exponent_width = 0; // E: 0, 2 or 3
    std::size_t end = 0;
};

bool starts_with(const std::string& t, std::size_t i, const char* what) {
    const std::size_t n = std::strlen(what);
    return i + n <= t.size() && t.compare(i, n, what) == 0;
}

bool parse_numeric_field(const std::string& t, std::size_t i, numeric_field& f) {
    // 0 is the start, 1 follows a leading +, 2 is in the integer part, 3 follows the point, 4
    // follows the carets. Each mark is taken only in the states listed for it.
    int state = 0;
    f = numeric_field{};
    while (i < t.size()) {
        const char c = t[i];
        // A trailing sign ends the field at once, and only after a digit, point or carets.
        if (state >= 2 && state <= 4 && c == '+') {
            f.trailing_plus = true;
            ++i;
            break;
        }
        if (state >= 2 && state <= 4 && c == '-') {
            f.trailing_minus = true;
            ++i;
            break;
        }
        // Five carets are tried before four, so ^^^^^ gives a three-digit exponent.
        if (state >= 2 && state <= 3 && starts_with(t, i, "^^^^^")) {
            f.exponent_width = 3;
            state = 4;
            i += 5;
        } else if (state >= 2 && state <= 3 && starts_with(t, i, "^^^^")) {
            f.exponent_width = 2;
            state = 4;
            i += 4;
        } else if (state == 3 && c == '#') {
            ++f.fraction_positions;
            ++i;
        } else if (state == 2 && c == ',') {
            f.comma = true;
            ++f.integer_positions;
            ++i;
        } else if (state <= 2 && c == '#') {
            ++f.integer_positions;
            state = 2;
            ++i;
        } else if (state <= 2 && c == '.') {
            f.point = true;
            state = 3;
            ++i;
        } else if (state <= 1 && starts_with(t, i, "**$")) {
            f.star = f.dollar = true;
            f.integer_positions = 2;
            state = 2;
            i += 3;
        } else if (state <= 1 && starts_with(t, i, "**")) {
            f.star = true;
            f.integer_positions = 2;
            state = 2;
            i += 2;
        } else if (state <= 1 && starts_with(t, i, "$$")) {
            f.dollar = true;
            f.integer_positions = 1;
            state = 2;
            i += 2;
        } else if (state == 0 && c == '+') {
            f.leading_plus = true;
            state = 1;
            ++i;
        } else {
            break;
        }
    }
    f.end = i;
    // "+" or "." alone is no field. ".#" is one.
    return state >= 2 && (f.integer_positions != 0 || f.fraction_positions != 0);
}

// Width of the string field at i ("&" is -1, meaning the whole string), or 0 for none.
int64_t string_field_width(const std::string& t, std::size_t i) {
    if (t[i] == '&') return -1;
    if (t[i] == '!') return 1;
    if (t[i] != '\\') return 0;
    std::size_t j = i + 1;
    while (j < t.size() && t[j] == ' ')
        ++j;
    if (j < t.size() && t[j] == '\\') return static_cast<int64_t>(j - i + 1);
    return 0;
}

char digit_at(const digit_string& d, int64_t& next) {
    // Past the last digit it yields zeros, still advancing next so positions stay counted.
    return next < d.count ? d.digits[next++] : (++next, '0');
}

void write_trailing_signs(const numeric_field& f, bool negative, std::string& out) {
    if (f.trailing_plus) out += negative ? '-' : '+';
    if (f.trailing_minus) out += negative ? '-' : ' ';
}

// One pass of a fixed-form field; returns the index of the first digit not shown.
int64_t lay_out_fixed(const numeric_field& f, const digit_string& d, std::string& out) {
    // For example ###.## with 12.345: the first pass writes " 12.34" and returns 4, the index of
    // the 5. round_at makes "1235" with exponent -2, and the second pass writes " 12.35".
    int64_t I = f.integer_positions;
    const int64_t F = f.fraction_positions;
    bool sign_position = false;
    // Without any sign marker, a negative number gives one integer position to its minus sign.
    if (d.negative && !f.leading_plus && !f.trailing_plus && !f.trailing_minus) {
        --I;
        sign_position = true;
    }
    int64_t W = 0;
    if (f.comma) {
        W = I;
        I -= I / 4; // comma positions are not digits
    }
    int64_t x = d.exponent;
    // A lone zero before the point does not need an integer position.
    if (I == 0 && d.count + x == 1 && d.digits[0] == '0') --x;
    int64_t T = d.count + x;
    const int64_t first_shown_place = T; // digits of the integer part, may be negative
    bool overflow = false;
    // More integer digits than positions widen the field, and a % marks it. For example 1234 in ##
    // gives %1234.
    if (I < T) {
        I = T;
        overflow = true;
        if (f.comma) W = (I - 1) / 3 + I;
    }
    if (!f.comma) W = I;
    // Z is the number of zeros between the point and the first digit. For example 0.05 has T -1,
    // so Z is 1.
    const int64_t Z = T < 0 ? -T : 0;
    if (f.comma) T += (T - 1) / 3;
    if (T < 0) T = 0;
    int64_t P = W - T;
    if (P < 0) P = 0;
    // A field with room but no integer digits shows one 0 before the point. For example 0.5 in
    // ##.# gives " 0.5".
    const bool zero_before_point = T == 0 && P > 0;
    if (zero_before_point) --P;

    if (overflow) out += '%';
    if (f.leading_plus) out += d.negative ? '-' : '+';
    out.append(static_cast<std::size_t>(P), f.star ? '*' : ' ');
    if (sign_position) out += '-';
    if (f.dollar) out += '$';
    if (zero_before_point) out += '0';
    int64_t next = 0;
    for (int64_t k = 0; k < T; ++k) {
        // Counted from the right of the T slots, every fourth is a comma. For example 1234567 has
        // T 9 and prints 1,234,567.
        if (f.comma && (T - k) % 4 == 0)
            out += ',';
        else
            out += digit_at(d, next);
    }
    if (f.point) out += '.';
    for (int64_t k = 0; k < F; ++k)
        out += k < Z ? '0' : digit_at(d, next);
    write_trailing_signs(f, d.negative, out);
    // The first place not shown is 10^-(F+1); its digit index follows from the integer part.
    return first_shown_place + F;
}

// One pass of an exponent field; returns the index of the first digit not shown.
int64_t lay_out_exponent(const numeric_field& f, const digit_string& d, char letter,
                         std::string& out) {
    int64_t I = f.integer_positions;
    int64_t F = f.fraction_positions;
    bool point = f.point;
    const bool sign_marker = f.leading_plus || f.trailing_plus || f.trailing_minus;
    bool sign_position = false;
    char sign_char = ' ';
    // Without a sign marker, one position goes to the sign: an integer one, else a fraction one. A
    // fraction left empty drops the point and uses one integer digit instead.
    if (!sign_marker) {
        sign_position = true;
        if (I > 0) {
            --I;
        } else if (F > 0 && --F == 0) {
            point = false;
            I = 1;
        }
        if (d.negative) {
            sign_char = '-';
        } else if (I == 0) {
            if (F > 0) {
                sign_char = '0';
            } else {
                sign_position = false;
                I = 1;
            }
        }
    }
    bool overflow = false;
    // With no digit positions, one digit is forced and % marks the overflow.
    if (I == 0 && F == 0) {
        overflow = true;
        I = 1;
    }
    // The first digit lands in the leftmost integer position. For example 12345 in ##.##^^^^ keeps
    // 1 integer digit after the sign, so the exponent is 4 and the field shows " 1.23E+04".
    const int64_t shown_exponent = (d.count + d.exponent - 1) - (I - 1);
    char exponent_digits[24];
    const uint64_t magnitude = shown_exponent < 0 ? static_cast<uint64_t>(-shown_exponent)
                                                  : static_cast<uint64_t>(shown_exponent);
    int n = std::snprintf(exponent_digits, sizeof exponent_digits, "%0*" PRIu64, f.exponent_width,
                          magnitude);
    // An exponent longer than the carets allow marks overflow. For example exponent 100 in a ^^^^
    // field prints as "100".
    if (n > f.exponent_width) overflow = true;

    if (overflow) out += '%';
    if (f.leading_plus) out += d.negative ? '-' : '+';
    if (f.dollar) out += '$';
    if (sign_position) out += sign_char;
    int64_t next = 0;
    for (int64_t k = 0; k < I; ++k)
        out += digit_at(d, next);
    if (point) out += '.';
    for (int64_t k = 0; k < F; ++k)
        out += digit_at(d, next);
    out += letter;
    out += shown_exponent < 0 ? '-' : '+';
    out.append(exponent_digits, static_cast<std::size_t>(n));
    write_trailing_signs(f, d.negative, out);
    // Every shown digit comes from the front of the digit string, so the first hidden index is the
    // count of positions filled.
    return I + F;
}

// Lays the number into the field, rounding once on the first digit not shown.
void format_number(const numeric_field& f, digit_string& d, char letter, std::string& out) {
    const std::size_t mark = out.size();
    // At most two passes. A carry such as 9.99 to 10.0 can add a digit and shift places or the
    // exponent, so the rounded value is laid out again from the mark.
    for (bool rounded = false;; rounded = true) {
        out.resize(mark);
        const int64_t first_hidden =
            f.exponent_width > 0 ? lay_out_exponent(f, d, letter, out) : lay_out_fixed(f, d, out);
        if (rounded || !round_at(d, first_hidden)) return;
    }
}

void format_string(int64_t width, const using_value& v, std::string& out) {
    if (width < 0) {
        out.append(reinterpret_cast<const char*>(v.text), static_cast<std::size_t>(v.length));
        return;
    }
    const int64_t shown = width < v.length ? width : v.length;
    out.append(reinterpret_cast<const char*>(v.text), static_cast<std::size_t>(shown));
    out.append(static_cast<std::size_t>(width - shown), ' ');
}

// Appends the laid-out text to the destination (whatever kind of string it is).
void append_to(text_string* destination, const std::string& out) {
    // An empty layout leaves destination untouched. Otherwise destination gets a new temporary of
    // its old text followed by out, through assign_string.
    if (out.empty()) return;
    const uint64_t total = static_cast<uint64_t>(destination->length) + out.size();
    text_string* joined =
        new_string(static_cast<uint32_t>(total > UINT32_MAX ? UINT32_MAX : total), true);
    if (destination->length > 0)
        std::memcpy(joined->text, destination->text, static_cast<std::size_t>(destination->length));
    std::memcpy(joined->text + destination->length, out.data(), out.size());
    assign_string(destination, joined);
}

// Scans from start, copying literals and placing the value in the first field found. It returns
// the index of the next field, for the next value, or 0 at the template's end after placing.
int32_t lay_out(text_string* templ, using_value& v, int32_t start, text_string* destination) {
    if (error_pending()) return 0;
    const std::size_t length = templ->length > 0 ? static_cast<std::size_t>(templ->length) : 0;
    // start may equal the length, and the scan then wraps at once.
    if (start < 0 || static_cast<std::size_t>(start) > length) {
        raise_error(runtime_error::illegal_function_call);
        return 0;
    }
    const std::string t(reinterpret_cast<const char*>(templ->text), length);
    std::string out;
    bool placed = false;
    bool wrapped = false;
    std::size_t i = static_cast<std::size_t>(start);
    for (;;) {
        if (i >= t.size()) {
            if (placed) break;
            // A template without any field (searched once in full) cannot take the value.
            if (start == 0 || wrapped) {
                raise_error(runtime_error::illegal_function_call);
                return 0;
            }
            wrapped = true;
            i = 0;
            continue;
        }
        numeric_field field;
        if (parse_numeric_field(t, i, field)) {
            if (placed) {
                append_to(destination, out);
                // The literals before this field were copied with the current value. Those after
                // it wait for the next call.
                return static_cast<int32_t>(i);
            }
            if (v.is_string) {
                raise_error(runtime_error::type_mismatch);
                return 0;
            }
            format_number(field, v.number, v.exponent_letter, out);
            placed = true;
            i = field.end;
            continue;
        }
        if (const int64_t width = string_field_width(t, i)) {
            if (placed) {
                append_to(destination, out);
                return static_cast<int32_t>(i);
            }
            if (!v.is_string) {
                raise_error(runtime_error::type_mismatch);
                return 0;
            }
            format_string(width, v, out);
            placed = true;
            // An & is one character wide. Other string fields step over their whole width.
            i += width < 0 ? 1 : static_cast<std::size_t>(width);
            continue;
        }
        // "_X" copies X literally, even when X would start a field. A final "_" is copied itself.
        if (t[i] == '_' && i + 1 < t.size()) ++i; // the next character is literal
        out += t[i++];
    }
    append_to(destination, out);
    return 0;
}

int32_t lay_out_number(text_string* templ, bool valid, using_value& v, int32_t start,
                       text_string* destination) {
    // Nothing is laid out while an error is pending. Infinity or NaN, which the digit form
    // rejects, raises an illegal function call.
    if (error_pending()) return 0;
    if (!valid) {
        raise_error(runtime_error::illegal_function_call);
        return 0;
    }
    return lay_out(templ, v, start, destination);
}

} // namespace

int32_t print_using(text_string* templ, float value, int32_t start, text_string* destination) {
    using_value v;
    const bool valid = digits_from_double(static_cast<double>(value), v.number);
    return lay_out_number(templ, valid, v, start, destination);
}

int32_t print_using(text_string* templ, double value, int32_t start, text_string* destination) {
    using_value v;
    // Double values show D in exponent fields.
    v.exponent_letter = 'D';
    const bool valid = digits_from_double(value, v.number);
    return lay_out_number(templ, valid, v, start, destination);
}

int32_t print_using(text_string* templ, int64_t value, int32_t start, text_string* destination) {
    using_value v;
    // Negating in unsigned arithmetic keeps the most negative value exact.
    const uint64_t magnitude = value < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(value)
                                         : static_cast<uint64_t>(value);
    digits_from_magnitude(magnitude, value < 0, v.number);
    return lay_out_number(templ, true, v, start, destination);
}

int32_t print_using_unsigned(text_string* templ, uint64_t value, int32_t start,
                             text_string* destination) {
    using_value v;
    digits_from_magnitude(value, false, v.number);
    return lay_out_number(templ, true, v, start, destination);
}

int32_t print_using(text_string* templ, text_string* value, int32_t start,
                    text_string* destination) {
    using_value v;
    v.is_string = true;
    v.text = value->text;
    // A negative length is read as an empty string.
    v.length = value->length > 0 ? value->length : 0;
    return lay_out(templ, v, start, destination);
}

} // namespace gh
