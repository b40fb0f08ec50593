#pragma once

// Copy-on-write storage of a contiguous array: one pointer to element 0 of a
// shared block. Copies share the block; the first write through a holder
// whose block is shared gives that holder a private copy.
//
// The block is a padded block of Memory. In its header, just before element
// 0, sit a 32-bit reference count (element 0 - 8) and the 32-bit element
// count (element 0 - 4). Its payload capacity is the size in bytes rounded up
// to a power of two, so a run of push_back calls reallocates only when that
// rounding changes. A block holds less than 2^31 bytes of elements.

#include <atomic>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "core/typedefs.h"

template <class T>
class Vector;
class String;
class CharString;

template <class T>
class CowData {
    template <class TV>
    friend class Vector;
    friend class String;
    friend class CharString;

    // The capacity arithmetic is 32-bit: a block may hold at most this many bytes.
    static constexpr uint64_t MAX_BLOCK_BYTES = 0x7FFFFFFFull;

    mutable T* _ptr = nullptr;

    _FORCE_INLINE_ uint32_t* _get_refcount_ptr() const {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(_ptr) - 8);
    }
    _FORCE_INLINE_ uint32_t* _get_size_ptr() const {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(_ptr) - 4);
    }
    _FORCE_INLINE_ std::atomic_ref<uint32_t> _refcount() const { return std::atomic_ref<uint32_t>(*_get_refcount_ptr()); }

    // Bytes of payload for p_elements elements; callers keep the byte size
    // below 2^31 first, so the power of two fits 32 bits.
    _FORCE_INLINE_ static uint32_t _get_alloc_size(uint32_t p_elements) {
        return next_power_of_2(p_elements * static_cast<uint32_t>(sizeof(T)));
    }

    static bool _fits(int64_t p_elements) { return uint64_t(p_elements) * sizeof(T) <= MAX_BLOCK_BYTES; }

    void _unref(T* p_data);
    void _ref(const CowData* p_from);
    void _ref(const CowData& p_from) { _ref(&p_from); }
    uint32_t _copy_on_write();
    // A new private block holding copies of a block's elements, counted once.
    static T* _duplicate(const T* p_src);

public:
    _FORCE_INLINE_ const T* ptr() const { return _ptr; }
    _FORCE_INLINE_ T* writable_ptr() {
        _copy_on_write();
        return _ptr;
    }
    _FORCE_INLINE_ T* ptrw() { return writable_ptr(); }

    _FORCE_INLINE_ int size() const { return _ptr ? static_cast<int>(*_get_size_ptr()) : 0; }
    _FORCE_INLINE_ bool empty() const { return _ptr == nullptr; }
    _FORCE_INLINE_ void clear() { resize(0); }

    _FORCE_INLINE_ void set(int p_index, const T& p_elem) {
        CRASH_BAD_INDEX(p_index, size());
        _copy_on_write();
        _ptr[p_index] = p_elem;
    }

    _FORCE_INLINE_ T& get_m(int p_index) {
        CRASH_BAD_INDEX(p_index, size());
        _copy_on_write();
        return _ptr[p_index];
    }

    _FORCE_INLINE_ const T& get(int p_index) const {
        CRASH_BAD_INDEX(p_index, size());
        return _ptr[p_index];
    }

    Error resize(int p_size);

    _FORCE_INLINE_ void remove(int p_index) {
        ERR_FAIL_INDEX(p_index, size());
        T* p = writable_ptr();
        int len = size();
        if constexpr (std::is_trivially_copyable_v<T>) {
            memmove(static_cast<void*>(p + p_index), p + p_index + 1, size_t(len - p_index - 1) * sizeof(T));
        } else {
            for (int i = p_index; i < len - 1; i++) p[i] = std::move(p[i + 1]);
        }
        resize(len - 1);
    }

    // Inserts at p_pos (0 to size inclusive). A failed grow returns its error
    // and leaves the array as it was.
    Error insert(int p_pos, const T& p_val) {
        ERR_FAIL_INDEX_V(p_pos, size() + 1, ERR_INVALID_PARAMETER);
        // The value may live in this very array; keep a copy before it moves.
        T value = p_val;
        Error err = resize(size() + 1);
        if (err != OK) return err;
        T* p = _ptr;
        for (int i = size() - 1; i > p_pos; i--) p[i] = std::move(p[i - 1]);
        p[p_pos] = std::move(value);
        return OK;
    }

    // The first index at or after p_from whose element equals p_val, or -1.
    int find(const T& p_val, int p_from = 0) const {
        if (p_from < 0) return -1;
        int len = size();
        for (int i = p_from; i < len; i++) {
            if (_ptr[i] == p_val) return i;
        }
        return -1;
    }

    _FORCE_INLINE_ void operator=(const CowData<T>& p_from) { _ref(p_from); }
    _FORCE_INLINE_ CowData() {}
    _FORCE_INLINE_ CowData(const CowData<T>& p_from) { _ref(p_from); }
    _FORCE_INLINE_ CowData(CowData<T>&& p_from) noexcept : _ptr(p_from._ptr) { p_from._ptr = nullptr; }
    void operator=(CowData<T>&& p_from) noexcept {
        if (this == &p_from) return;
        T* old = _ptr;
        _ptr = p_from._ptr;
        p_from._ptr = nullptr;
        _unref(old);
    }
    ~CowData() { _unref(_ptr); }
};

