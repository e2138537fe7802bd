// Writing the cells of a page. The frame builder reads the display page's cells while the
// program thread writes them, without a lock (a frame may show a page half-written; the next
// build draws what changed since), so every write of a cell byte is a relaxed atomic store,
// as the builder's reads are relaxed atomic loads. The program thread is the only writer: its
// own reads of cells need nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gh {

inline void store_cell(uint8_t* cell, uint8_t character, uint8_t attribute) {
    __atomic_store_n(cell, character, __ATOMIC_RELAXED);
    __atomic_store_n(cell + 1, attribute, __ATOMIC_RELAXED);
}

inline void fill_cells(uint8_t* cells, std::size_t count, uint8_t character, uint8_t attribute) {
    for (std::size_t i = 0; i < count; ++i)
        store_cell(cells + 2 * i, character, attribute);
}

// A reader on another thread (the frame builder, the terminal front-end) copies cells with
// relaxed atomic loads, in words where the page is aligned: it sees each byte as it was
// before or after a store.
inline void load_cells(uint8_t* to, const uint8_t* from, std::size_t bytes) {
    std::size_t i = 0;
    if (reinterpret_cast<std::uintptr_t>(from) % 8 == 0) {
        for (; i + 8 <= bytes; i += 8) {
            const uint64_t word =
                __atomic_load_n(reinterpret_cast<const uint64_t*>(from + i), __ATOMIC_RELAXED);
            std::memcpy(to + i, &word, 8);
        }
    }
    for (; i < bytes; ++i)
        to[i] = __atomic_load_n(from + i, __ATOMIC_RELAXED);
}

// memmove for cell bytes, in words where both sides are aligned and far enough apart.
inline void move_cells(uint8_t* to, const uint8_t* from, std::size_t bytes) {
    const auto to_at = reinterpret_cast<std::uintptr_t>(to);
    const auto from_at = reinterpret_cast<std::uintptr_t>(from);
    if (to_at == from_at || bytes == 0) return;
    const bool words =
        (to_at | from_at) % 8 == 0 && (to_at > from_at ? to_at - from_at : from_at - to_at) >= 8;
    auto store_word = [&](std::size_t i) {
        uint64_t word;
        std::memcpy(&word, from + i, 8);
        __atomic_store_n(reinterpret_cast<uint64_t*>(to + i), word, __ATOMIC_RELAXED);
    };
    if (to_at > from_at && to_at < from_at + bytes) {
        // Backwards over an overlapping source, so that it is read before it is written.
        std::size_t i = bytes;
        for (; words && i % 8 != 0; --i)
            __atomic_store_n(to + i - 1, from[i - 1], __ATOMIC_RELAXED);
        for (; words && i >= 8; i -= 8)
            store_word(i - 8);
        for (; i > 0; --i)
            __atomic_store_n(to + i - 1, from[i - 1], __ATOMIC_RELAXED);
        return;
    }
    std::size_t i = 0;
    for (; words && i + 8 <= bytes; i += 8)
        store_word(i);
    for (; i < bytes; ++i)
        __atomic_store_n(to + i, from[i], __ATOMIC_RELAXED);
}

} // namespace gh
