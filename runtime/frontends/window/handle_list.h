// The runtime's generic handle list: fixed-size records addressed by handles 1, 2, 3, ...
// (0 is never a handle). Records live in blocks that never move, so a record's address stays
// valid for the life of the list and list_get can run without a lock on any thread.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace gh {

class handle_list {
  public:
    // How blocks are allocated: zero-filled, like calloc. Tests pass one that fails.
    using block_allocator = void* (*)(std::size_t count, std::size_t size);

    handle_list(std::size_t record_size, bool with_locks, block_allocator allocate = nullptr);
    ~handle_list();
    handle_list(const handle_list&) = delete;
    handle_list& operator=(const handle_list&) = delete;

    // New handle with a zero-filled record; 0 when no block could be allocated (after the
    // alert), so no caller is ever handed a record that does not exist.
    int32_t add();
    // True when the handle was in use; its record is free afterwards (its memory stays).
    bool remove(int32_t handle);
    // The record, or nullptr when the handle is out of range or free. Takes no lock.
    void* get(int32_t handle) const;

    std::size_t record_size() const { return record_size_; }
    int32_t count() const { return count_.load(std::memory_order_acquire); }

  private:
    uint32_t* mark_of(uint8_t* record) const {
        return reinterpret_cast<uint32_t*>(record + mark_offset_);
    }
    bool push_free(int32_t handle);

    std::size_t record_size_;
    std::size_t mark_offset_;
    std::size_t stride_;
    bool with_locks_;
    block_allocator allocate_;

    // Writers hold lock A (or run alone on a list without locks).
    std::vector<void*> blocks_;
    uint8_t* current_block_ = nullptr;
    std::size_t current_capacity_ = 0; // records in the current block
    std::size_t current_used_ = 0;

    // Handle table: handle h is entry h - 1. Published before count_ grows.
    std::atomic<uint8_t**> table_{nullptr};
    std::size_t table_size_ = 0;
    // Replaced tables stay until the list goes: a reader without a lock may have loaded any
    // of them just before a growth, however many growths ago. Together they are smaller than
    // the current table.
    std::vector<uint8_t**> retired_tables_;
    std::atomic<int32_t> count_{0};

    // Free stack, guarded by lock B.
    int32_t* free_stack_ = nullptr;
    std::size_t free_size_ = 0;
    std::size_t free_count_ = 0;
    int32_t* previous_free_stack_ = nullptr;

    std::mutex lock_a_;
    std::mutex lock_b_;
};

std::unique_ptr<handle_list> new_list(std::size_t record_size);
std::unique_ptr<handle_list> new_locked_list(std::size_t record_size);

inline int32_t list_add(handle_list& list) {
    return list.add();
}
inline bool list_remove(handle_list& list, int32_t handle) {
    return list.remove(handle);
}
inline void* list_get(const handle_list& list, int32_t handle) {
    return list.get(handle);
}

template <typename Record> Record* list_get_as(const handle_list& list, int32_t handle) {
    return static_cast<Record*>(list.get(handle));
}

} // namespace gh
