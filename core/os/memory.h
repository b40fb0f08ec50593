#pragma once

// Every heap allocation of the engine goes through Memory. A block may carry
// a 16-byte header in front of the address handed out ("padded"): bytes 0-7
// hold the payload size as last requested, bytes 8-15 belong to the block's
// owner (arrays keep their element count there, CowData its reference count
// and size). A block must be resized and freed with the pad flag that made it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "core/error_macros.h"

class Memory {
    Memory() = delete;

public:
    // Successful allocations minus frees; nothing reads it, it helps a debugger.
    static std::atomic<uint64_t> alloc_count;

    static constexpr size_t PAD_SIZE = 16;

    static void* alloc_static(size_t p_bytes, bool p_pad_align = false);
    static void* realloc_static(void* p_memory, size_t p_bytes, bool p_pad_align = false);
    static void free_static(void* p_ptr, bool p_pad_align = false);

    // The allocator keeps no accounts: "unknown" (all bits set) and zeros.
    static uint64_t get_mem_available();
    static uint64_t get_mem_usage();
    static uint64_t get_mem_max_usage();
};

// The allocation policy of the node-based containers.
class DefaultAllocator {
public:
    static void* alloc(size_t p_memory) { return Memory::alloc_static(p_memory, false); }
    static void free(void* p_ptr) { Memory::free_static(p_ptr, false); }
};

// The allocation forms behind memnew. They are non-throwing: when the
// allocation fails the new-expression yields null and runs no constructor.
void* operator new(size_t p_size, const char* p_description) noexcept;
void* operator new(size_t p_size, void* (*p_allocfunc)(size_t p_size)) noexcept;
// Only called when a constructor throws; the engine's constructors do not.
void operator delete(void* p_mem, const char* p_description) noexcept;
void operator delete(void* p_mem, void* (*p_allocfunc)(size_t p_size)) noexcept;

// The object model's creation and deletion hooks. `Object` and its two
// handlers belong to the object model, which defines them; every other type
// takes the no-op forms below. The Object overloads win for any complete
// class derived from Object.
class Object;
void postinitialize_handler(Object* p_object);
bool predelete_handler(Object* p_object);

inline void postinitialize_handler(void*) {}
inline bool predelete_handler(void*) { return true; }

template <class T>
T* _post_initialize(T* p_obj) {
    if (p_obj) postinitialize_handler(p_obj);
    return p_obj;
}

#define memalloc(m_size) Memory::alloc_static(m_size)
#define memrealloc(m_mem, m_size) Memory::realloc_static(m_mem, m_size)
#define memfree(m_mem) Memory::free_static(m_mem)

#define memnew(m_class) _post_initialize(new ("") m_class)
#define memnew_allocator(m_class, m_allocator) (new (m_allocator::alloc) m_class)
#define memnew_placement(m_placement, m_class) (new (m_placement) m_class)

template <class T>
void memdelete(T* p_class) {
    if (!predelete_handler(p_class)) return; // the object vetoed its deletion and stays alive
    if constexpr (!std::is_trivially_destructible_v<T>) p_class->~T();
    Memory::free_static(p_class, false);
}

template <class T, class A>
void memdelete_allocator(T* p_class) {
    if (!predelete_handler(p_class)) return;
    if constexpr (!std::is_trivially_destructible_v<T>) p_class->~T();
    A::free(p_class);
}

#define memdelete_notnull(m_v) \
    {                          \
        if (m_v) memdelete(m_v); \
    }

// Arrays keep their element count in the 8 bytes just before element 0.
template <class T>
T* memnew_arr_template(size_t p_elements, const char* p_description = "") {
    (void)p_description;
    if (p_elements == 0) return nullptr;
    T* failptr = nullptr;
    size_t len = 0;
    // A count whose byte size does not fit would wrap to a small block.
    ERR_FAIL_COND_V(__builtin_mul_overflow(sizeof(T), p_elements, &len), failptr);
    uint64_t* mem = static_cast<uint64_t*>(Memory::alloc_static(len, true));
    ERR_FAIL_COND_V(!mem, failptr);
    mem[-1] = p_elements;
    T* elems = reinterpret_cast<T*>(mem);
    if constexpr (!std::is_trivially_constructible_v<T>) {
        for (size_t i = 0; i < p_elements; i++) new (&elems[i]) T;
    }
    return elems;
}

#define memnew_arr(m_class, m_count) memnew_arr_template<m_class>(m_count)

// The element count of an array made by memnew_arr.
template <class T>
size_t memarr_len(const T* p_class) {
    return static_cast<size_t>(reinterpret_cast<const uint64_t*>(p_class)[-1]);
}

template <class T>
void memdelete_arr(T* p_class) {
    if constexpr (!std::is_trivially_destructible_v<T>) {
        size_t elem_count = memarr_len(p_class);
        for (size_t i = 0; i < elem_count; i++) p_class[i].~T();
    }
    Memory::free_static(p_class, true);
}

// The shared nil record of the red-black trees: a colour and three links, all
// pointing at the record itself. Built by this module's static initialiser;
// trees built earlier only record its address.
struct _GlobalNil {
    int color;
    _GlobalNil* right;
    _GlobalNil* left;
    _GlobalNil* parent;

    _GlobalNil();
};

struct _GlobalNilClass {
    static _GlobalNil _nil;
};
