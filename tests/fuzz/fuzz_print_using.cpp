// print_using with any template, start position and value: it must stay inside its buffers,
// return a position inside the template and produce output bounded by the template's size.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "runtime/core/shared_words.h"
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
    shared.pending_error = 0;
    shared.event_pending = 0;

    const uint8_t kind = in.byte() % 5;
    const uint64_t bits = in.value<uint64_t>();
    const std::string text_value = in.bytes(40);
    const int32_t start = static_cast<int8_t>(in.byte());
    const std::string templ = in.rest();

    text_string* destination = new_string(0, false);
    const int32_t mark = temp_mark();
    text_string* t = new_string_from_literal(templ.data(), static_cast<int32_t>(templ.size()));
    int32_t next = 0;
    switch (kind) {
    case 0:
        next =
            print_using(t, std::bit_cast<float>(static_cast<uint32_t>(bits)), start, destination);
        break;
    case 1:
        next = print_using(t, std::bit_cast<double>(bits), start, destination);
        break;
    case 2:
        next = print_using(t, static_cast<int64_t>(bits), start, destination);
        break;
    case 3:
        next = print_using_unsigned(t, bits, start, destination);
        break;
    default: {
        text_string* v =
            new_string_from_literal(text_value.data(), static_cast<int32_t>(text_value.size()));
        next = print_using(t, v, start, destination);
    }
    }
    release_temporaries(mark, 0);

    GH_FUZZ_CHECK(next >= 0 && static_cast<size_t>(next) <= templ.size());
    // Literals at most twice (a wrap from the start position), every field at most its own
    // width plus the digits of an overflowing number.
    GH_FUZZ_CHECK(static_cast<size_t>(destination->length) <= 3 * templ.size() + 1000);
    if (shared.pending_error.load() != 0) GH_FUZZ_CHECK(destination->length == 0);
    free_string(destination);
    GH_FUZZ_CHECK(temp_mark() == 1);
    return 0;
}
