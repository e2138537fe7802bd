// Atomic loads and stores on a plain object that other threads also reach through this view,
// as std::atomic_ref does; built on the compiler's __atomic builtins because not every
// standard library this runtime is built with has std::atomic_ref yet.
#pragma once
#include <atomic>
#include <type_traits>

namespace gh {

template <typename T> class atomic_view {
    static_assert(std::is_integral_v<T>, "an integer word");

  public:
    explicit atomic_view(T& object) : object_(&object) {}
    T load(std::memory_order order = std::memory_order_seq_cst) const {
        return __atomic_load_n(object_, builtin_order(order));
    }
    void store(T value, std::memory_order order = std::memory_order_seq_cst) const {
        __atomic_store_n(object_, value, builtin_order(order));
    }

  private:
    static constexpr int builtin_order(std::memory_order order) {
        switch (order) {
        case std::memory_order_relaxed:
            return __ATOMIC_RELAXED;
        case std::memory_order_consume:
            return __ATOMIC_CONSUME;
        case std::memory_order_acquire:
            return __ATOMIC_ACQUIRE;
        case std::memory_order_release:
            return __ATOMIC_RELEASE;
        case std::memory_order_acq_rel:
            return __ATOMIC_ACQ_REL;
        default:
            return __ATOMIC_SEQ_CST;
        }
    }
    T* object_;
};

} // namespace gh
