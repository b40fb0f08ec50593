#include "core/pool_vector.h"

MemoryPool::Alloc* MemoryPool::allocs = nullptr;
MemoryPool::Alloc* MemoryPool::free_list = nullptr;
uint32_t MemoryPool::alloc_count = 0;
uint32_t MemoryPool::allocs_used = 0;
Mutex MemoryPool::alloc_mutex;
uint64_t MemoryPool::total_memory = 0;
uint64_t MemoryPool::max_memory = 0;

void MemoryPool::setup(uint32_t p_max_allocs) {
    allocs = memnew_arr(Alloc, p_max_allocs);
    ERR_FAIL_NULL(allocs);
    alloc_count = p_max_allocs;
    allocs_used = 0;
    for (uint32_t i = 0; i + 1 < alloc_count; i++) allocs[i].free_list = &allocs[i + 1];
    free_list = alloc_count ? &allocs[0] : nullptr;
}

void MemoryPool::cleanup() {
    if (allocs) memdelete_arr(allocs);
    allocs = nullptr;
    free_list = nullptr;
    alloc_count = 0;
    ERR_FAIL_COND_MSG(allocs_used > 0, "There are still MemoryPool allocs in use at exit!");
}

MemoryPool::Alloc* MemoryPool::take() {
    MutexGuard guard(alloc_mutex);
    if (allocs_used == alloc_count || !free_list) return nullptr;
    Alloc* a = free_list;
    free_list = a->free_list;
    a->free_list = nullptr;
    allocs_used++;
    a->refcount.store(1);
    a->lock.store(0);
    a->pool_id = -1;
    a->size = 0;
    return a;
}

void MemoryPool::give_back(Alloc* p_alloc) {
    MutexGuard guard(alloc_mutex);
    p_alloc->refcount.store(0);
    p_alloc->free_list = free_list;
    free_list = p_alloc;
    allocs_used--;
}
