// Sequences of string operations in a tiny string space (so that packing and growth happen
// all the time), checked against std::string copies after every step.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/strings/string_functions.h"
#include "runtime/strings/string_storage.h"
#include "runtime/strings/text_string.h"
#include "tests/fuzz/fuzz_input.h"

using namespace gh;

namespace {

// Pairs a runtime string with the bytes it should hold; check compares the two after every step,
// so any drift in the runtime shows up at once.
struct modelled {
    text_string* s;
    std::string bytes;
};

// Copies exactly length bytes from text; a length of zero or less gives an empty string without
// reading text at all.
std::string bytes_of(const text_string* s) {
    return s->length > 0
               ? std::string(reinterpret_cast<const char*>(s->text), static_cast<size_t>(s->length))
               : std::string();
}

// Makes a temporary (the true flag) of the right length first, then fills its text; the copy is
// skipped for no bytes, so nothing is written through an empty string's text.
text_string* temporary(const std::string& bytes) {
    text_string* s = new_string(static_cast<uint32_t>(bytes.size()), true);
    if (!bytes.empty()) bytes.copy(reinterpret_cast<char*>(s->text), bytes.size());
    return s;
}

class runner {
  public:
    explicit runner(fuzzing::fuzz_input& in) : in_(in) {}

    // Input is consumed step by step until it runs out, and the model is checked after each step,
    // not only at the end.
    void run() {
        while (!in_.empty()) {
            step();
            check();
        }
        // The end of the run works as a last end of statement: temporaries go back to mark_, every
        // variable is freed, and then the string list must be empty and the mark back where it
        // started, so a string lost by any step fails here.
        release_temporaries(mark_, 0);
        for (modelled& v : variables_)
            free_string(v.s);
        GH_FUZZ_CHECK(string_storage_state().string_space.list.count == 0);
        GH_FUZZ_CHECK(temp_mark() == mark_);
    }

  private:
    // Returns null on an empty list, so every caller that uses pick alone tests the pointer; index
    // has no such guard, and its callers check for an empty list before calling it.
    modelled* pick(std::vector<modelled>& from) {
        return from.empty() ? nullptr : &from[in_.byte() % from.size()];
    }
    size_t index(const std::vector<modelled>& from) { return in_.byte() % from.size(); }

