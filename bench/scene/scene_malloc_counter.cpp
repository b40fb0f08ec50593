#include "bench/scene/scene_malloc_counter.h"

#include <cstddef>

std::atomic<int64_t> bench_scene_mallocs{0};

#if !defined(__SANITIZE_ADDRESS__)
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* malloc(size_t p_size) {
    bench_scene_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(p_size);
}
extern "C" void* realloc(void* p_ptr, size_t p_size) {
    bench_scene_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p_ptr, p_size);
}
#endif
