/*
 * Manages the memory behind strings: pooled descriptors, a growable malloc'd string space, a fixed
 * segment space in low memory, a list of live strings for each space, and a stack of temporaries.
 * Everything lives in one file-scope `string_storage`, which `storage()` initializes on first use.
 * Compaction walks each space's list in slot order and moves the string bytes down, updating each
 * `text` pointer, and for segment strings also the two 16-bit records. The string space grows by
 * reallocating to a new block and rebasing every live string; the segment space cannot grow and
 * raises `error_segment_full` instead. Running out of allocations raises the error number passed
 * in.
 */
#include "runtime/strings/string_storage.h"

#include <cstdlib>
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/core/low_memory.h"
#include "runtime/strings/string_storage_internal.h"

namespace gh {

namespace {

// Reached through `storage()`, which initializes it when `blocks` is null.
string_storage state;

constexpr int32_t initial_list_slots = 65536;

// Raw allocations go through malloc so that exhaustion becomes a critical error number
// instead of an exception.
template <typename T> T* allocate_array(std::size_t count, int32_t error) {
    // `calloc` zero-fills, so new descriptor blocks and list slots start as all-zero bytes.
    void* p = std::calloc(count, sizeof(T));
    if (!p) raise_error(error);
    return static_cast<T*>(p);
}

template <typename T> T* grow_array(T* old, std::size_t count, int32_t error) {
    void* p = std::realloc(old, count * sizeof(T));
    if (!p) raise_error(error);
    return static_cast<T*>(p);
}

void make_list(string_list& list, int32_t error) {
    list.slots = allocate_array<text_string*>(initial_list_slots, error);
    list.count = 0;
    // Capacity is the last valid slot index: 65536 slots give capacity 65535, and `list_append`
    // grows the list only when count exceeds it, that is, when all slots are in use.
    list.capacity = initial_list_slots - 1;
}

// The segment space is not freed here because it lies in low memory and was never allocated.
void release_all() {
    for (int32_t i = 0; i < state.block_count; ++i)
        std::free(state.blocks[i]);
    std::free(state.blocks);
    std::free(state.free_descriptors);
    std::free(state.string_space.base);
    std::free(state.string_space.list.slots);
    std::free(state.segment_space.list.slots);
    std::free(state.temp_stack.slots);
    // Resetting leaves `blocks` null, so the next `storage()` call initializes again.
    state = string_storage{};
}

void add_descriptor_block() {
    if (state.block_count == state.block_capacity) {
        // The array of block pointers starts at 16 and doubles from there.
        const int32_t capacity = state.block_capacity ? state.block_capacity * 2 : 16;
        state.blocks = grow_array(state.blocks, static_cast<std::size_t>(capacity),
                                  strings_internal::error_free_descriptor_stack);
        state.block_capacity = capacity;
    }
    state.blocks[state.block_count++] = allocate_array<text_string>(
        descriptor_block_size, strings_internal::error_free_descriptor_stack);
    // Earlier blocks are fully handed out; only the newest one is still being filled.
    state.block_taken = 0;
}

// Closes up free slots (keeping order) and doubles the list unless that freed enough.
void grow_list(string_list& list, int32_t error) {
    int32_t kept = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        text_string* s = list.slots[i];
        if (s == free_slot_marker) continue;
        // Each kept descriptor's `list_index` is rewritten so that it still names its slot after
        // the move.
        s->list_index = kept;
        list.slots[kept++] = s;
    }
    list.count = kept;
    // With capacity 65535, keeping fewer than 32767 strings is enough room; otherwise the list
    // grows to 131072 slots, capacity 131071.
    if (list.count < list.capacity / 2) return;
    const std::size_t slots = (static_cast<std::size_t>(list.capacity) + 1) * 2;
    list.slots = grow_array(list.slots, slots, error);
    list.capacity = static_cast<int32_t>(slots - 1);
}

} // namespace

