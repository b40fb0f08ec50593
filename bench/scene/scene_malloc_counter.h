#pragma once

// Every malloc and realloc of the scene benchmark program is counted, so a
// step can show that it does not allocate. The sanitizer build keeps its
// own allocator and counts nothing.

#include <atomic>
#include <cstdint>

extern std::atomic<int64_t> bench_scene_mallocs;

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool BENCH_SCENE_COUNTS_MALLOCS = false;
#else
inline constexpr bool BENCH_SCENE_COUNTS_MALLOCS = true;
#endif