    void step() {
        switch (in_.byte() % 12) {
        case 0:
            if (variables_.size() < 64) variables_.push_back({new_string(0, false), ""});
            break;
        case 1: // assign a literal: always copied
            if (modelled* v = pick(variables_)) {
                // The literal's bytes stay in literals_ until the runner ends, so they outlive the
                // step that made the string.
                literals_.push_back(in_.bytes(200));
                const std::string& lit = literals_.back();
                assign_string(
                    v->s, new_string_from_literal(lit.data(), static_cast<int32_t>(lit.size())));
                v->bytes = lit;
            }
            break;
        case 2: { // a new temporary
            const std::string b = in_.bytes(200);
            temporaries_.push_back({temporary(b), b});
            break;
        }
        case 3: // donate a temporary
            if (!temporaries_.empty() && !variables_.empty()) {
                const size_t t = index(temporaries_);
                modelled* v = pick(variables_);
                // After the assignment the temporary is no longer tracked; its bytes are checked
                // from then on only through the variable.
                assign_string(v->s, temporaries_[t].s);
                v->bytes = temporaries_[t].bytes;
                temporaries_.erase(temporaries_.begin() + static_cast<long>(t));
            }
            break;
        case 4: // variable to variable
            if (variables_.size() >= 2) {
                modelled* to = pick(variables_);
                // to and from may be the same variable, so self-assignment is covered and must
                // leave the bytes as they were.
                modelled* from = pick(variables_);
                assign_string(to->s, from->s);
                to->bytes = from->bytes;
            }
            break;
        case 5: // concatenate a temporary and a variable, either way round
            if (!temporaries_.empty() && !variables_.empty()) {
                const size_t t = index(temporaries_);
                // Both sides are copied by value because the erase and push_back below can move
                // the vector's elements and leave pointers into it dangling.
                const modelled tv = temporaries_[t];
                const modelled v = *pick(variables_);
                const bool temp_first = in_.byte() & 1;
                text_string* joined = temp_first ? concatenate(tv.s, v.s) : concatenate(v.s, tv.s);
                const std::string expected = temp_first ? tv.bytes + v.bytes : v.bytes + tv.bytes;
                // concatenate may hand back one of its operands; that is accepted only when one
                // side is empty, e.g. "" and "ab", and then the temporary stays in the model as it
                // was.
                if (joined == tv.s || joined == v.s) {
                    GH_FUZZ_CHECK(tv.bytes.empty() || v.bytes.empty());
                } else {
                    temporaries_.erase(temporaries_.begin() + static_cast<long>(t));
                    temporaries_.push_back({joined, expected});
                }
            }
            break;
        case 6: // grow a variable by a temporary
            if (modelled* v = pick(variables_)) {
                const std::string extra = in_.bytes(100);
                // With only 64 bytes of string space and up to 100 extra bytes, this growth often
                // forces the space to be packed or enlarged.
                assign_string(v->s, concatenate(v->s, temporary(extra)));
                v->bytes += extra;
            }
            break;
        case 7:
            if (!variables_.empty()) {
                const size_t i = index(variables_);
                free_string(variables_[i].s);
                variables_.erase(variables_.begin() + static_cast<long>(i));
            }
            break;
        case 8: // end of statement
            release_temporaries(mark_, 0);
            temporaries_.clear();
            break;
        case 9: // free one temporary out of order
            if (!temporaries_.empty()) {
                const size_t i = index(temporaries_);
                // Frees a temporary that need not be the newest, so the storage must cope with
                // holes in its list.
                free_string(temporaries_[i].s);
                temporaries_.erase(temporaries_.begin() + static_cast<long>(i));
            }
            break;
        case 10: // in-place functions on a writable temporary
            if (modelled* t = pick(temporaries_)) {
                // n runs from -128 to 127, so negative counts and counts past the length both
                // reach the functions.
                const int32_t n = static_cast<int8_t>(in_.byte());
                switch (in_.byte() % 5) {
                case 0:
                    // Each result replaces t->s because it may be another string. The model
                    // clamps: "hello" with n = 3 gives "hel", with n = -5 gives "".
                    t->s = left_part(t->s, n);
                    t->bytes = t->bytes.substr(0, n < 0 ? 0 : static_cast<size_t>(n));
                    break;
                case 1:
                    t->s = right_part(t->s, n);
                    // The last min(size, n) bytes: "hello" with n = 2 gives "lo", with n = 9 gives
                    // all of "hello"; n of 0 or less gives "".
                    t->bytes =
                        n <= 0 ? std::string()
                               : t->bytes.substr(t->bytes.size() -
                                                 std::min(t->bytes.size(), static_cast<size_t>(n)));
                    break;
                case 2: {
                    t->s = trim_left(t->s);
                    // Only blanks are trimmed: "  ab " becomes "ab " on the left and "  ab" on the
                    // right; all blanks give "".
                    const size_t first = t->bytes.find_first_not_of(' ');
                    t->bytes = first == std::string::npos ? std::string() : t->bytes.substr(first);
                    break;
                }
                case 3: {
                    t->s = trim_right(t->s);
                    const size_t last = t->bytes.find_last_not_of(' ');
                    t->bytes.resize(last == std::string::npos ? 0 : last + 1);
                    break;
                }
                default:
                    t->s = to_upper(t->s);
                    // Only ASCII a to z change; every other byte, including those above 127,
                    // stays.
                    for (char& c : t->bytes)
                        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                }
            }
            break;
        default: { // copies of a variable's part: the variable never changes
            if (modelled* v = pick(variables_)) {
                // A start below 1 counts as 1: for "hello", start 3 gives from = 2 and "llo",
                // start 9 gives "".
                const int32_t start = static_cast<int8_t>(in_.byte());
                text_string* part = mid_part(v->s, start, 0, false);
                const size_t from = start < 1 ? 0 : static_cast<size_t>(start - 1);
                const std::string expected =
                    from >= v->bytes.size() ? std::string() : v->bytes.substr(from);
                GH_FUZZ_CHECK(bytes_of(part) == expected);
                // A part that is the variable itself is not added as a temporary, so it can never
                // be freed twice.
                if (part != v->s) temporaries_.push_back({part, expected});
            }
        }
        }
    }

    // Besides the model, the live slots in list order must have their own index, text in rising
    // and non-overlapping order, and end within used, which must be within size; freed slots are
    // skipped.
    void check() {
        for (const modelled& v : variables_)
            GH_FUZZ_CHECK(bytes_of(v.s) == v.bytes);
        for (const modelled& t : temporaries_)
            GH_FUZZ_CHECK(bytes_of(t.s) == t.bytes);
        const byte_space& space = string_storage_state().string_space;
        const uint8_t* previous_end = space.base;
        for (int32_t i = 0; i < space.list.count; ++i) {
            const text_string* s = space.list.slots[i];
            if (s == free_slot_marker) continue;
            GH_FUZZ_CHECK(s->list_index == i);
            GH_FUZZ_CHECK(s->text >= previous_end);
            previous_end = s->text + s->length;
            GH_FUZZ_CHECK(previous_end <= space.base + space.used);
        }
        GH_FUZZ_CHECK(space.used <= space.size);
    }

    fuzzing::fuzz_input& in_;
    // Taken when the runner is built, before any string exists, so releasing back to it removes
    // every temporary of the run.
    int32_t mark_ = temp_mark();
    std::vector<modelled> variables_;
    std::vector<modelled> temporaries_;
    std::vector<std::string> literals_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A 64-byte string space makes packing and growth happen on almost every step.
    init_string_storage(64);
    fuzzing::fuzz_input in(data, size);
    runner(in).run();
    return 0;
}