void init_string_storage(std::size_t space_size) {
    using namespace strings_internal;
    // Calling this again first frees everything from the previous initialization.
    release_all();
    // This makes `blocks` non-null, which is the test `storage()` uses to tell that initialization
    // has happened.
    add_descriptor_block();
    state.free_descriptors =
        allocate_array<text_string*>(descriptor_block_size, error_free_descriptor_stack);
    state.free_capacity = descriptor_block_size;

    byte_space& space = state.string_space;
    // A requested size of zero becomes 1, so the allocation is never zero bytes long.
    space.size = space_size > 0 ? space_size : 1;
    space.base = allocate_array<uint8_t>(space.size, error_string_space);
    space.start = 0;
    space.used = 0;
    // In the string space `record_top` is simply the end of the block, since `space_end` returns
    // it as the usable limit.
    space.record_top = space.size;
    make_list(space.list, error_string_list);

    byte_space& segment = state.segment_space;
    // Segment strings are placed upward from `segment_string_start`, and `record_top` caps them
    // from above.
    segment.base = low_memory() + lm_segment_space;
    segment.size = segment_space_size;
    segment.start = segment_string_start;
    segment.used = segment_string_start;
    segment.record_top = segment_space_size;
    make_list(segment.list, error_segment_list);

    make_list(state.temp_stack, error_temp_stack);
    // Slot 0 holds no string, so a `temp_index` of 0 means the descriptor is not on the stack.
    state.temp_stack.slots[0] = nullptr; // the sentinel, never free
    state.temp_stack.count = 1;
}

const string_storage& string_storage_state() {
    return strings_internal::storage();
}

void compact_string_space(std::size_t needed) {
    byte_space& space = strings_internal::storage().string_space;
    string_list& list = space.list;
    if (list.count > 0) {
        uint8_t* p = space.base;
        // `used` is recomputed as the end of the last live string, so a trailing gap is given
        // back.
        space.used = 0;
        for (int32_t i = 0; i < list.count; ++i) {
            text_string* s = list.slots[i];
            if (s == free_slot_marker) continue;
            // Small gaps stay: moving bytes for them would cost more than it gains.
            if (s->text > p + string_slack) {
                if (s->length > 0) std::memmove(p, s->text, static_cast<std::size_t>(s->length));
                s->text = p;
            }
            p = s->text + s->length;
            space.used = static_cast<std::size_t>(p - space.base);
        }
    }
    // The block is kept only if it has room for the request plus twice the live bytes plus slack:
    // with used 300 and needed 100, size must exceed 700 + `string_slack`.
    if (needed + 2 * space.used + string_slack < space.size) return;

    // Grow into a new block and rebase every live string onto it.
    const std::size_t size = needed + 2 * space.size;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size));
    if (!block) raise_error(strings_internal::error_string_space);
    if (space.used > 0) std::memcpy(block, space.base, space.used);
    for (int32_t i = 0; i < list.count; ++i) {
        text_string* s = list.slots[i];
        if (s == free_slot_marker) continue;
        // Each string keeps its offset from the base; only the base changes.
        s->text = block + (s->text - space.base);
    }
    std::free(space.base);
    space.base = block;
    space.size = size;
    // The string space's usable end moves to the end of the new block.
    space.record_top = size;
}

void compact_segment_space(std::size_t needed) {
    byte_space& space = strings_internal::storage().segment_space;
    // Unlike the string space, every live string is packed tightly with no slack, starting at
    // `segment_string_start`.
    std::size_t p = space.start;
    for (int32_t i = 0; i < space.list.count; ++i) {
        text_string* s = space.list.slots[i];
        if (s == free_slot_marker) continue;
        uint8_t* to = space.base + p;
        if (s->text != to && s->length > 0)
            std::memmove(to, s->text, static_cast<std::size_t>(s->length));
        s->text = to;
        // Each string's offset changes, so its record must be rewritten.
        strings_internal::write_segment_record(s);
        p += static_cast<std::size_t>(s->length);
    }
    space.used = p;
    // The segment space cannot grow; the request must fit between the packed strings and
    // `record_top`.
    if (space.record_top < space.used + needed) raise_error(strings_internal::error_segment_full);
}

