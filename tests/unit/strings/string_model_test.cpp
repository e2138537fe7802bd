// Thousands of random string operations in a small space (so that packing and growth happen
// often), checked after every step against plain std::string copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "runtime/strings/string_functions.h"
#include "runtime/strings/string_storage.h"
#include "runtime/strings/text_string.h"
#include "tests/unit/strings/string_test_support.h"

namespace gh::testing {
namespace {

// Pairs a runtime string with the bytes it is expected to hold.
struct modelled {
    text_string* s;
    std::string bytes;
};

class string_model {
  public:
    explicit string_model(uint32_t seed) : rng_(seed) {}

    // Each of the twelve actions is equally likely; the default branch covers choice 11.
    void step() {
        switch (pick(12)) {
        case 0:
            if (variables_.size() < 40) variables_.push_back({new_string(0, false), ""});
            break;
        case 1:
            assign_from(literal_bytes(), true);
            break;
        case 2:
            assign_from(fresh_bytes(), false);
            break;
        case 3:
            make_temporary_copy();
            break;
        case 4:
            concatenate_two();
            break;
        case 5:
            assign_temporary();
            break;
        case 6:
            assign_variable();
            break;
        case 7:
            free_variable();
            break;
        case 8:
            end_statement();
            break;
        case 9:
            shape_temporary();
            break;
        case 10:
            assign_fixed();
            break;
        default:
            append_to_variable();
            break;
        }
    }

    // Every live string holds its bytes, lies inside the space, and the space's list is in
    // order of position without overlaps.
    void check() const {
        for (const modelled& m : variables_)
            ASSERT_EQ(bytes_of(m.s), m.bytes);
        for (const modelled& m : temporaries_)
            ASSERT_EQ(bytes_of(m.s), m.bytes);
        for (std::size_t i = 0; i < fixed_.size(); ++i)
            ASSERT_EQ(bytes_of(fixed_[i]), fixed_bytes_[i]);
        const byte_space& space = string_storage_state().string_space;
        const uint8_t* previous_end = space.base;
        for (int32_t i = 0; i < space.list.count; ++i) {
            const text_string* s = space.list.slots[i];
            if (s == free_slot_marker) continue;
            // list_index must point back at the slot that lists the string.
            ASSERT_EQ(s->list_index, i);
            ASSERT_GE(s->text, previous_end) << "slot " << i;
            previous_end = s->text + s->length;
            ASSERT_LE(previous_end, space.base + space.used);
        }
        ASSERT_LE(space.used, space.size);
    }

    // Releasing temporaries before freeing variables and fixed strings should leave the space's
    // list with no entries, which the test then checks.
    void finish() {
        end_statement();
        for (modelled& m : variables_)
            free_string(m.s);
        for (text_string* f : fixed_)
            free_string(f);
        variables_.clear();
        fixed_.clear();
    }

    // Each fixed string's bytes live in their own inner vector, outside the string space. Growing
    // storage_ moves the inner vectors but not their buffers, so earlier pointers stay valid.
    void add_fixed(int32_t length) {
        storage_.emplace_back(static_cast<std::size_t>(length), 'F');
        fixed_.push_back(new_fixed_string(storage_.back().data(), length, false));
        fixed_bytes_.emplace_back(static_cast<std::size_t>(length), 'F');
    }

  private:
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }

    std::string random_bytes() {
        // One string in five is empty. Otherwise, a quarter of lengths range up to 299 and the
        // rest up to 39, so in a 512-byte space a few long strings force packing and growth. About
        // a third of the bytes are blanks, which gives the trims something to remove.
        const std::size_t length = pick(5) == 0 ? 0 : pick(pick(4) == 0 ? 300 : 40);
        std::string bytes(length, ' ');
        for (char& c : bytes)
            c = static_cast<char>(pick(3) == 0 ? ' ' : 'a' + pick(26));
        return bytes;
    }

    // Literal bytes live as long as the model, like program data.
    const std::string& literal_bytes() {
        literals_.push_back(random_bytes());
        return literals_.back();
    }
    std::string fresh_bytes() { return random_bytes(); }

    text_string* make_source(const std::string& bytes, bool as_literal) {
        return as_literal ? literal(bytes) : temporary(bytes);
    }

    // The source is either a literal or a temporary; in both cases the variable's expected bytes
    // become the source bytes.
    void assign_from(const std::string& bytes, bool as_literal) {
        if (variables_.empty()) return;
        modelled& v = variables_[pick(variables_.size())];
        assign_string(v.s, make_source(bytes, as_literal));
        v.bytes = bytes;
    }

    void make_temporary_copy() {
        const std::string bytes = fresh_bytes();
        temporaries_.push_back({temporary(bytes), bytes});
    }

    // A temporary operand is consumed unless the other operand is empty.
    void concatenate_two() {
        if (temporaries_.empty() || variables_.empty()) return;
        const std::size_t ti = pick(temporaries_.size());
        // left is a copy, so erasing its entry further down does not invalidate it.
        modelled left = temporaries_[ti];
        const modelled right = variables_[pick(variables_.size())];
        // nullptr marks the reversed order, which the if below then builds.
        text_string* joined = pick(2) ? concatenate(left.s, right.s) : nullptr;
        std::string expected = left.bytes + right.bytes;
        if (!joined) {
            joined = concatenate(right.s, left.s);
            expected = right.bytes + left.bytes;
        }
        if (joined == left.s || joined == right.s) {
            ASSERT_TRUE(left.bytes.empty() || right.bytes.empty());
            return;
        }
        temporaries_.erase(temporaries_.begin() + static_cast<std::ptrdiff_t>(ti));
        temporaries_.push_back({joined, expected});
    }

