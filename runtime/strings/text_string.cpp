#include "runtime/strings/text_string.h"

#include <cstdint>
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/strings/string_storage.h"
#include "runtime/strings/string_storage_internal.h"

namespace gh {

using namespace strings_internal;

namespace {

// A string's text when it has no bytes anywhere (length 0 and not in a space).
uint8_t empty_text[1] = {0};

// The length a descriptor over caller's bytes may claim: none without bytes, whatever the
// caller says, since empty_text has none to read or write.
int32_t length_over(const void* bytes, int32_t length) {
    return bytes && length > 0 ? length : 0;
}

std::size_t offset_in(const byte_space& space, const uint8_t* p) {
    return static_cast<std::size_t>(p - space.base);
}

void copy_bytes(uint8_t* to, const uint8_t* from, int32_t length) {
    if (length > 0 && to != from) std::memmove(to, from, static_cast<std::size_t>(length));
}

bool lies_in_segment(const uint8_t* p) {
    const byte_space& segment = storage().segment_space;
    return p >= segment.base && p < segment.base + segment.size;
}

// The first live string after the target's slot, passing over free slots. A source about to
// be freed is never among them: a temporary of the target's space is donated, not copied, and
// a read-only or fixed one has no slot.
const text_string* next_live_after(const string_list& list, int32_t index) {
    for (int32_t i = index + 1; i < list.count; ++i)
        if (list.slots[i] != free_slot_marker) return list.slots[i];
    return nullptr;
}

// Gives the target a fresh place at the end of its space and copies the source there.
void relocate(text_string* target, const text_string* source, std::size_t length) {
    byte_space& space = space_of(target);
    if (in_space_list(target)) space.list.slots[target->list_index] = free_slot_marker;
    if (space.used + length > space_end(space)) {
        if (target->in_segment)
            compact_segment_space(length);
        else
            compact_string_space(length);
    }
    list_append(space, target);
    target->text = space.base + space.used;
    space.used += length;
    // Read the source's text only now: compaction may have moved it.
    copy_bytes(target->text, source->text, static_cast<int32_t>(length));
    target->length = static_cast<int32_t>(length);
    target->is_read_only = 0;
}

// Assignment's copy: the target keeps its place when the new bytes fit there.
void assign_bytes(text_string* target, const text_string* source) {
    const std::size_t length = static_cast<std::size_t>(source->length);
    if (!in_space_list(target)) {
        // A read-only target has no bytes of its own to overwrite.
        relocate(target, source, length);
        return;
    }
    if (source->length <= target->length) {
        copy_bytes(target->text, source->text, source->length);
        target->length = source->length;
        return;
    }
    byte_space& space = space_of(target);
    string_list& list = space.list;
    const std::size_t end = space_end(space);
    const std::size_t target_offset = offset_in(space, target->text);
    const bool fits_before_end = target_offset + length <= end;
    const int32_t index = target->list_index;
    if (const text_string* next = next_live_after(list, index)) {
        if (target->text + length > next->text) return relocate(target, source, length);
        copy_bytes(target->text, source->text, source->length);
        target->length = source->length;
        return;
    }
    // The target is the last live string of its space; free slots after it go.
    list.count = index + 1;
    if (!fits_before_end) return relocate(target, source, length);
    copy_bytes(target->text, source->text, source->length);
    target->length = source->length;
    space.used = target_offset + length;
}

void push_if(text_string* s, bool temporary) {
    if (temporary) temp_push(s);
}

} // namespace

text_string* new_string(uint32_t length, bool temporary) {
    byte_space& space = storage().string_space;
    if (length > static_cast<uint32_t>(INT32_MAX)) raise_error(error_string_space);
    if (space.used + length + string_slack > space.size)
        compact_string_space(length + string_slack);
    text_string* s = take_descriptor();
    s->text = space.base + space.used;
    s->length = static_cast<int32_t>(length);
    space.used += length + string_slack;
    list_append(space, s);
    push_if(s, temporary);
    return s;
}

text_string* new_string_from_text(const char* zero_terminated) {
    const int32_t length = zero_terminated ? static_cast<int32_t>(std::strlen(zero_terminated)) : 0;
    return new_string_from_literal(zero_terminated, length);
}

text_string* new_string_from_literal(const void* bytes, int32_t length) {
    text_string* s = take_descriptor();
    s->text = bytes ? static_cast<uint8_t*>(const_cast<void*>(bytes)) : empty_text;
    s->length = length_over(bytes, length);
    s->is_read_only = 1;
    temp_push(s);
    return s;
}

text_string* new_fixed_string(uint8_t* storage_bytes, int32_t length, bool temporary) {
    text_string* s = take_descriptor();
    s->text = storage_bytes ? storage_bytes : empty_text;
    s->length = length_over(storage_bytes, length);
    s->is_fixed = 1;
    if (storage_bytes && lies_in_segment(storage_bytes)) {
        s->in_segment = 1;
        if (!temporary) {
            byte_space& segment = storage().segment_space;
            if (segment.record_top < segment.used + 4) raise_error(error_segment_fixed_records);
            segment.record_top -= 4;
            s->segment_record_offset = static_cast<uint16_t>(segment.record_top);
            s->segment_record = reinterpret_cast<uint16_t*>(segment.base + segment.record_top);
            write_segment_record(s);
        }
    }
    push_if(s, temporary);
    return s;
}

text_string* new_segment_string(uint32_t length, bool temporary) {
    byte_space& segment = storage().segment_space;
    if (segment.record_top < segment.used + length) compact_segment_space(length);
    const std::size_t record = temporary ? 0 : 4;
    if (segment.record_top < segment.used + length + record) raise_error(error_segment_records);
    text_string* s = take_descriptor();
    s->text = segment.base + segment.used;
    s->length = static_cast<int32_t>(length);
    s->in_segment = 1;
    segment.used += length;
    list_append(segment, s);
    if (!temporary) {
        segment.record_top -= 4;
        s->segment_record_offset = static_cast<uint16_t>(segment.record_top);
        s->segment_record = reinterpret_cast<uint16_t*>(segment.base + segment.record_top);
        write_segment_record(s);
    }
    push_if(s, temporary);
    return s;
}

void free_string(text_string* s) {
    // Record-buffer bindings belong to the file facilities, which this program does not use;
    // dropping the link is all that is left to do here.
    s->field_binding = nullptr;
    if (s->temp_index != 0) temp_slot_release(s);
    if (in_space_list(s)) {
        byte_space& space = space_of(s);
        string_list& list = space.list;
        list.slots[s->list_index] = free_slot_marker;
        if (s->in_segment) {
            if (s->list_index == list.count - 1) --list.count;
        } else {
            while (list.count > 0 && list.slots[list.count - 1] == free_slot_marker)
                --list.count;
            if (list.count > 0) {
                const text_string* last = list.slots[list.count - 1];
                const std::size_t end =
                    offset_in(space, last->text) + static_cast<std::size_t>(last->length);
                space.used = end + string_slack < space.size ? end + string_slack : space.size;
            } else {
                space.used = 0;
            }
        }
    }
    release_descriptor(s);
}

text_string* make_temporary(text_string* s) {
    if (!s->is_temporary) temp_push(s);
    return s;
}

text_string* assign_string(text_string* target, text_string* source) {
    if (target == source) return target;
    if (target->is_fixed) {
        const int32_t copied = source->length < target->length ? source->length : target->length;
        copy_bytes(target->text, source->text, copied);
        if (copied < target->length)
            std::memset(target->text + copied, ' ',
                        static_cast<std::size_t>(target->length - copied));
    } else if (source->is_temporary && !source->is_fixed && !source->is_read_only &&
               source->in_segment == target->in_segment) {
        // Donation: the target takes the temporary's bytes and slot; nothing is copied.
        string_list& list = space_of(source).list;
        if (in_space_list(target)) list.slots[target->list_index] = free_slot_marker;
        target->list_index = source->list_index;
        list.slots[source->list_index] = target;
        string_list& stack = storage().temp_stack;
        stack.slots[source->temp_index] = free_slot_marker;
        if (source->temp_index == stack.count - 1) --stack.count;
        target->text = source->text;
        target->length = source->length;
        target->is_read_only = 0;
        release_descriptor(source);
        write_segment_record(target);
        return target;
    } else {
        assign_bytes(target, source);
    }
    if (source->is_temporary) free_string(source);
    write_segment_record(target);
    return target;
}

text_string* concatenate(text_string* left, text_string* right) {
    if (right->length == 0) return left;
    if (left->length == 0) return right;
    const uint64_t total =
        static_cast<uint64_t>(left->length) + static_cast<uint64_t>(right->length);
    if (total > static_cast<uint64_t>(INT32_MAX)) raise_error(error_string_space);
    text_string* s = new_string(static_cast<uint32_t>(total), true);
    // The operands' texts are read after new_string, which may have moved them.
    copy_bytes(s->text, left->text, left->length);
    copy_bytes(s->text + left->length, right->text, right->length);
    if (left->is_temporary) free_string(left);
    if (right->is_temporary && right != left) free_string(right);
    return s;
}

int32_t temp_mark() {
    return storage().temp_stack.count;
}

int32_t release_temporaries(int32_t mark, int32_t value) {
    string_list& stack = storage().temp_stack;
    if (mark < 1) mark = 1; // the sentinel is never released
    while (stack.count > mark) {
        text_string* s = stack.slots[--stack.count];
        if (s != free_slot_marker) free_string(s);
    }
    return value;
}

} // namespace gh