uint32_t segment_record_top() {
    return static_cast<uint32_t>(strings_internal::storage().segment_space.record_top);
}

void restore_segment_record_top(uint32_t top) {
    byte_space& space = strings_internal::storage().segment_space;
    // A top below the strings or past the end would hand out records over live bytes.
    if (top < space.used || top > segment_space_size) return;
    space.record_top = top;
}

namespace strings_internal {

string_storage& storage() {
    // Every internal accessor goes through this, so storage is set up on first use.
    if (!state.blocks) init_string_storage();
    return state;
}

text_string* take_descriptor() {
    string_storage& st = storage();
    if (st.free_count > 0) {
        text_string* s = st.free_descriptors[--st.free_count];
        *s = text_string{};
        return s;
    }
    // The current block is used up, so a new one is added and handed out from index 0.
    if (st.block_taken == descriptor_block_size) add_descriptor_block();
    return &st.blocks[st.block_count - 1][st.block_taken++];
}

void release_descriptor(text_string* s) {
    string_storage& st = storage();
    // The free stack doubles only when full, so every released descriptor can be pushed.
    if (st.free_count == st.free_capacity) {
        const int32_t capacity = st.free_capacity * 2;
        st.free_descriptors = grow_array(st.free_descriptors, static_cast<std::size_t>(capacity),
                                         error_free_descriptor_stack);
        st.free_capacity = capacity;
    }
    st.free_descriptors[st.free_count++] = s;
}

byte_space& space_of(const text_string* s) {
    return s->in_segment ? storage().segment_space : storage().string_space;
}

std::size_t space_end(const byte_space& space) {
    return space.record_top;
}

void list_append(byte_space& space, text_string* s) {
    string_list& list = space.list;
    // Grows only when every slot is in use, because capacity is the last slot index.
    if (list.count > list.capacity)
        grow_list(list,
                  &space == &storage().segment_space ? error_segment_list : error_string_list);
    s->list_index = list.count;
    list.slots[list.count++] = s;
}

void temp_push(text_string* s) {
    string_list& stack = storage().temp_stack;
    if (stack.count > stack.capacity) {
        // Never compacted: slot numbers live in descriptors and in marks.
        const std::size_t slots = (static_cast<std::size_t>(stack.capacity) + 1) * 2;
        stack.slots = grow_array(stack.slots, slots, error_temp_stack);
        stack.capacity = static_cast<int32_t>(slots - 1);
    }
    s->temp_index = stack.count;
    // Setting `is_temporary` here is what the string functions test before freeing or changing a
    // string in place.
    s->is_temporary = 1;
    stack.slots[stack.count++] = s;
}

void temp_slot_release(text_string* s) {
    string_list& stack = storage().temp_stack;
    // The slot is cleared only if it still holds s, so a stale or zero index leaves the stack
    // unchanged.
    if (s->temp_index > 0 && s->temp_index < stack.capacity + 1 && stack.slots[s->temp_index] == s)
        stack.slots[s->temp_index] = free_slot_marker;
    // Trailing free slots are popped, but the count never drops below 1, which keeps the sentinel.
    while (stack.count > 1 && stack.slots[stack.count - 1] == free_slot_marker)
        --stack.count;
    s->temp_index = 0;
    s->is_temporary = 0;
}

void write_segment_record(const text_string* s) {
    if (!s->segment_record) return;
    const byte_space& space = storage().segment_space;
    // The record stores length and offset from the segment base, each cut to 16 bits.
    const uint16_t record[2] = {static_cast<uint16_t>(s->length),
                                static_cast<uint16_t>(s->text - space.base)};
    std::memcpy(s->segment_record, record, sizeof record);
}

} // namespace strings_internal

} // namespace gh
