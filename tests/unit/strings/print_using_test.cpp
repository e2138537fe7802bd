/*
 * Checks print_using. Each call fills the next field of a format template with one value, appends
 * it to a destination string, and returns the index where the next field search starts, or 0 after
 * the last field. The cases cover numeric fields, exponent fields, string fields and escapes. In
 * each one, shared.pending_error must stay 0 unless an error is expected. A value too wide for its
 * field gets a '%' prefix rather than an error. Errors leave the destination empty and the
 * returned position 0. A pending error makes every call do nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include "runtime/core/errors.h"
#include "runtime/core/shared_words.h"
#include "runtime/strings/number_format.h"
#include "tests/unit/strings/string_test_support.h"

namespace gh::testing {
namespace {

using value = std::variant<float, double, int64_t, uint64_t, std::string>;

class print_using_test : public strings_test {
  protected:
    // Lays one value into the template from `start`; returns the destination's bytes.
    std::string lay_out(const std::string& templ, const value& v, int32_t start = 0,
                        int32_t* next = nullptr) {
        text_string* destination = new_string(0, false);
        const int32_t mark = temp_mark();
        text_string* t = literal(templ);
        int32_t position = 0;
        // Exactly one get_if matches the variant, so position is assigned only once.
        if (auto f = std::get_if<float>(&v)) position = print_using(t, *f, start, destination);
        if (auto d = std::get_if<double>(&v)) position = print_using(t, *d, start, destination);
        if (auto i = std::get_if<int64_t>(&v)) position = print_using(t, *i, start, destination);
        if (auto u = std::get_if<uint64_t>(&v))
            position = print_using_unsigned(t, *u, start, destination);
        if (auto s = std::get_if<std::string>(&v))
            position = print_using(t, literal(*s), start, destination);
        release_temporaries(mark, 0);
        if (next) *next = position;
        std::string bytes = bytes_of(destination);
        free_string(destination);
        return bytes;
    }
};

TEST_F(print_using_test, the_games_minutes_template) {
    struct row {
        float minutes;
        const char* text;
    };
    // 1000 needs four digits in a three-place field, so it gets the '%' prefix and raises no
    // error. next is 0 because the template has a single field.
    for (const row& r :
         {row{9, "   9:"}, row{10, "  10:"}, row{0, "   0:"}, row{1000, " %1000:"}}) {
        int32_t next = -1;
        EXPECT_EQ(lay_out(" ###:", r.minutes, 0, &next), r.text) << r.minutes;
        EXPECT_EQ(next, 0);
        EXPECT_EQ(shared.pending_error.load(), 0u);
    }
}

struct field_case {
    const char* templ;
    value v;
    const char* text;
};

TEST_F(print_using_test, numeric_fields) {
    // Worked cases: "##" with 99.5 rounds to 100 and overflows. In ".##", -0.5 has no integer
    // place for its minus sign, so it overflows as "%-.50". In "###", a negative sign takes one
    // digit place.
    const field_case cases[] = {
        // digits, point, rounding half up once per field, carry through nines, overflow
        {"###", 9.5f, " 10"},
        {"###", -5.0f, " -5"},
        {"##.##", 9.996f, "10.00"},
        {"##", 99.5f, "%100"},
        {"##.##", 9.995f, " 9.99"}, // a little below 9.995 as a single
        {"#.##", 0.125, "0.13"},    // exactly half: up
        {"#.##", 0.006f, "0.01"},
        {"#.##", 0.0006f, "0.00"}, // the first hidden place is a zero
        {"#.##", 0.004f, "0.00"},
        {".##", 0.0f, ".00"},
        {"#", 0.6f, "1"},
        {"#", 0.4f, "0"},
        {".#", 0.96f, "%1.0"},
        {".##", -0.5f, "%-.50"},
        {"#.#", -0.96f, "%-1.0"},
        {"###.##", 3.14159f, "  3.14"},
        {"##", int64_t{-99}, "%-99"},
        // commas
        {"#,###", 1234.0f, "1,234"},
        {"##,###,###", 1234567.0f, " 1,234,567"},
        {"#,###", 12345.0f, "%12,345"},
        {"#,###", 999.5f, "1,000"},
        {"#,###.##", 1234.5f, "1,234.50"},
        {"#,###", -12.0f, "  -12"},
        // star fill and dollar signs
        {"**##", 5.0f, "***5"},
        {"**##", -5.0f, "**-5"},
        {"**$##", 5.0f, "***$5"},
        {"$$##", 5.0f, "  $5"},
        {"$$##", -5.0f, " -$5"},
        {"$$##.##", 12.5f, " $12.50"},
        // sign markers
        {"+##", 5.0f, "+ 5"},
        {"+##", -5.0f, "- 5"},
        {"##+", 5.0f, " 5+"},
        {"##+", -5.0f, " 5-"},
        {"##-", 5.0f, " 5 "},
        {"##-", -5.0f, " 5-"},
        // integer kinds
        {"#####", int64_t{1234}, " 1234"},
        {"#", std::numeric_limits<int64_t>::min(), "%-9223372036854775808"},
        {"####################", std::numeric_limits<uint64_t>::max(), "18446744073709551615"},
        {"##.#", uint64_t{7}, " 7.0"},
    };
    for (const field_case& c : cases) {
        // Clearing the control words before each case stops an error left by one case from making
        // the next one inert.
        reset_control_words();
        EXPECT_EQ(lay_out(c.templ, c.v), c.text) << "'" << c.templ << "'";
        EXPECT_EQ(shared.pending_error.load(), 0u) << c.templ;
    }
}

TEST_F(print_using_test, exponent_fields) {
    // Four carets give a two-digit exponent and five give three. Double values write 'D' where
    // floats write 'E'. 1e100 needs three exponent digits in a four-caret field, so it overflows
    // with '%'.
    const field_case cases[] = {
        {"##.##^^^^", 123.456f, " 1.23E+02"},
        {"##.##^^^^^", 123.456f, " 1.23E+002"},
        {"##.##^^^^", -123.456f, "-1.23E+02"},
        {"+#.##^^^^", 123.456f, "+1.23E+02"},
        {"#.##^^^^-", -123.456f, "1.23E+02-"},
        {"##.##^^^^", 0.0f, " 0.00E+00"},
        {"##.##^^^^", 0.000123f, " 1.23E-04"},
        {"#.##^^^^", 123.456f, "0.12E+03"}, // no integer position left: a "0" in the sign's
        {"#^^^^", 5.0f, "5E+00"},           // no fraction either: the sign's place is a digit
        {"#^^^^", -5.0f, "%-5E+00"},
        {".#^^^^", 5.0f, " 5E+00"},
        {".##^^^^", -5.0f, "-.5E+01"},
        {"##.#^^^^", 9.96f, " 1.0E+01"}, // rounding carries into the exponent
        {"##.##^^^^", 123.456, " 1.23D+02"},
        {"##.##^^^^", 1e100, "% 1.00D+100"},
        {"##^^^^", int64_t{-42}, "-4E+01"},
    };
    for (const field_case& c : cases) {
        reset_control_words();
        EXPECT_EQ(lay_out(c.templ, c.v), c.text) << "'" << c.templ << "'";
        EXPECT_EQ(shared.pending_error.load(), 0u) << c.templ;
    }
}

TEST_F(print_using_test, string_fields_escapes_and_literals) {
    const field_case cases[] = {
        {"&", std::string("abc"), "abc"},
        {"[&]", std::string("abc"), "[abc]"},
        {"!", std::string("abc"), "a"},
        {"!", std::string(""), " "},
        {"\\  \\", std::string("abcdef"), "abcd"},
        {"\\  \\", std::string("ab"), "ab  "},
        {"\\\\", std::string("abc"), "ab"},
        {"\\x&", std::string("abc"), "\\xabc"}, // a lone backslash is a literal
        {"_###", 5.0f, "# 5"},
        {"_&&", std::string("s"), "&s"},
        {"##_", 5.0f, " 5_"},
        {"__##", 5.0f, "_ 5"},
        {"+x##", 5.0f, "+x 5"}, // a "+" not followed by a field is a literal
    };
    for (const field_case& c : cases) {
        reset_control_words();
        EXPECT_EQ(lay_out(c.templ, c.v), c.text) << "'" << c.templ << "'";
        EXPECT_EQ(shared.pending_error.load(), 0u) << c.templ;
    }
}

TEST_F(print_using_test, several_values_share_one_template) {
    text_string* destination = new_string(0, false);
    const int32_t mark = temp_mark();
    const std::string templ = "## and ## ok";
    text_string* t = literal(templ);
    // The first call fills the first "##" and copies " and " up to the next field, returning 7,
    // that field's index. The second call fills it, copies " ok" and returns 0 because no field
    // follows.
    int32_t next = print_using(t, 1.0f, 0, destination);
    EXPECT_EQ(next, 7);
    EXPECT_EQ(bytes_of(destination), " 1 and ");
    next = print_using(t, 2.0f, next, destination);
    EXPECT_EQ(next, 0);
    EXPECT_EQ(bytes_of(destination), " 1 and  2 ok");
    // A third value starts again from the template's beginning.
    next = print_using(t, 3.0f, next, destination);
    EXPECT_EQ(next, 7);
    EXPECT_EQ(bytes_of(destination), " 1 and  2 ok 3 and ");
    release_temporaries(mark, 0);

    // A start after the last field wraps round to the first.
    int32_t wrapped = -1;
    // From index 2 the literal 'x' is copied, the search wraps to the field at 0, " 5" is laid,
    // and the literal 'x' after it is copied. With no later field, the call returns 0.
    EXPECT_EQ(lay_out("##x", 5.0f, 2, &wrapped), "x 5x");
    EXPECT_EQ(wrapped, 0);
}

TEST_F(print_using_test, errors_leave_the_destination_alone) {
    struct row {
        const char* templ;
        value v;
        int32_t start;
        uint32_t error;
    };
    // Missing fields, a start outside the template and non-finite values raise 5. A field that
    // does not match the value's kind raises 13.
    const row rows[] = {
        {"abc", 1.0f, 0, 5},              // no field
        {"", 1.0f, 0, 5},                 // empty template
        {"$", std::string("s"), 0, 5},    // a lone "$" is no field
        {"abc", 1.0f, 1, 5},              // no field, searched from the middle
        {"x##", std::string("s"), 0, 13}, // numeric field, string value
        {"x&", 1.0f, 0, 13},              // string field, number
        {"x##", std::numeric_limits<float>::infinity(), 0, 5},
        {"x##", std::nan(""), 0, 5},
        {"##", 1.0f, 3, 5}, // start past the end
        {"##", 1.0f, -1, 5},
    };
    for (const row& r : rows) {
        reset_control_words();
        int32_t next = -1;
        EXPECT_EQ(lay_out(r.templ, r.v, r.start, &next), "") << "'" << r.templ << "'";
        EXPECT_EQ(next, 0);
        EXPECT_EQ(shared.pending_error.load(), r.error) << "'" << r.templ << "'";
    }
    // Nothing happens while an error is pending.
    reset_control_words();
    // With 6 already pending, the call writes nothing and leaves 6 in place rather than replacing
    // it.
    raise_error(6);
    EXPECT_EQ(lay_out("##", 5.0f), "");
    EXPECT_EQ(shared.pending_error.load(), 6u);
}

TEST_F(print_using_test, appends_to_a_temporary_destination) {
    const int32_t mark = temp_mark();
    const std::string templ = "##";
    // A temporary destination keeps its existing "a" and gets the field appended after it.
    // Releasing to the mark then frees it along with the template.
    text_string* temp = temporary("a");
    print_using(literal(templ), 7.0f, 0, temp);
    EXPECT_EQ(bytes_of(temp), "a 7");
    release_temporaries(mark, 0);
    EXPECT_EQ(temp_mark(), mark);
}

} // namespace
} // namespace gh::testing