template <class T>
void CowData<T>::_unref(T* p_data) {
    if (!p_data) return;
    uint32_t* refc = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(p_data) - 8);
    if (std::atomic_ref<uint32_t>(*refc).fetch_sub(1) != 1) return; // still shared
    if constexpr (!std::is_trivially_destructible_v<T>) {
        uint32_t count = *reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(p_data) - 4);
        for (uint32_t i = 0; i < count; ++i) p_data[i].~T();
    }
    Memory::free_static(p_data, true);
}

template <class T>
void CowData<T>::_ref(const CowData* p_from) {
    if (_ptr == p_from->_ptr) return; // the same block, or both empty
    _unref(_ptr);
    _ptr = nullptr;
    if (!p_from->_ptr) return;
    // A count of 0 means the last holder is releasing the block on another
    // thread; taking a share then would revive a dying block.
    std::atomic_ref<uint32_t> rc = p_from->_refcount();
    uint32_t seen = rc.load();
    while (seen != 0) {
        if (seen == UINT32_MAX) {
            // The count is full: a private copy keeps every holder's count right.
            _ptr = _duplicate(p_from->_ptr);
            return;
        }
        if (rc.compare_exchange_weak(seen, seen + 1)) {
            _ptr = p_from->_ptr;
            return;
        }
    }
}

template <class T>
T* CowData<T>::_duplicate(const T* p_src) {
    uint32_t current_size = reinterpret_cast<const uint32_t*>(p_src)[-1];
    uint32_t* mem_new = static_cast<uint32_t*>(Memory::alloc_static(_get_alloc_size(current_size), true));
    // A writer cannot be told "no" here, and writing into a shared block would
    // change every other holder's data.
    CRASH_COND_MSG(!mem_new, "Out of memory");
    mem_new[-2] = 1;
    mem_new[-1] = current_size;
    T* dst = reinterpret_cast<T*>(mem_new);
    if constexpr (std::is_trivially_copyable_v<T>) {
        memcpy(static_cast<void*>(dst), p_src, size_t(current_size) * sizeof(T));
    } else {
        for (uint32_t i = 0; i < current_size; i++) new (&dst[i]) T(p_src[i]);
    }
    return dst;
}

template <class T>
uint32_t CowData<T>::_copy_on_write() {
    if (!_ptr) return 0;
    uint32_t rc = _refcount().load();
    if (rc <= 1) return rc; // already private
    T* dst = _duplicate(_ptr);
    _unref(_ptr);
    _ptr = dst;
    return 1;
}

template <class T>
Error CowData<T>::resize(int p_size) {
    ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
    int current_size = size();
    if (p_size == current_size) return OK;
    if (p_size == 0) {
        _unref(_ptr);
        _ptr = nullptr;
        return OK;
    }
    // Refused before any allocation: the 32-bit capacity arithmetic would
    // wrap and hand out a block far smaller than the elements it must hold.
    ERR_FAIL_COND_V_MSG(!_fits(p_size), ERR_OUT_OF_MEMORY, "Array too large: its elements would need 2^31 bytes or more.");

    uint32_t rc = _copy_on_write();
    uint32_t old_alloc = _get_alloc_size(uint32_t(current_size));
    uint32_t new_alloc = _get_alloc_size(uint32_t(p_size));

    if (p_size > current_size) {
        if (new_alloc != old_alloc || !_ptr) {
            if (!_ptr) {
                uint32_t* ptr = static_cast<uint32_t*>(Memory::alloc_static(new_alloc, true));
                ERR_FAIL_COND_V(!ptr, ERR_OUT_OF_MEMORY);
                ptr[-1] = 0; // size
                ptr[-2] = 1; // refcount
                _ptr = reinterpret_cast<T*>(ptr);
            } else {
                uint32_t* _ptrnew = static_cast<uint32_t*>(Memory::realloc_static(_ptr, new_alloc, true));
                ERR_FAIL_COND_V(!_ptrnew, ERR_OUT_OF_MEMORY);
                _ptrnew[-2] = rc;
                _ptr = reinterpret_cast<T*>(_ptrnew);
            }
        }
        if constexpr (!std::is_trivially_constructible_v<T>) {
            for (int i = *_get_size_ptr(); i < p_size; i++) new (&_ptr[i]) T;
        }
        *_get_size_ptr() = uint32_t(p_size);
        return OK;
    }

    if constexpr (!std::is_trivially_destructible_v<T>) {
        for (int i = p_size; i < current_size; i++) _ptr[i].~T();
    }
    // Recorded before the reallocation: should it fail, the surplus elements
    // are already destroyed and must never be destroyed again.
    *_get_size_ptr() = uint32_t(p_size);
    if (new_alloc != old_alloc) {
        uint32_t* _ptrnew = static_cast<uint32_t*>(Memory::realloc_static(_ptr, new_alloc, true));
        ERR_FAIL_COND_V(!_ptrnew, ERR_OUT_OF_MEMORY);
        _ptrnew[-2] = rc;
        _ptr = reinterpret_cast<T*>(_ptrnew);
    }
    return OK;
}
