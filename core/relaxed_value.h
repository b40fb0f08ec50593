#pragma once

// A value that one thread writes and others read with no ordering between
// them (counters and per-frame figures): a relaxed atomic, so it compiles
// to a plain load and store on x86-64 while race detectors see no race.

#include <atomic>

template <typename T> class RelaxedValue {
    std::atomic<T> value;

public:
    constexpr RelaxedValue(T p_value = T()) : value(p_value) {}
    RelaxedValue(const RelaxedValue&) = delete;
    RelaxedValue& operator=(const RelaxedValue&) = delete;

    T get() const { return value.load(std::memory_order_relaxed); }
    operator T() const { return get(); }
    RelaxedValue& operator=(T p_value) {
        value.store(p_value, std::memory_order_relaxed);
        return *this;
    }
    // For the single writer: a load and a store, not a locked increment.
    void increment() { value.store(get() + 1, std::memory_order_relaxed); }
};