    void assign_temporary() {
        if (temporaries_.empty() || variables_.empty()) return;
        const std::size_t ti = pick(temporaries_.size());
        modelled& v = variables_[pick(variables_.size())];
        // Assigning a temporary to a variable consumes it, so the temporary leaves the list of
        // live temporaries.
        assign_string(v.s, temporaries_[ti].s);
        v.bytes = temporaries_[ti].bytes;
        temporaries_.erase(temporaries_.begin() + static_cast<std::ptrdiff_t>(ti));
    }

    void assign_variable() {
        if (variables_.size() < 2) return;
        modelled& to = variables_[pick(variables_.size())];
        const modelled& from = variables_[pick(variables_.size())];
        // to and from may be the same variable, so self-assignment must keep the bytes.
        assign_string(to.s, from.s);
        to.bytes = from.bytes;
    }

    void free_variable() {
        if (variables_.empty()) return;
        const std::size_t i = pick(variables_.size());
        free_string(variables_[i].s);
        variables_.erase(variables_.begin() + static_cast<std::ptrdiff_t>(i));
    }

    void end_statement() {
        // Every temporary since mark_ is released, so all temporary entries are dropped; variables
        // and fixed strings are untouched.
        release_temporaries(mark_, 0);
        temporaries_.clear();
    }

    // String functions change writable temporaries in place.
    void shape_temporary() {
        if (temporaries_.empty()) return;
        modelled& t = temporaries_[pick(temporaries_.size())];
        switch (pick(4)) {
        case 0: {
            // n ranges from -1 to the length, covering a negative count, zero, and a count that
            // keeps every byte.
            const int32_t n = static_cast<int32_t>(pick(t.bytes.size() + 2)) - 1;
            t.s = left_part(t.s, n);
            t.bytes = t.bytes.substr(0, static_cast<std::size_t>(std::max(n, 0)));
            break;
        }
        case 1:
            t.s = trim_left(t.s);
            // For an all-blank string find_first_not_of gives npos; min clamps it to the size so
            // that everything is erased.
            t.bytes.erase(0, std::min(t.bytes.find_first_not_of(' '), t.bytes.size()));
            break;
        case 2: {
            t.s = trim_right(t.s);
            const std::size_t last = t.bytes.find_last_not_of(' ');
            t.bytes.resize(last == std::string::npos ? 0 : last + 1);
            break;
        }
        default:
            t.s = to_upper(t.s);
            for (char& c : t.bytes)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        }
    }

    void assign_fixed() {
        if (fixed_.empty()) return;
        const std::size_t i = pick(fixed_.size());
        const std::string bytes = fresh_bytes();
        // A fixed string keeps its length: a longer source is cut and a shorter one padded with
        // blanks. For example, "ab" in a length-5 string becomes "ab   ", and a length-0 string
        // stays empty.
        assign_string(fixed_[i], temporary(bytes));
        std::string expected = bytes.substr(0, fixed_bytes_[i].size());
        expected.resize(fixed_bytes_[i].size(), ' ');
        fixed_bytes_[i] = expected;
    }

    // The variable grows by a little: in place when it can, else it moves.
    void append_to_variable() {
        if (variables_.empty()) return;
        modelled& v = variables_[pick(variables_.size())];
        const std::string extra = fresh_bytes();
        // The concatenation's result is assigned back to the same variable it started from.
        assign_string(v.s, concatenate(v.s, temporary(extra)));
        v.bytes += extra;
    }

    std::mt19937 rng_;
    // The mark is taken when the model is built, before any of its temporaries exist.
    int32_t mark_ = temp_mark();
    std::vector<modelled> variables_;
    std::vector<modelled> temporaries_;
    std::vector<text_string*> fixed_;
    std::vector<std::string> fixed_bytes_;
    std::vector<std::vector<uint8_t>> storage_;
    std::vector<std::string> literals_;
};

class string_model_test : public strings_test {
    std::size_t space_size() const override { return 512; }
};

TEST_F(string_model_test, random_operations_keep_every_live_strings_bytes) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        // The space is rebuilt for each seed so that every run starts empty.
        init_string_storage(512);
        string_model model(seed);
        model.add_fixed(5);
        model.add_fixed(0);
        for (int step = 0; step < 5000; ++step) {
            model.step();
            model.check();
            // A failed ASSERT in check returns only from check, so the fatal failure is tested
            // here to stop the run and report the seed and step.
            if (::testing::Test::HasFatalFailure()) {
                ADD_FAILURE() << "seed " << seed << " step " << step;
                return;
            }
        }
        model.finish();
        EXPECT_EQ(string_storage_state().string_space.list.count, 0) << "seed " << seed;
        // Once everything is released, the temp mark is expected to be back at 1.
        EXPECT_EQ(temp_mark(), 1) << "seed " << seed;
    }
}

} // namespace
} // namespace gh::testing
