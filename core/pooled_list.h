#pragma once

// Id-addressed pools over LocalVector. An id is an index into the pool;
// freed ids wait on a free list and are handed out again last freed first,
// so ids stay stable and request and free are O(1). The pool never shrinks.
// TrackedPooledList also keeps a dense list of the ids in use for iteration.

#include "core/local_vector.h"

#include <cstring>
#include <type_traits>

template <typename T, typename U = uint32_t, bool force_trivial = false, bool zero_on_first_request = false>
class PooledList {
    LocalVector<T, U, force_trivial> list;
    LocalVector<U, U, true> freelist;
    U _used_size = 0;

public:
    PooledList() {
        static_assert(!zero_on_first_request || std::is_trivially_copyable_v<T>,
                      "zeroing new elements needs a trivially copyable type");
    }

    U used_count() const { return _used_size; }
    U reserved_count() const { return list.size(); }

    T* request(U& r_id) {
        _used_size++;
        if (freelist.size()) {
            U new_size = freelist.size() - 1;
            r_id = freelist[new_size];
            freelist.resize(new_size);
            return &list[r_id];
        }
        r_id = list.size();
        list.resize(r_id + 1);
        if constexpr (zero_on_first_request) {
            std::memset(static_cast<void*>(&list[r_id]), 0, sizeof(T));
        }
        return &list[r_id];
    }

    void free(const U& p_id) {
        // Some instances use a signed id type, where a negative id is also
        // out of range.
        if constexpr (std::is_signed_v<U>) {
            ERR_FAIL_INDEX(p_id, list.size());
        } else {
            ERR_FAIL_UNSIGNED_INDEX(p_id, list.size());
        }
        freelist.push_back(p_id);
        ERR_FAIL_COND_MSG(!_used_size, "_used_size has become out of sync, have you double freed an item?");
        _used_size--;
    }

    void clear() {
        list.clear();
        freelist.clear();
        _used_size = 0;
    }

    const T& operator[](U p_index) const { return list[p_index]; }
    T& operator[](U p_index) { return list[p_index]; }
};

template <typename T, typename U = uint32_t, bool force_trivial = false, bool zero_on_first_request = false>
class TrackedPooledList {
    PooledList<T, U, force_trivial, zero_on_first_request> _pool;
    LocalVector<U, U> _id_slots;   // for each id, its index in _active_ids; -1 once freed
    LocalVector<U, U> _active_ids; // the ids in use, in no fixed order

public:
    U used_count() const { return _pool.used_count(); }
    U reserved_count() const { return _pool.reserved_count(); }
    U active_count() const { return _active_ids.size(); }
    U active_id(U p_index) const { return _active_ids[p_index]; }
    U id_slot(U p_id) const { return _id_slots[p_id]; }

    const T& active_element(U p_index) const { return _pool[_active_ids[p_index]]; }
    T& active_element(U p_index) { return _pool[_active_ids[p_index]]; }

    T* request(U& r_id) {
        T* item = _pool.request(r_id);
        U slot = _active_ids.size();
        _active_ids.push_back(r_id);
        // Ids are handed out from 0 up, so the map never needs more entries
        // than there are ids reserved.
        if (_id_slots.size() < _pool.reserved_count()) _id_slots.resize(_pool.reserved_count());
        _id_slots[r_id] = slot;
        return item;
    }

    void free(const U& p_id) {
        // A stray or repeated free must not reach the slot map: it would
        // unlist another id or index outside the map.
        if constexpr (std::is_signed_v<U>) {
            ERR_FAIL_INDEX(p_id, _id_slots.size());
        } else {
            ERR_FAIL_UNSIGNED_INDEX(p_id, _id_slots.size());
        }
        ERR_FAIL_COND_MSG(_id_slots[p_id] == U(-1), "Id is not in use; have you double freed an item?");
        _pool.free(p_id);
        U slot = _id_slots[p_id];
        _id_slots[p_id] = U(-1);
        _active_ids.remove_unordered(slot);
        if (slot < _active_ids.size()) {
            U moved_id = _active_ids[slot];
            _id_slots[moved_id] = slot;
        }
    }

    void clear() {
        _pool.clear();
        _id_slots.clear();
        _active_ids.clear();
    }

    const T& operator[](U p_index) const { return _pool[p_index]; }
    T& operator[](U p_index) { return _pool[p_index]; }
};
