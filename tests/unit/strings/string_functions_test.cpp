/*
 * Checks the string functions for case change, parts, trims, character codes, search and equality,
 * with most attention on who owns a result. make builds an argument of one of four kinds. The
 * ownership test then checks the result bytes, whether the argument itself came back, that the
 * bytes of any other kind are untouched, and that a copied temporary's slot on the temp stack is
 * freed. The remaining tests trace how positions and counts are clamped, which inputs raise error
 * 5, and that functions do nothing while an error is pending.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/core/shared_words.h"
#include "runtime/strings/string_functions.h"
#include "runtime/strings/string_storage.h"
#include "tests/unit/strings/string_test_support.h"

namespace gh::testing {
namespace {

using namespace std::string_literals;

enum class kind { writable_temporary, fixed_temporary, literal, variable };

const char* name_of(kind k) {
    switch (k) {
    case kind::writable_temporary:
        return "writable temporary";
    case kind::fixed_temporary:
        return "fixed-length temporary";
    case kind::literal:
        return "literal";
    default:
        return "variable";
    }
}

class string_functions_test : public strings_test {
  protected:
    // A fixed-length temporary points into storage_, which carries a trailing zero byte not
    // counted in its length. A literal is built over literal_, the same bytes the test later
    // compares with the input to prove nothing wrote to them.
    text_string* make(kind k, const std::string& bytes) {
        switch (k) {
        case kind::writable_temporary:
            return temporary(bytes);
        case kind::fixed_temporary:
            storage_.assign(bytes.begin(), bytes.end());
            storage_.push_back(0);
            return new_fixed_string(storage_.data(), static_cast<int32_t>(bytes.size()), true);
        case kind::literal:
            literal_ = bytes;
            return literal(literal_);
        default:
            return variable(bytes);
        }
    }
    // Both members are reused by every make call, so only one fixed or literal argument is alive
    // at a time.
    std::vector<uint8_t> storage_;
    std::string literal_;
};

struct ownership_case {
    const char* what;
    std::function<text_string*(text_string*)> apply;
    std::string input;
    std::string expected;
    // Whether a non-writable argument comes back itself (the result is all of it).
    bool whole_is_argument;
};

// Every function, every kind of argument: the result bytes, whether the argument itself
// came back, that only a writable temporary is ever changed, and that a non-writable
// temporary is freed once it has been copied.
TEST_F(string_functions_test, ownership_follows_the_kind_of_argument) {
    // Case changes copy any non-empty argument that is not writable, even "123" where no letter
    // changes, and only an empty input comes back itself. A part or trim that keeps every byte
    // returns the argument. left_part with -1 yields an empty copy.
    const std::vector<ownership_case> cases = {
        {"to_upper", to_upper, "Mixed 1x", "MIXED 1X", false},
        {"to_upper empty", to_upper, "", "", true},
        {"to_upper no letters", to_upper, "123", "123", false},
        {"to_lower", to_lower, "MiXeD", "mixed", false},
        {"left_part 2", [](text_string* s) { return left_part(s, 2); }, "abcd", "ab", false},
        {"left_part past end", [](text_string* s) { return left_part(s, 9); }, "abcd", "abcd",
         true},
        {"left_part -1", [](text_string* s) { return left_part(s, -1); }, "abcd", "", false},
        {"right_part 2", [](text_string* s) { return right_part(s, 2); }, "abcd", "cd", false},
        {"right_part past end", [](text_string* s) { return right_part(s, 5); }, "abcd", "abcd",
         true},
        {"mid_part 2,2", [](text_string* s) { return mid_part(s, 2, 2, true); }, "abcd", "bc",
         false},
        {"mid_part from 1", [](text_string* s) { return mid_part(s, 1, 0, false); }, "abcd", "abcd",
         true},
        {"trim_left", trim_left, "   x ", "x ", false},
        {"trim_left nothing", trim_left, "x  ", "x  ", true},
        {"trim_right", trim_right, " x  ", " x", false},
        {"trim_right blanks only", trim_right, "   ", "", false},
    };
    for (const ownership_case& c : cases) {
        for (kind k :
             {kind::writable_temporary, kind::fixed_temporary, kind::literal, kind::variable}) {
            SCOPED_TRACE(std::string(c.what) + " of a " + name_of(k));
            const int32_t mark = temp_mark();
            text_string* argument = make(k, c.input);
            // The slot is read before the call because a copied temporary argument is freed during
            // it.
            const int32_t slot = argument->temp_index;
            text_string* result = c.apply(argument);
            EXPECT_EQ(bytes_of(result), c.expected);

            const bool writable = k == kind::writable_temporary;
            // A writable temporary is changed in place and returned, whatever the function.
            EXPECT_EQ(result == argument, writable || c.whole_is_argument);
            if (result != argument) {
                EXPECT_TRUE(result->is_temporary);
                if (k == kind::variable) {
                    EXPECT_EQ(bytes_of(argument), c.input) << "a variable never changes";
                } else {
                    EXPECT_EQ(string_storage_state().temp_stack.slots[slot], free_slot_marker)
                        << "a copied temporary argument is freed";
                }
                if (k == kind::fixed_temporary) {
                    EXPECT_EQ(std::string(storage_.begin(), storage_.end() - 1), c.input);
                }
                if (k == kind::literal) {
                    EXPECT_EQ(literal_, c.input);
                }
            }
            // Releasing to the mark after every pair keeps each run independent of the ones before
            // it.
            release_temporaries(mark, 0);
        }
    }
}

TEST_F(string_functions_test, case_changes_only_ascii_letters) {
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    const std::string upper = bytes_of(to_upper(temporary(all)));
    const std::string lower = bytes_of(to_lower(temporary(all)));
    for (int c = 0; c < 256; ++c) {
        const bool small = c >= 'a' && c <= 'z', capital = c >= 'A' && c <= 'Z';
        // Only 'a' through 'z' and 'A' through 'Z' move, by 32. Every other byte value, including
        // those above 127, is left as it was.
        EXPECT_EQ(static_cast<uint8_t>(upper[c]), small ? c - 32 : c) << c;
        EXPECT_EQ(static_cast<uint8_t>(lower[c]), capital ? c + 32 : c) << c;
    }
}

TEST_F(string_functions_test, char_to_string_rejects_codes_outside_a_byte) {
    struct row {
        int32_t code;
        std::string bytes;
        uint32_t error;
    };
    // Code 0 yields a one-byte string holding a zero byte. Out-of-range codes yield an empty
    // temporary and error 5.
    for (const row& r : {row{65, "A", 0}, row{0, "\0"s, 0}, row{255, "\xff", 0}, row{256, "", 5},
                         row{-1, "", 5}}) {
        reset_control_words();
        text_string* s = char_to_string(r.code);
        EXPECT_EQ(bytes_of(s), r.bytes) << r.code;
        EXPECT_TRUE(s->is_temporary);
        EXPECT_EQ(shared.pending_error.load(), r.error) << r.code;
    }
    // While an error is pending it does nothing at all.
    reset_control_words();
    raise_error(6);
    EXPECT_EQ(char_to_string(66)->length, 0);
    EXPECT_EQ(shared.pending_error.load(), 6u);
}

TEST_F(string_functions_test, char_code_reads_bytes_inside_the_string) {
    const std::string bytes = "A\xc8";
    text_string* s = literal(bytes);
    // Positions are 1-based.
    EXPECT_EQ(char_code(s, 1), 65);
    EXPECT_EQ(char_code(s, 2), 200) << "bytes read as 0-255";
    for (int32_t position : {0, 3, -1}) {
        reset_control_words();
        EXPECT_EQ(char_code(s, position), 0);
        EXPECT_EQ(shared.pending_error.load(), 5u) << position;
    }
    // The error 5 left by the last loop pass is still pending, so even a valid position returns 0.
    EXPECT_EQ(char_code(s, 1), 0) << "inert while an error is pending";
}

TEST_F(string_functions_test, mid_part_clamps_start_and_count) {
    struct row {
        int32_t start, count;
        bool count_given;
        std::string expected;
    };
    // The range covered is start to start+count-1, intersected with 1..5. {0,3} covers 0..2 and
    // keeps "he". {-5,3} covers -5..-3 and keeps nothing. {-2147483647,2147483647} ends at 0 and
    // is empty. Without a count, the rest from start is taken.
    for (const row& r :
         {row{2, 3, true, "ell"}, row{0, 3, true, "he"}, row{-5, 3, true, ""}, row{6, 1, true, ""},
          row{5, 10, true, "o"}, row{2, 0, true, ""}, row{-2147483647, 2147483647, true, ""},
          row{3, 0, false, "llo"}, row{0, 0, false, "hello"}, row{9, 0, false, ""}}) {
        const int32_t mark = temp_mark();
        text_string* v = variable("hello");
        EXPECT_EQ(bytes_of(mid_part(v, r.start, r.count, r.count_given)), r.expected)
            << r.start << "," << r.count << "," << r.count_given;
        EXPECT_EQ(bytes_of(v), "hello");
        release_temporaries(mark, 0);
        // The variable is freed on every pass, after checking that mid_part left its bytes
        // unchanged.
        free_string(v);
    }
}

TEST_F(string_functions_test, runs_of_bytes) {
    EXPECT_EQ(bytes_of(spaces(3)), "   ");
    // Negative counts give an empty string rather than an error.
    EXPECT_EQ(bytes_of(spaces(-4)), "");
    EXPECT_EQ(bytes_of(repeat_char(4, '*')), "****");
    EXPECT_EQ(bytes_of(repeat_char(-1, '*')), "");
    EXPECT_TRUE(spaces(0)->is_temporary);
}

TEST_F(string_functions_test, find_substring) {
    struct row {
        int32_t start;
        bool start_given;
        std::string text, pattern;
        int32_t expected;
    };
    // Results are 1-based positions, or 0 when nothing is found. Traced cases: an empty pattern
    // returns a given start of 2 on "abc", but 0 for a start of 0 or past the end. A start of 0
    // for "b" in "abab" searches as if from 1. Partial matches restart correctly ("aaab" gives 2,
    // "abcabd" gives 4). Embedded zero bytes are compared like any other byte.
    const row rows[] = {
        {0, false, "3.5", ".", 2},   {0, false, "123", ".", 0},
        {2, true, "abc", "", 2},     {0, false, "", "", 0},
        {1, true, "", "a", 0},       {0, true, "abab", "b", 2},
        {0, true, "abc", "", 0},     {4, true, "abc", "", 0},
        {3, true, "abab", "b", 4},   {4, true, "abab", "ab", 0},
        {1, true, "aaab", "aab", 2}, {1, true, "abcabd", "abd", 4},
        {1, true, "xyz", "xyzz", 0}, {1, true, "ab\0cab"s, "\0c"s, 3},
        {1, true, "aab", "ab", 2},   {2147483647, true, "ab", "b", 0},
        {2, true, "abab", "bab", 2},
    };
    for (const row& r : rows) {
        const std::string text = r.text, pattern = r.pattern;
        EXPECT_EQ(find_substring(r.start, literal(text), literal(pattern), r.start_given),
                  r.expected)
            << "'" << r.text << "' '" << r.pattern << "' from " << r.start;
    }
}

TEST_F(string_functions_test, trimming_touches_only_blanks) {
    struct row {
        std::string input, left, right;
    };
    // Only ' ' is trimmed; tabs stop the trim on either side.
    for (const row& r :
         {row{"   x", "x", "   x"}, row{"x  ", "x  ", "x"}, row{"   ", "", ""},
          row{"\tx\t", "\tx\t", "\tx\t"}, row{" \t ", "\t ", " \t"}, row{"", "", ""}}) {
        EXPECT_EQ(bytes_of(trim_left(temporary(r.input))), r.left) << "'" << r.input << "'";
        EXPECT_EQ(bytes_of(trim_right(temporary(r.input))), r.right) << "'" << r.input << "'";
    }
}

TEST_F(string_functions_test, equality_compares_lengths_and_bytes) {
    struct row {
        std::string a, b;
        bool equal;
    };
    for (const row& r :
         {row{"text", "text", true}, row{"text", "text ", false}, row{"", "", true},
          row{"a\0b"s, "a\0c"s, false}, row{"", "x", false}, row{"ABC", "abc", false}}) {
        text_string* a = literal(r.a);
        text_string* b = variable(r.b);
        // The comparisons return truth_true or truth_false rather than a C++ bool.
        EXPECT_EQ(string_equal(a, b), r.equal ? truth_true : truth_false) << r.a << "/" << r.b;
        EXPECT_EQ(string_not_equal(a, b), r.equal ? truth_false : truth_true) << r.a << "/" << r.b;
        EXPECT_EQ(string_storage_state().temp_stack.slots[a->temp_index], a)
            << "comparison leaves its temporaries to the statement's release";
    }
}

} // namespace
} // namespace gh::testing
