/*
 * Unit tests for the string runtime. Each test gets a fresh string storage from strings_test and
 * builds variables, temporaries, literals and fixed strings through the support helpers. It then
 * checks what assign_string, concatenate, free_string and release_temporaries left behind: the
 * descriptors, the string space's used, list count and slots, and the temporary stack. Most tests
 * take temp_mark() before making temporaries and compare it again after releasing, so a leaked or
 * doubly freed temporary shows as a wrong stack depth. The later groups cover packing and growth
 * of a small space, the segment space with its records, and the errors that end the process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/low_memory.h"
#include "runtime/strings/string_storage.h"
#include "runtime/strings/text_string.h"
#include "tests/support/box_recorder.h"
#include "tests/unit/strings/string_test_support.h"

namespace gh::testing {
namespace {

// Read-only access to the storage state, so the tests can check its internals directly.
const string_storage& st() {
    return string_storage_state();
}

using text_string_test = strings_test;

// Assigning a temporary to a variable moves the temporary's text pointer and string-list slot onto
// the variable, and the slot entry must then point at v.
TEST_F(text_string_test, donation_hands_over_the_temporarys_bytes_without_copying) {
    text_string* v = variable("old");
    const int32_t mark = temp_mark();
    text_string* t = temporary("donated bytes");
    uint8_t* bytes = t->text;
    const int32_t slot = t->list_index;

    assign_string(v, t);

    EXPECT_EQ(v->text, bytes);
    EXPECT_EQ(v->list_index, slot);
    EXPECT_EQ(st().string_space.list.slots[slot], v);
    EXPECT_EQ(bytes_of(v), "donated bytes");
    EXPECT_EQ(temp_mark(), mark) << "the temporary's slot is released";
    // The temporary's descriptor is recycled first.
    EXPECT_EQ(new_string(0, false), t);
}

// A literal only views the caller's bytes, so changing source after the assignment proves that v
// got a copy and not a pointer into it.
TEST_F(text_string_test, literals_are_always_copied) {
    std::string source = "literal";
    text_string* v = new_string(0, false);
    const int32_t mark = temp_mark();
    assign_string(v, literal(source));
    release_temporaries(mark, 0);

    EXPECT_NE(v->text, reinterpret_cast<uint8_t*>(source.data()));
    source[0] = 'X';
    EXPECT_EQ(bytes_of(v), "literal");
    EXPECT_EQ(temp_mark(), mark);
}

// One source shorter and one longer than the literal, so both lengths are assigned to a target
// that starts read-only with no bytes in the string space.
TEST_F(text_string_test, assigning_to_a_literal_gives_it_bytes_of_its_own) {
    const std::string constant = "constant";
    for (const std::string source : {"ab", "a longer text than the literal"}) {
        SCOPED_TRACE(source);
        const int32_t mark = temp_mark();
        text_string* target = literal(constant);
        assign_string(target, literal(source));
        EXPECT_EQ(constant, "constant") << "the literal's bytes are never written";
        EXPECT_EQ(bytes_of(target), source);
        EXPECT_EQ(target->is_read_only, 0);
        EXPECT_EQ(st().string_space.list.slots[target->list_index], target)
            << "its bytes are in the string space";
        release_temporaries(mark, 0);
    }
}

// A fixed string of four bytes: "abcdef" is cut to "abcd", "ab" becomes "ab" plus two spaces, ""
// becomes four spaces, and "wxyz" is copied as it is.
TEST_F(text_string_test, fixed_length_assignment_truncates_and_pads) {
    struct row {
        std::string source;
        std::string expected;
    };
    for (const row& r :
         {row{"abcdef", "abcd"}, row{"ab", "ab  "}, row{"", "    "}, row{"wxyz", "wxyz"}}) {
        // Six bytes of '#', so a write past the fourth byte would show in storage[4].
        uint8_t storage[6] = {'#', '#', '#', '#', '#', '#'};
        text_string* fixed = new_fixed_string(storage, 4, false);
        const int32_t mark = temp_mark();
        assign_string(fixed, temporary(r.source));
        EXPECT_EQ(temp_mark(), mark) << "a temporary source is freed";
        EXPECT_EQ(fixed->text, storage);
        EXPECT_EQ(fixed->length, 4);
        EXPECT_EQ(bytes_of(fixed), r.expected) << r.source;
        EXPECT_EQ(storage[4], '#') << "nothing is written past the fixed length";
        free_string(fixed);
    }
}

// A null text pointer gives length 0 whatever length was asked, both for a literal (9) and for a
// fixed string (8).
TEST_F(text_string_test, null_bytes_make_an_empty_string_whatever_the_length) {
    const int32_t mark = temp_mark();
    text_string* read_only = new_string_from_literal(nullptr, 9);
    EXPECT_EQ(read_only->length, 0);
    text_string* v = variable("before");
    assign_string(v, read_only);
    EXPECT_EQ(bytes_of(v), "");

    text_string* fixed = new_fixed_string(nullptr, 8, false);
    EXPECT_EQ(fixed->length, 0);
    const std::string source = "eight by";
    assign_string(fixed, literal(source)); // nothing to write into
    EXPECT_EQ(fixed->length, 0);
    free_string(fixed);
    release_temporaries(mark, 0);
    EXPECT_EQ(temp_mark(), mark);
}

// v ends the space, so growing it from 3 to 40 bytes keeps its offset and used becomes exactly at
// + 40, with no slack after it.
TEST_F(text_string_test, last_string_grows_in_place_and_relocates_past_the_end) {
    text_string* v = variable("abc");
    const std::size_t at = offset_of(v);
    const int32_t mark = temp_mark();
    const std::string grown(40, 'g');
    assign_string(v, literal(grown));
    release_temporaries(mark, 0);
    EXPECT_EQ(offset_of(v), at) << "room at the end of the space: stays put";
    EXPECT_EQ(st().string_space.used, at + 40);
    EXPECT_EQ(bytes_of(v), std::string(40, 'g'));
}

// a can grow into its own slack up to b's first byte, but not one byte further.
TEST_F(text_string_test, growing_before_another_string_stays_only_while_it_fits) {
    // Made at full length, so each keeps its 32 bytes of slack.
    text_string* a = new_string(4, false);
    std::memcpy(a->text, "aaaa", 4);
    text_string* b = new_string(4, false);
    std::memcpy(b->text, "bbbb", 4);
    const std::size_t a_at = offset_of(a);
    std::string longer(4 + 32, 'A'); // fills the slack up to b exactly
    assign_string(a, literal(longer));
    EXPECT_EQ(offset_of(a), a_at);
    EXPECT_EQ(bytes_of(b), "bbbb");

    // One byte longer than the gap between a and b.
    const std::string too_long = longer + "!";
    assign_string(a, literal(too_long));
    EXPECT_GT(offset_of(a), offset_of(b)) << "one byte too many: relocated after b";
    EXPECT_EQ(bytes_of(a), longer + "!");
    EXPECT_EQ(bytes_of(b), "bbbb");
    EXPECT_EQ(st().string_space.list.slots[a->list_index], a);
}

// used follows the end of the last live string in the list, and the list count drops only from the
// top.
TEST_F(text_string_test, used_falls_back_when_the_last_string_is_freed) {
    text_string* a = variable("aaaaa");
    text_string* b = variable("bb");
    text_string* c = variable("ccc");
    // Before any free, used ends exactly at c's last byte, which the first check below confirms.
    const std::size_t used_with_all = st().string_space.used;

    free_string(b); // not the last: its slot stays, used is the last end plus the slack
    EXPECT_EQ(used_with_all, offset_of(c) + 3);
    EXPECT_EQ(st().string_space.used, offset_of(c) + 3 + 32);
    EXPECT_EQ(st().string_space.list.count, 3);

    free_string(c); // the count drops over b's free slot too
    EXPECT_EQ(st().string_space.list.count, 1);
    // With c gone, a is the last live string, so used is a's end plus its slack.
    EXPECT_EQ(st().string_space.used, offset_of(a) + 5 + 32);

    free_string(a);
    EXPECT_EQ(st().string_space.list.count, 0);
    EXPECT_EQ(st().string_space.used, 0u);
}

// The mark is taken after outer, and three temporaries follow it, each made a different way; only
// those three go when the stack is released to the mark.
TEST_F(text_string_test, release_to_a_mark_frees_only_that_statements_temporaries) {
    text_string* outer = temporary("outer");
    const int32_t mark = temp_mark();
    text_string* inner1 = temporary("one");
    new_string_from_text("two");
    make_temporary(variable("three"));
    EXPECT_EQ(temp_mark(), mark + 3);
    (void)inner1;
    const int32_t free_before = st().free_count;

    // The call hands back its second argument, here -1.
    EXPECT_EQ(release_temporaries(mark, -1), -1);
    EXPECT_EQ(temp_mark(), mark);
    EXPECT_EQ(bytes_of(outer), "outer");
    EXPECT_EQ(st().temp_stack.slots[outer->temp_index], outer);
    // The three descriptors are free again and come back before fresh ones.
    EXPECT_EQ(st().free_count, free_before + 3);
}

// Freeing a temporary below the top of the stack leaves free_slot_marker in its slot and does not
// lower temp_mark(). Once t3, the top, is freed, the count drops over all three slots at once.
TEST_F(text_string_test, out_of_order_frees_leave_slots_until_the_top_is_free) {
    const int32_t mark = temp_mark();
    text_string* t1 = temporary("1");
    text_string* t2 = temporary("2");
    text_string* t3 = temporary("3");

    free_string(t2);
    EXPECT_EQ(temp_mark(), mark + 3);
    EXPECT_EQ(st().temp_stack.slots[mark + 1], free_slot_marker);
    free_string(t1);
    EXPECT_EQ(temp_mark(), mark + 3);
    free_string(t3);
    EXPECT_EQ(temp_mark(), mark) << "the count drops over every free top slot";
}

// descriptor_block_size + 10 descriptors cannot fit in one block. Each string's list index equals
// its creation order, and writing i into each first byte and reading it back shows that no two
// strings share bytes.
TEST_F(text_string_test, more_descriptors_than_one_block_start_a_second_block) {
    std::vector<text_string*> live;
    for (int i = 0; i < descriptor_block_size + 10; ++i)
        live.push_back(new_string(1, false));
    EXPECT_EQ(st().block_count, 2);
    EXPECT_GT(st().string_space.list.capacity, 65535) << "the string list doubled";
    for (std::size_t i = 0; i < live.size(); ++i) {
        EXPECT_EQ(live[i]->list_index, static_cast<int32_t>(i));
        live[i]->text[0] = static_cast<uint8_t>(i);
    }
    for (std::size_t i = 0; i < live.size(); ++i)
        ASSERT_EQ(live[i]->text[0], static_cast<uint8_t>(i)) << i;

    // The temp_string_stack doubles the same way and releases back to the mark.
    const int32_t mark = temp_mark();
    // The same count again, this time as temporaries, to make the temporary stack grow past one
    // block too.
    for (int i = 0; i < descriptor_block_size + 10; ++i)
        new_string_from_text("t");
    EXPECT_EQ(temp_mark(), mark + descriptor_block_size + 10);
    EXPECT_GT(st().temp_stack.capacity, 65535);
    release_temporaries(mark, 0);
    EXPECT_EQ(temp_mark(), mark);

    // A descriptor from the first block: taking it again must not advance block_taken.
    text_string* released = live[1234];
    free_string(released);
    const int32_t fresh_before = st().block_taken;
    EXPECT_EQ(new_string(0, false), released) << "released descriptors are reused first";
    EXPECT_EQ(st().block_taken, fresh_before);
}

// With an empty operand, concatenate hands back the other operand itself and not a new string.
TEST_F(text_string_test, concatenate_returns_an_empty_operands_partner_itself) {
    text_string* v = variable("left");
    text_string* empty = temporary("");
    EXPECT_EQ(concatenate(v, empty), v);
    EXPECT_EQ(concatenate(empty, v), v);

    const int32_t mark = temp_mark();
    text_string* t = temporary("ab");
    text_string* joined = concatenate(t, t); // the same temporary twice is freed once
    EXPECT_EQ(bytes_of(joined), "abab");
    text_string* both = concatenate(joined, v);
    EXPECT_EQ(bytes_of(both), "abableft");
    EXPECT_EQ(bytes_of(v), "left") << "a variable operand is not freed";
    release_temporaries(mark, 0);
    EXPECT_EQ(temp_mark(), mark);
}

// Assigning v to itself leaves its text unchanged.
TEST_F(text_string_test, self_assignment_changes_nothing) {
    text_string* v = variable("same");
    assign_string(v, v);
    EXPECT_EQ(bytes_of(v), "same");
}

// variable("v") ends the space with no slack, so the 2000-byte temporary starts at v's end plus 1.
// After the donation v takes the last list slot, and used is v's offset + 2000 + 32.
TEST_F(text_string_test,
       temporary_right_behind_a_variable_is_donated_and_the_variable_ends_the_space) {
    text_string* v = variable("v"); // grew in place as the last string: no slack behind it
    const int32_t mark = temp_mark();
    std::string expected;
    for (int i = 0; i < 2000; ++i)
        expected += static_cast<char>('a' + i % 26);
    text_string* t = temporary(expected);
    ASSERT_EQ(offset_of(t), offset_of(v) + 1) << "the temporary starts where v ends";
    uint8_t* donated = t->text;
    assign_string(v, t);
    release_temporaries(mark, 0);
    EXPECT_EQ(v->text, donated);
    EXPECT_EQ(bytes_of(v), expected);
    EXPECT_EQ(st().string_space.list.count, v->list_index + 1);
    EXPECT_EQ(st().string_space.used, offset_of(v) + 2000 + 32);
}

// v is made in the last list slot; the donation moves it back to t's earlier slot and leaves the
// last slot free. Growing v to 20 bytes then drops that free slot, so the count becomes
// v->list_index + 1 and used becomes at + 20.
TEST_F(text_string_test, growing_before_only_free_slots_drops_them_and_stays_in_place) {
    text_string* t = temporary("t");
    text_string* v = new_string(0, false);
    const int32_t old_slot = v->list_index;
    assign_string(v, t); // donated: v moves back to t's slot, its own (last) slot is left free
    ASSERT_LT(v->list_index, old_slot);
    ASSERT_EQ(st().string_space.list.count, old_slot + 1);
    const std::size_t at = offset_of(v);

    const std::string grown(20, 'g');
    assign_string(v, literal(grown));
    EXPECT_EQ(offset_of(v), at);
    EXPECT_EQ(bytes_of(v), grown);
    EXPECT_EQ(st().string_space.list.count, v->list_index + 1);
    EXPECT_EQ(st().string_space.used, at + 20);
}

// A 300000-byte space, so packing and growth happen after only a few strings.
class small_space_test : public strings_test {
    std::size_t space_size() const override { return 300000; }
};

// Twenty 10000-byte strings take 200000 bytes, and freeing the ten even ones leaves gaps. The
// request for 150000 bytes does not fit at the end, and the later one for 600000 is more than the
// whole space. Through both, the odd strings keep their bytes and stay inside the space.
TEST_F(small_space_test, compaction_rebases_every_live_string) {
    std::vector<text_string*> strings;
    for (int i = 0; i < 20; ++i)
        strings.push_back(variable(std::string(10000, char('a' + i))));
    for (int i = 0; i < 20; i += 2)
        free_string(strings[i]);
    // More than is left at the end: the space is packed (and grown).
    text_string* big = new_string(150000, false);
    std::memset(big->text, 'Z', 150000);
    for (int i = 1; i < 20; i += 2) {
        EXPECT_EQ(bytes_of(strings[i]), std::string(10000, char('a' + i))) << i;
        EXPECT_LT(offset_of(strings[i]), st().string_space.size);
    }
    // And growth: more than the space holds.
    text_string* huge = new_string(600000, false);
    std::memset(huge->text, 'H', 600000);
    EXPECT_GE(st().string_space.size, 600000u);
    for (int i = 1; i < 20; i += 2)
        EXPECT_EQ(bytes_of(strings[i]), std::string(10000, char('a' + i))) << i;
    EXPECT_EQ(bytes_of(big), std::string(150000, 'Z'));
}

using segment_space_test = strings_test;

// Reads the 16-bit word at index word of a segment record through memcpy, so the record needs no
// alignment. The test below checks word 0 as the length and word 1 as the offset from the segment
// space.
uint16_t record_word(const text_string* s, int word) {
    uint16_t value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(s->segment_record) + 2 * word, 2);
    return value;
}

// Two segment strings lower the record top by 8: a starts at segment_string_start and b 100 bytes
// after it. After a is freed and the space is compacted, b moves down to the start and its record
// follows. The record top is put back at the end.
TEST_F(segment_space_test, records_follow_the_strings_and_compaction_packs_them) {
    const uint32_t top = segment_record_top();
    text_string* a = new_segment_string(100, false);
    text_string* b = new_segment_string(50, false);
    std::memset(b->text, 'b', 50);
    ASSERT_NE(a->segment_record, nullptr);
    EXPECT_EQ(segment_record_top(), top - 8);
    EXPECT_EQ(a->text, low_memory() + lm_segment_space + segment_string_start);
    EXPECT_EQ(record_word(b, 0), 50);
    EXPECT_EQ(record_word(b, 1), segment_string_start + 100);

    free_string(a);
    compact_segment_space(0);
    EXPECT_EQ(b->text, low_memory() + lm_segment_space + segment_string_start);
    EXPECT_EQ(record_word(b, 1), segment_string_start);
    EXPECT_EQ(bytes_of(b), std::string(50, 'b'));

    // Assignment inside the segment space keeps the record current.
    const int32_t mark = temp_mark();
    const std::string grown(70, 'B');
    assign_string(b, literal(grown));
    release_temporaries(mark, 0);
    EXPECT_EQ(bytes_of(b), std::string(70, 'B'));
    EXPECT_EQ(record_word(b, 0), 70);
    EXPECT_EQ(record_word(b, 1), b->text - (low_memory() + lm_segment_space));

    restore_segment_record_top(top);
    EXPECT_EQ(segment_record_top(), top);
}

// A temporary in the segment is copied into the string space and not handed over, so v stays out
// of the segment.
TEST_F(segment_space_test, temporary_in_the_segment_is_not_donated_to_a_string_space_variable) {
    text_string* v = variable("x");
    const int32_t mark = temp_mark();
    text_string* t = new_segment_string(3, true);
    std::memcpy(t->text, "seg", 3);
    assign_string(v, t);
    release_temporaries(mark, 0);
    EXPECT_FALSE(v->in_segment);
    EXPECT_EQ(bytes_of(v), "seg");
    EXPECT_LT(offset_of(v), st().string_space.size);
}

using critical_errors_death_test = strings_test;

// Each EXPECT_EXIT runs its block in a child process that must exit with code 0 and print the
// given message. The three cases are a 70000-byte segment string, endless empty segment strings,
// and a 0x80000000-byte string.
TEST_F(critical_errors_death_test, exhausted_storage_ends_the_process_with_exit_code_zero) {
    // The box goes to a recorder (and stderr), never to a real dialog that would wait.
    EXPECT_EXIT(
        {
            box_recorder boxes;
            new_segment_string(70000, false);
        },
        ::testing::ExitedWithCode(0), "Critical Error #13: Out of memory");
    // The loop has no exit of its own, so only the error ends it.
    EXPECT_EXIT(
        {
            box_recorder boxes;
            for (;;)
                new_segment_string(0, false); // records only, until they meet the bytes
        },
        ::testing::ExitedWithCode(0), "Critical Error #14: Out of memory");
    EXPECT_EXIT(
        {
            box_recorder boxes;
            new_string(0x80000000u, true);
        },
        ::testing::ExitedWithCode(0), "Critical Error #12: Out of memory");
}

} // namespace
} // namespace gh::testing
