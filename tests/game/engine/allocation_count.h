#pragma once
// Counts the heap allocations the current thread makes, for tests that
// hold a path to allocating nothing. The sanitizer builds (where the tests
// run) keep their own allocator and report every allocation to hooks; a
// build without a sanitizer cannot count, and Counting() says so.
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVIK_COUNTS_ALLOCATIONS 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace engine::test {

class AllocationCount {
public:
    AllocationCount() {
        install();
        start = counted();
    }
    // Allocations of this thread since the count was made.
    int64_t Since() const { return counted() - start; }
    static bool Counting() {
#ifdef ORVIK_COUNTS_ALLOCATIONS
        return install();
#else
        return false;
#endif
    }

private:
    static int64_t& counted() {
        static thread_local int64_t n = 0;
        return n;
    }
    static bool install() {
#ifdef ORVIK_COUNTS_ALLOCATIONS
        static const bool installed =
            __sanitizer_install_malloc_and_free_hooks([](const volatile void*, size_t) { ++counted(); },
                                                      [](const volatile void*) {}) != 0;
        return installed;
#else
        return false;
#endif
    }
    int64_t start = 0;
};

} // namespace engine::test
