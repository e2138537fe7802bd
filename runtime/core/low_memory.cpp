/*
 * A static block, 64-byte aligned, that clear_low_memory zero-fills.
 */
#include "runtime/core/low_memory.h"

#include <cstring>

namespace gh {

namespace {
alignas(64) uint8_t block[low_memory_size];
}

uint8_t* low_memory() {
    return block;
}

void clear_low_memory() {
    std::memset(block, 0, sizeof block);
}

} // namespace gh
