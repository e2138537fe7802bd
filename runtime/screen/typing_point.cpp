#include "runtime/screen/typing_point.h"

#include <atomic>

namespace gh {

namespace {

// Row and column in one word, so that a reader never sees a row with another pass's column.
std::atomic<uint32_t> point{0};

} // namespace

void set_typing_point(int32_t row, int32_t column) {
    point.store(static_cast<uint32_t>(row & 0xFFFF) << 16 | static_cast<uint32_t>(column & 0xFFFF));
}

void clear_typing_point() {
    point.store(0);
}

typing_point current_typing_point() {
    const uint32_t word = point.load();
    return {static_cast<int32_t>(word >> 16), static_cast<int32_t>(word & 0xFFFF)};
}

} // namespace gh
