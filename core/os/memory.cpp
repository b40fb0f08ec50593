#include "core/os/memory.h"

#include <cstdlib>
#include <cstring>

std::atomic<uint64_t> Memory::alloc_count{0};

_GlobalNil::_GlobalNil() : color(1), right(this), left(this), parent(this) {}

_GlobalNil _GlobalNilClass::_nil;

static uint8_t* header_of(void* p_payload) { return static_cast<uint8_t*>(p_payload) - Memory::PAD_SIZE; }

static void write_size(uint8_t* p_header, size_t p_bytes) {
    uint64_t size = p_bytes;
    memcpy(p_header, &size, sizeof(size));
}

void* Memory::alloc_static(size_t p_bytes, bool p_pad_align) {
    // A size so large that the header would wrap it can never be satisfied.
    void* mem = (p_pad_align && p_bytes > SIZE_MAX - PAD_SIZE) ? nullptr
                                                                : malloc(p_bytes + (p_pad_align ? PAD_SIZE : 0));
    ERR_FAIL_COND_V(!mem, nullptr);
    alloc_count.fetch_add(1);
    if (!p_pad_align) return mem;
    uint8_t* s8 = static_cast<uint8_t*>(mem);
    write_size(s8, p_bytes);
    return s8 + PAD_SIZE;
}

void* Memory::realloc_static(void* p_memory, size_t p_bytes, bool p_pad_align) {
    if (p_memory == nullptr) return alloc_static(p_bytes, p_pad_align);

    if (p_pad_align) {
        uint8_t* mem = header_of(p_memory);
        if (p_bytes == 0) {
            free(mem);
            return nullptr;
        }
        mem = (p_bytes > SIZE_MAX - PAD_SIZE) ? nullptr : static_cast<uint8_t*>(realloc(mem, p_bytes + PAD_SIZE));
        ERR_FAIL_COND_V(!mem, nullptr);
        write_size(mem, p_bytes);
        return mem + PAD_SIZE;
    }

    void* mem = realloc(p_memory, p_bytes);
    ERR_FAIL_COND_V(mem == nullptr && p_bytes > 0, nullptr);
    return mem;
}

void Memory::free_static(void* p_ptr, bool p_pad_align) {
    ERR_FAIL_COND(p_ptr == nullptr);
    alloc_count.fetch_sub(1);
    free(p_pad_align ? static_cast<void*>(header_of(p_ptr)) : p_ptr);
}

uint64_t Memory::get_mem_available() { return UINT64_MAX; }
uint64_t Memory::get_mem_usage() { return 0; }
uint64_t Memory::get_mem_max_usage() { return 0; }

void* operator new(size_t p_size, const char* p_description) noexcept {
    (void)p_description;
    return Memory::alloc_static(p_size, false);
}

void* operator new(size_t p_size, void* (*p_allocfunc)(size_t p_size)) noexcept { return p_allocfunc(p_size); }

void operator delete(void* p_mem, const char* p_description) noexcept {
    (void)p_description;
    Memory::free_static(p_mem, false);
}

void operator delete(void* p_mem, void* (*p_allocfunc)(size_t p_size)) noexcept {
    (void)p_allocfunc;
    Memory::free_static(p_mem, false);
}
