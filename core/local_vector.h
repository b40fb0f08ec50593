#pragma once

// A growable array that is never shared: no reference count and no
// copy-on-write checks. It grows by doubling through reallocation, keeps its
// capacity until destroyed, and skips construction and destruction for
// trivial element types (new slots of those keep whatever memory held).

#include "core/error_macros.h"
#include "core/os/memory.h"

#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>

template <typename T, typename U = uint32_t, bool force_trivial = false>
class LocalVector {
    U count = 0;
    U capacity = 0;
    T* data = nullptr;

    static constexpr bool constructs = !std::is_trivially_constructible_v<T> && !force_trivial;
    static constexpr bool destructs = !std::is_trivially_destructible_v<T> && !force_trivial;

    void grow_to(U p_capacity) {
        // Non-trivial types must not be moved bytewise when they hold
        // pointers into themselves; reallocation is used only for types the
        // memory layer may move, otherwise elements are moved one by one.
        if constexpr (std::is_trivially_copyable_v<T> || force_trivial) {
            data = static_cast<T*>(Memory::realloc_static(data, size_t(p_capacity) * sizeof(T), false));
            CRASH_COND_MSG(!data, "Out of memory");
        } else {
            T* new_data = static_cast<T*>(Memory::alloc_static(size_t(p_capacity) * sizeof(T), false));
            CRASH_COND_MSG(!new_data, "Out of memory");
            for (U i = 0; i < count; i++) {
                new (&new_data[i]) T(static_cast<T&&>(data[i]));
                data[i].~T();
            }
            if (data) Memory::free_static(data, false);
            data = new_data;
        }
        capacity = p_capacity;
    }

public:
    T* ptr() { return data; }
    const T* ptr() const { return data; }

    void push_back(T p_elem) {
        if (count == capacity) grow_to(capacity == 0 ? 1 : capacity * 2);
        if constexpr (!std::is_trivially_constructible_v<T> && !force_trivial) {
            new (&data[count++]) T(static_cast<T&&>(p_elem));
        } else {
            data[count++] = p_elem;
        }
    }

    void remove(U p_index) {
        if constexpr (std::is_signed_v<U>) {
            ERR_FAIL_INDEX(p_index, count);
        } else {
            ERR_FAIL_UNSIGNED_INDEX(p_index, count);
        }
        count--;
        for (U i = p_index; i < count; i++) data[i] = static_cast<T&&>(data[i + 1]);
        if constexpr (destructs) data[count].~T();
    }

    // The last element moves into the gap, so the order is not kept.
    void remove_unordered(U p_index) {
        if constexpr (std::is_signed_v<U>) {
            ERR_FAIL_INDEX(p_index, count);
        } else {
            ERR_FAIL_UNSIGNED_INDEX(p_index, count);
        }
        count--;
        if (count > p_index) data[p_index] = static_cast<T&&>(data[count]);
        if constexpr (destructs) data[count].~T();
    }

    void erase(const T& p_val) {
        int64_t idx = find(p_val);
        if (idx >= 0) remove(U(idx));
    }

    int64_t find(const T& p_val, U p_from = 0) const {
        for (U i = p_from; i < count; i++) {
            if (data[i] == p_val) return int64_t(i);
        }
        return -1;
    }

    void invert() {
        for (U i = 0; i < count / 2; i++) {
            T tmp = static_cast<T&&>(data[i]);
            data[i] = static_cast<T&&>(data[count - i - 1]);
            data[count - i - 1] = static_cast<T&&>(tmp);
        }
    }

    void clear() { resize(0); }
    void reset() {
        clear();
        if (data) {
            Memory::free_static(data, false);
            data = nullptr;
            capacity = 0;
        }
    }
    bool empty() const { return count == 0; }
    U size() const { return count; }
    U get_capacity() const { return capacity; }

    void reserve(U p_size) {
        if (p_size > capacity) grow_to(p_size);
    }

    void resize(U p_size) {
        if (p_size < count) {
            if constexpr (destructs) {
                for (U i = p_size; i < count; i++) data[i].~T();
            }
            count = p_size;
        } else if (p_size > count) {
            if (p_size > capacity) {
                U new_capacity = capacity == 0 ? 1 : capacity;
                while (new_capacity < p_size) new_capacity <<= 1;
                grow_to(new_capacity);
            }
            if constexpr (constructs) {
                for (U i = count; i < p_size; i++) new (&data[i]) T;
            }
            count = p_size;
        }
    }

    const T& operator[](U p_index) const {
        if constexpr (std::is_signed_v<U>) {
            CRASH_BAD_INDEX(p_index, count);
        } else {
            CRASH_BAD_UNSIGNED_INDEX(p_index, count);
        }
        return data[p_index];
    }

    T& operator[](U p_index) {
        if constexpr (std::is_signed_v<U>) {
            CRASH_BAD_INDEX(p_index, count);
        } else {
            CRASH_BAD_UNSIGNED_INDEX(p_index, count);
        }
        return data[p_index];
    }

    LocalVector() = default;
    LocalVector(std::initializer_list<T> p_init) {
        reserve(U(p_init.size()));
        for (const T& element : p_init) push_back(element);
    }
    LocalVector(const LocalVector& p_from) {
        resize(p_from.size());
        for (U i = 0; i < p_from.count; i++) data[i] = p_from.data[i];
    }
    LocalVector& operator=(const LocalVector& p_from) {
        if (this == &p_from) return *this;
        resize(p_from.size());
        for (U i = 0; i < p_from.count; i++) data[i] = p_from.data[i];
        return *this;
    }

    ~LocalVector() { reset(); }
};

// LocalVector with a signed 32-bit index type.
template <typename T, bool force_trivial = false>
class LocalVectori : public LocalVector<T, int32_t, force_trivial> {
public:
    using LocalVector<T, int32_t, force_trivial>::LocalVector;
};
