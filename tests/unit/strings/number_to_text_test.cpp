/*
 * Checks the text produced for single-precision floats and for 64-bit integers. Fixed examples pin
 * exact strings. A sweep of about 20000 values is judged by properties instead: read_shown parses
 * each result back into its exponent and significant digits, exponent_of supplies the value's true
 * exponent, and check_properties compares the two. Each value's temporaries are released back to a
 * mark once it has been checked, so the temporary stack never grows across the sweep.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/strings/number_format.h"
#include "tests/unit/strings/string_test_support.h"

namespace gh::testing {
namespace {

using number_to_text_test = strings_test;

std::string text_of(float v) {
    return bytes_of(number_to_text(v));
}

TEST_F(number_to_text_test, examples) {
    struct row {
        float value;
        const char* text;
    };
    // Positive values open with a blank and negative ones with '-'. A zero before the point is
    // dropped (" .001"), and -0 prints as " 0". 12345678 would need eight digits, so it is rounded
    // to seven and switches to scientific form.
    const row rows[] = {
        {37.25f, " 37.25"},
        {100.0f, " 100"},
        {1234567.0f, " 1234567"},
        {12345678.0f, " 1.234568E+07"},
        {1e7f, " 1E+07"},
        {0.001f, " .001"},
        {0.000000015f, " 1.5E-08"},
        {-2.5f, "-2.5"},
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {0.1f, " .1"},
        {-0.5f, "-.5"},
        {9999999.0f, " 9999999"},
        {1e-7f, " .0000001"},
        {1.2e-6f, " .0000012"},
        {1.25e-6f, " 1.25E-06"},
        {1e-8f, " 1E-08"},
        {FLT_MAX, " 3.402823E+38"},
        {1.0f / 3.0f, " .3333333"},
        {-123456.7f, "-123456.7"},
        {5.0f, " 5"},
    };
    for (const row& r : rows)
        EXPECT_EQ(text_of(r.value), r.text) << r.value;
    EXPECT_TRUE(number_to_text(1.0f)->is_temporary);
}

TEST_F(number_to_text_test, integer_forms) {
    EXPECT_EQ(bytes_of(number_to_text(int64_t{0})), " 0");
    EXPECT_EQ(bytes_of(number_to_text(int64_t{-12})), "-12");
    EXPECT_EQ(bytes_of(number_to_text(std::numeric_limits<int64_t>::min())),
              "-9223372036854775808");
    EXPECT_EQ(bytes_of(number_to_text_unsigned(std::numeric_limits<uint64_t>::max())),
              " 18446744073709551615");
}

// What a result says about itself: its decimal exponent (of the first significant digit)
// and its significant digits, read from the text alone.
struct shown_number {
    bool scientific = false;
    int exponent = 0;
    std::string digits; // significant digits without leading or trailing zeros
    bool trailing_zero_after_point = false;
};

// Worked example " 1.234568E+07": the mantissa is "1.234568" and the written exponent is 7. The
// point sits at index 1, so integer_digits is 1; all is "1234568" and first is 0, giving an
// exponent of 7+1-1-0 = 7. For " .001", integer_digits is 0, all is "001" and first is 2, giving
// 0+0-1-2 = -3.
shown_number read_shown(const std::string& text) {
    shown_number s;
    std::string mantissa = text.substr(1);
    const std::size_t e = mantissa.find('E');
    int written_exponent = 0;
    if (e != std::string::npos) {
        s.scientific = true;
        written_exponent = std::atoi(mantissa.c_str() + e + 1);
        mantissa.resize(e);
    }
    const std::size_t point = mantissa.find('.');
    // A mantissa that ends in a bare '.' counts as a trailing zero too, so "5." would fail just as
    // "5.0" would.
    s.trailing_zero_after_point =
        point != std::string::npos && (mantissa.back() == '0' || mantissa.back() == '.');
    const std::size_t integer_digits = point == std::string::npos ? mantissa.size() : point;
    std::string all = mantissa;
    if (point != std::string::npos) all.erase(point, 1);
    const std::size_t first = all.find_first_not_of('0');
    // An all-zero mantissa leaves the defaults: exponent 0 and no digits.
    if (first == std::string::npos) return s; // zero
    s.exponent = written_exponent + static_cast<int>(integer_digits) - 1 - static_cast<int>(first);
    const std::size_t last = all.find_last_not_of('0');
    s.digits = all.substr(first, last - first + 1);
    return s;
}

// The exact decimal exponent of a value's leading digit.
int exponent_of(double v) {
    char text[64];
    // The value is printed with 31 significant digits, and the exponent is read from the text
    // after 'e'.
    std::snprintf(text, sizeof text, "%.30e", std::fabs(v));
    return std::atoi(std::strchr(text, 'e') + 1);
}

void check_properties(float v) {
    const std::string text = text_of(v);
    SCOPED_TRACE(::testing::Message()
                 << "value " << static_cast<double>(v) << " -> '" << text << "'");
    ASSERT_GE(text.size(), 2u);
    ASSERT_LE(text.size(), 16u);
    EXPECT_EQ(text[0], std::signbit(v) && v != 0.0f ? '-' : ' ');
    const shown_number shown = read_shown(text);
    if (v == 0.0f) {
        EXPECT_EQ(text, " 0");
        return;
    }
    EXPECT_LE(shown.digits.size(), 7u);
    EXPECT_FALSE(shown.trailing_zero_after_point);

    // Read back: within half a unit of the value's seventh significant digit.
    const long double back = std::strtold(text.c_str(), nullptr);
    // One unit in the seventh significant digit. For 37.25 the exponent is 1, so the unit is 1e-5.
    // The tolerance is half of that, with a tiny relative slack for long double rounding.
    const long double unit = std::pow(10.0L, exponent_of(v) - 6);
    EXPECT_LE(std::fabs(back - static_cast<long double>(v)), unit / 2 * (1 + 1e-12L));

    // The form: scientific exactly when the exponent is 7 or more or lies more than eight
    // places below the last significant digit.
    const int d = static_cast<int>(shown.digits.size());
    // Traced against the examples: .0000012 has exponent -6 and d=2, so -8 is not below -8 and it
    // stays fixed. 1.25E-06 has d=3, giving -9, so it goes scientific. 1.5E-08 gives -10, so it is
    // scientific.
    EXPECT_EQ(shown.scientific, shown.exponent >= 7 || shown.exponent - d < -8);
}

TEST_F(number_to_text_test, sweep_keeps_seven_digits_reads_back_and_picks_the_form) {
    std::vector<float> values = {
        FLT_MAX,    -FLT_MAX,   FLT_MIN,    std::numeric_limits<float>::denorm_min(),
        0.0f,       -0.0f,      9999999.0f, 9999999.5f,
        999999.94f, 0.99999994f};
    // The sweep takes powers of ten from the subnormal range up to 1e38, plus their neighbours,
    // five times each, and their negatives. The isfinite check drops overflowing products such as
    // 5e38.
    for (int k = -45; k <= 38; ++k) {
        const float p = std::pow(10.0f, static_cast<float>(k));
        for (float v : {p, std::nextafter(p, 0.0f), std::nextafter(p, INFINITY), 5 * p, -p})
            if (std::isfinite(v)) values.push_back(v);
    }
    for (uint32_t bits : {1u, 2u, 0x7fffffu, 0x400000u, 0x800001u})
        values.push_back(std::bit_cast<float>(bits));
    // The fixed seed makes any failure reproducible. Random bit patterns reach every exponent, not
    // just the magnitudes that are common.
    std::mt19937 rng(20261213);
    while (values.size() < 20000) {
        const float v = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        if (std::isfinite(v)) values.push_back(v);
    }
    for (float v : values) {
        const int32_t mark = temp_mark();
        check_properties(v);
        release_temporaries(mark, 0);
        // The sweep stops at the first failing value so that one fault does not report thousands
        // of times.
        if (HasFailure()) return;
    }
}

TEST_F(number_to_text_test, infinities_and_not_a_number_stay_short) {
    // Only the length bounds are checked here; the exact text for these values is left open.
    for (float v : {INFINITY, -INFINITY, NAN}) {
        const std::string text = text_of(v);
        EXPECT_GE(text.size(), 2u);
        EXPECT_LE(text.size(), 16u);
    }
}

} // namespace
} // namespace gh::testing
