/*
 * Implements the handle list. add reuses a handle from the free stack before taking a new record
 * from the current block. remove pushes a handle onto that stack and clears its mark. get checks
 * the range and the mark without a lock. Each record is followed by a 32-bit mark that holds its
 * handle while in use and 0 while free. With locks, add takes lock A and then lock B, while remove
 * takes only lock B.
 */
#include "runtime/frontends/window/handle_list.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/core/atomic_view.h"
#include "runtime/core/errors.h"

namespace gh {

namespace {

constexpr std::size_t round_up(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

void* default_allocate(std::size_t count, std::size_t size) {
    return std::calloc(count, size);
}

} // namespace

// The mark sits at the record size rounded up to 4, and the stride rounds mark plus 4 up to the
// strictest fundamental alignment, so every record starts aligned: a 10-byte record with alignment
// 16 has its mark at 12 and a stride of 16.
handle_list::handle_list(std::size_t record_size, bool with_locks, block_allocator allocate)
    : record_size_(record_size), mark_offset_(round_up(record_size, 4)),
      stride_(round_up(mark_offset_ + 4, alignof(std::max_align_t))), with_locks_(with_locks),
      allocate_(allocate ? allocate : default_allocate) {}

// Blocks are released with std::free, so a given allocator must return memory that std::free
// accepts.
handle_list::~handle_list() {
    for (void* block : blocks_)
        std::free(block);
    delete[] table_.load();
    for (uint8_t** table : retired_tables_)
        delete[] table;
    delete[] free_stack_;
    delete[] previous_free_stack_;
}

int32_t handle_list::add() {
    std::unique_lock<std::mutex> hold_a;
    if (with_locks_) hold_a = std::unique_lock(lock_a_);

    {
        std::unique_lock<std::mutex> hold_b;
        if (with_locks_) hold_b = std::unique_lock(lock_b_);
        if (free_count_ > 0) {
            int32_t handle = free_stack_[--free_count_];
            uint8_t* record = table_.load(std::memory_order_relaxed)[handle - 1];
            // A reused record keeps its address and is zeroed before its mark is stored again with
            // release, so a reader that sees the mark also sees the zeroes.
            std::memset(record, 0, record_size_);
            atomic_view<uint32_t>(*mark_of(record))
                .store(static_cast<uint32_t>(handle), std::memory_order_release);
            return handle;
        }
    }

    if (current_used_ == current_capacity_) {
        // Blocks grow as 1, 3, 7, 15 records, and earlier blocks stay, so no record ever moves.
        std::size_t records = 2 * current_capacity_ + 1;
        void* block = allocate_(records, stride_);
        if (!block) {
            alert_message("list_add: failed to allocate new buffer, structure size:");
            alert_number(static_cast<int32_t>(record_size_ + 4));
            return 0;
        }
        blocks_.push_back(block);
        current_block_ = static_cast<uint8_t*>(block);
        current_capacity_ = records;
        current_used_ = 0;
    }

    int32_t handle = count_.load(std::memory_order_relaxed) + 1;
    uint8_t** table = table_.load(std::memory_order_relaxed);
    if (static_cast<std::size_t>(handle) > table_size_) {
        std::size_t size = 2 * table_size_ + 1;
        auto* grown = new (std::nothrow) uint8_t*[size];
        if (!grown) {
            alert_message("list_add: failed to allocate new buffer, structure size:");
            alert_number(static_cast<int32_t>(sizeof(uint8_t*)));
            return 0;
        }
        if (table_size_) std::memcpy(grown, table, table_size_ * sizeof(uint8_t*));
        if (table) retired_tables_.push_back(table); // readers may still hold it
        table = grown;
        table_size_ = size;
        table_.store(grown, std::memory_order_release);
    }

    uint8_t* record = current_block_ + current_used_ * stride_;
    ++current_used_;
    // Entry first, then mark, then count_: a reader that loads the new count with acquire also
    // finds the table entry and the mark.
    table[handle - 1] = record;
    atomic_view<uint32_t>(*mark_of(record))
        .store(static_cast<uint32_t>(handle), std::memory_order_release);
    count_.store(handle, std::memory_order_release);
    return handle;
}

bool handle_list::push_free(int32_t handle) {
    // The stack grows as 1, 3, 7 entries, and the replaced stack is kept until the next growth or
    // the destructor frees it.
    if (free_count_ == free_size_) {
        std::size_t size = 2 * free_size_ + 1;
        auto* grown = new (std::nothrow) int32_t[size];
        if (!grown) return false;
        if (free_count_) std::memcpy(grown, free_stack_, free_count_ * sizeof(int32_t));
        delete[] previous_free_stack_;
        previous_free_stack_ = free_stack_;
        free_stack_ = grown;
        free_size_ = size;
    }
    free_stack_[free_count_++] = handle;
    return true;
}

bool handle_list::remove(int32_t handle) {
    std::unique_lock<std::mutex> hold_b;
    if (with_locks_) hold_b = std::unique_lock(lock_b_);
    if (handle < 1 || handle > count_.load(std::memory_order_acquire)) return false;
    uint8_t* record = table_.load(std::memory_order_acquire)[handle - 1];
    atomic_view<uint32_t> mark(*mark_of(record));
    // A mark of 0 means the handle is already free, so a second remove returns false and never
    // pushes the handle twice.
    if (mark.load(std::memory_order_acquire) == 0) return false;
    if (!push_free(handle)) return false; // the record stays in use rather than be lost
    mark.store(0, std::memory_order_release);
    return true;
}

void* handle_list::get(int32_t handle) const {
    // count_ is loaded before table_, and a table is published before count_ grows, so the table
    // read here has an entry for every handle up to that count.
    if (handle <= 0 || handle > count_.load(std::memory_order_acquire)) return nullptr;
    uint8_t* record = table_.load(std::memory_order_acquire)[handle - 1];
    if (atomic_view<uint32_t>(*mark_of(record)).load(std::memory_order_acquire) == 0)
        return nullptr;
    return record;
}

std::unique_ptr<handle_list> new_list(std::size_t record_size) {
    // Without locks, add and remove must not run at the same time as each other.
    return std::make_unique<handle_list>(record_size, false);
}

std::unique_ptr<handle_list> new_locked_list(std::size_t record_size) {
    return std::make_unique<handle_list>(record_size, true);
}

} // namespace gh
