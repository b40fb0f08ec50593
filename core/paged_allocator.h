#pragma once

// Page-based allocator of fixed-size objects with a free stack. A page is an
// unconstructed block of page_size objects; freed objects are reused last
// freed first, and pages are kept until the allocator is destroyed. The free
// stack is spread over one slot array per page: position i lives in slot
// array i >> page_shift at index i & page_mask.

#include "core/error_macros.h"
#include "core/os/memory.h"

#include <cstdint>
#include <mutex>
#include <new>

template <typename T, bool guarded = false>
class PagedAllocator {
    T** page_pool = nullptr;
    T*** available_pool = nullptr;
    uint32_t pages_allocated = 0;
    uint32_t allocs_available = 0;
    uint32_t page_shift = 0;
    uint32_t page_mask = 0;
    uint32_t page_size = 0;
    std::mutex mutex; // taken only when guarded

    T** free_slot(uint32_t p_position) { return &available_pool[p_position >> page_shift][p_position & page_mask]; }

    // Adds one page and fills the (empty) free stack with its objects. On an
    // allocation failure the allocator is left exactly as it was.
    bool add_page() {
        uint32_t new_count = pages_allocated + 1;
        T** new_page_pool =
                static_cast<T**>(Memory::alloc_static(sizeof(T*) * size_t(new_count), false));
        T*** new_available_pool =
                static_cast<T***>(Memory::alloc_static(sizeof(T**) * size_t(new_count), false));
        T* page = static_cast<T*>(Memory::alloc_static(sizeof(T) * size_t(page_size), false));
        T** slots = static_cast<T**>(Memory::alloc_static(sizeof(T*) * size_t(page_size), false));
        if (!new_page_pool || !new_available_pool || !page || !slots) {
            if (new_page_pool) Memory::free_static(new_page_pool, false);
            if (new_available_pool) Memory::free_static(new_available_pool, false);
            if (page) Memory::free_static(page, false);
            if (slots) Memory::free_static(slots, false);
            return false;
        }
        for (uint32_t i = 0; i < pages_allocated; i++) {
            new_page_pool[i] = page_pool[i];
            new_available_pool[i] = available_pool[i];
        }
        if (page_pool) Memory::free_static(page_pool, false);
        if (available_pool) Memory::free_static(available_pool, false);
        page_pool = new_page_pool;
        available_pool = new_available_pool;
        page_pool[pages_allocated] = page;
        available_pool[pages_allocated] = slots;
        pages_allocated = new_count;

        // The stack is empty, so these positions all lie in slot array 0.
        for (uint32_t i = 0; i < page_size; i++) available_pool[0][i] = &page[i];
        allocs_available = page_size;
        return true;
    }

    T* alloc_unlocked() {
        if (allocs_available == 0) {
            ERR_FAIL_COND_V_MSG(!add_page(), nullptr, "Out of memory.");
        }
        allocs_available--;
        T* alloc = *free_slot(allocs_available);
        new (alloc) T;
        return alloc;
    }

    void free_unlocked(T* p_mem) {
        // A repeated free would push past the end of the free stack.
        ERR_FAIL_COND_MSG(allocs_available >= pages_allocated * page_size, "More objects freed than allocated.");
        p_mem->~T();
        *free_slot(allocs_available) = p_mem;
        allocs_available++;
    }

public:
    T* alloc() {
        if constexpr (guarded) {
            std::lock_guard<std::mutex> lock(mutex);
            return alloc_unlocked();
        } else {
            return alloc_unlocked();
        }
    }

    void free(T* p_mem) {
        if constexpr (guarded) {
            std::lock_guard<std::mutex> lock(mutex);
            free_unlocked(p_mem);
        } else {
            free_unlocked(p_mem);
        }
    }

    uint32_t get_page_size() const { return page_size; }
    uint32_t get_pages_allocated() const { return pages_allocated; }

    // Only before the first alloc(); the page size must be a power of two.
    void configure(uint32_t p_page_size) {
        ERR_FAIL_COND(page_pool != nullptr);
        ERR_FAIL_COND(p_page_size == 0 || (p_page_size & (p_page_size - 1)) != 0);
        page_size = p_page_size;
        page_mask = page_size - 1;
        page_shift = 0;
        while ((uint32_t(1) << page_shift) < page_size) page_shift++;
    }

    explicit PagedAllocator(uint32_t p_page_size = 4096) { configure(p_page_size); }

    // Releases every page at once, whether or not objects are still out,
    // and leaves the pool empty. No destructor runs: only for objects that
    // need none, whose owner drops them all together.
    void reset() {
        if constexpr (guarded) {
            std::lock_guard<std::mutex> lock(mutex);
            release_pages();
        } else {
            release_pages();
        }
    }

    // Objects still allocated live inside the pages, so nothing is freed then.
    ~PagedAllocator() {
        ERR_FAIL_COND_MSG(allocs_available < pages_allocated * page_size,
                          "Pages in use exist at exit in PagedAllocator");
        release_pages();
    }

private:
    void release_pages() {
        for (uint32_t i = 0; i < pages_allocated; i++) {
            Memory::free_static(page_pool[i], false);
            Memory::free_static(available_pool[i], false);
        }
        if (page_pool) Memory::free_static(page_pool, false);
        if (available_pool) Memory::free_static(available_pool, false);
        page_pool = nullptr;
        available_pool = nullptr;
        pages_allocated = 0;
        allocs_available = 0;
    }
};
