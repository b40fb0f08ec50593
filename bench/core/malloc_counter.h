#pragma once

// Every malloc and realloc of the benchmark program is counted, so a loop
// can show that it does not allocate (or how little). The sanitizer build
// keeps its own allocator and counts nothing.

#include <atomic>
#include <cstdint>

extern std::atomic<int64_t> bench_core_mallocs;

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool BENCH_CORE_COUNTS_MALLOCS = false;
#else
inline constexpr bool BENCH_CORE_COUNTS_MALLOCS = true;
#endif
