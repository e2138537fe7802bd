// Helpers for the string tests: a fresh string storage per test and byte views of strings.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "runtime/core/shared_words.h"
#include "runtime/strings/string_storage.h"
#include "runtime/strings/text_string.h"

namespace gh::testing {

inline std::string bytes_of(const text_string* s) {
    return s->length > 0 ? std::string(reinterpret_cast<const char*>(s->text),
                                       static_cast<std::size_t>(s->length))
                         : std::string();
}

// A read-only temporary over the bytes of a std::string that outlives the statement.
inline text_string* literal(const std::string& bytes) {
    return new_string_from_literal(bytes.data(), static_cast<int32_t>(bytes.size()));
}
// The literal would point into a std::string about to be destroyed.
text_string* literal(std::string&&) = delete;

// A writable temporary holding a copy of the bytes.
inline text_string* temporary(const std::string& bytes) {
    text_string* s = new_string(static_cast<uint32_t>(bytes.size()), true);
    if (!bytes.empty()) bytes.copy(reinterpret_cast<char*>(s->text), bytes.size());
    return s;
}

// A variable (non-temporary string of the string space) holding a copy of the bytes.
inline text_string* variable(const std::string& bytes) {
    text_string* v = new_string(0, false);
    const int32_t mark = temp_mark();
    assign_string(v, literal(bytes));
    release_temporaries(mark, 0);
    return v;
}

inline std::size_t offset_of(const text_string* s) {
    return static_cast<std::size_t>(s->text - string_storage_state().string_space.base);
}

class strings_test : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_control_words();
        init_string_storage(space_size());
    }
    void TearDown() override { reset_control_words(); }
    virtual std::size_t space_size() const { return 1048576; }
};

} // namespace gh::testing
