// number_to_text of any single: at most seven significant digits, no trailing zeros after
// the point, and the text reads back within half a unit of the seventh digit.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/strings/number_format.h"
#include "runtime/strings/text_string.h"
#include "tests/fuzz/fuzz_input.h"

using namespace gh;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        init_string_storage(4096);
        return true;
    }();
    (void)ready;
    fuzzing::fuzz_input in(data, size);
    // Four input bytes become the float's bit pattern, so any single can occur, NaN and infinities
    // included; missing bytes read as 0.
    const float v = std::bit_cast<float>(in.value<uint32_t>());

    const int32_t mark = temp_mark();
    text_string* s = number_to_text(v);
    // The text is copied out before release_temporaries, so the checks below read only the copy.
    const std::string text(reinterpret_cast<const char*>(s->text), static_cast<size_t>(s->length));
    release_temporaries(mark, 0);

    GH_FUZZ_CHECK(text.size() >= 2 && text.size() <= 16);
    if (!std::isfinite(v)) return 0;
    // A space stands for the sign of positives and of both zeros.
    GH_FUZZ_CHECK(text[0] == ((std::signbit(v) && v != 0.0f) ? '-' : ' '));
    if (v == 0.0f) {
        GH_FUZZ_CHECK(text == " 0");
        return 0;
    }
    // The mantissa runs from after the sign to before any 'E': " 1.5E+10" gives "1.5".
    std::string mantissa = text.substr(1, text.find('E') == std::string::npos ? std::string::npos
                                                                              : text.find('E') - 1);
    if (mantissa.find('.') != std::string::npos)
        GH_FUZZ_CHECK(mantissa.back() != '0' && mantissa.back() != '.');
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    const size_t first = digits.find_first_not_of('0');
    const size_t last = digits.find_last_not_of('0');
    // Significant digits run from the first to the last nonzero: "0.0012" gives "00012", first 3,
    // last 4, two digits.
    GH_FUZZ_CHECK(first != std::string::npos && last - first + 1 <= 7);

    char exact[64];
    std::snprintf(exact, sizeof exact, "%.30e", std::fabs(static_cast<double>(v)));
    const int exponent = std::atoi(std::strchr(exact, 'e') + 1);
    const long double back = std::strtold(text.c_str(), nullptr);
    // The unit is the seventh significant digit's place: 1234.5 has exponent 3, so unit 0.001.
    const long double unit = std::pow(10.0L, exponent - 6);
    GH_FUZZ_CHECK(std::fabs(back - static_cast<long double>(v)) <= unit / 2 * (1 + 1e-12L));
    return 0;
}
