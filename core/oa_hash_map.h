#pragma once

// Open-addressing hash table with linear probing and Robin Hood
// displacement: keys, values and hashes live in three flat arrays and no
// entry is allocated on its own. A stored hash is never 0 (0 marks a free
// slot), and erase shifts later entries back instead of leaving tombstones.

#include "core/error_macros.h"
#include "core/hashfuncs.h"
#include "core/os/memory.h"

#include <cstdint>
#include <new>
#include <utility>

template <typename TKey, typename TValue, typename Hasher = HashMapHasherDefault,
          typename Comparator = HashMapComparatorDefault<TKey>>
class OAHashMap {
    static constexpr uint32_t FREE_SLOT = 0;
    static constexpr uint32_t DEFAULT_CAPACITY = 64;

    TValue* values = nullptr;
    TKey* keys = nullptr;
    uint32_t* hashes = nullptr;
    uint32_t capacity = 0;
    uint32_t num_elements = 0;
    // capacity - 1 when the capacity is a power of two (it always is unless
    // reserve() asked otherwise), so positions wrap with a mask instead of a
    // division; 0 otherwise.
    uint32_t capacity_mask = 0;

    uint32_t _wrap(uint32_t p_pos) const { return capacity_mask ? (p_pos & capacity_mask) : (p_pos % capacity); }

    static uint32_t _hash(const TKey& p_key) {
        uint32_t hash = Hasher::hash(p_key);
        return hash == FREE_SLOT ? 1 : hash;
    }

    uint32_t _get_probe_length(uint32_t p_pos, uint32_t p_hash) const {
        uint32_t original_pos = _wrap(p_hash);
        return _wrap(p_pos - original_pos + capacity);
    }

    void _construct(uint32_t p_pos, uint32_t p_hash, const TKey& p_key, const TValue& p_value) {
        new (&keys[p_pos]) TKey(p_key);
        new (&values[p_pos]) TValue(p_value);
        hashes[p_pos] = p_hash;
        num_elements++;
    }

    bool _lookup_pos(const TKey& p_key, uint32_t& r_pos) const {
        uint32_t hash = _hash(p_key);
        uint32_t pos = _wrap(hash);
        uint32_t distance = 0;
        // The table is never full (load stays at or below 0.9), so the walk
        // always meets a free slot or a closer-to-home occupant.
        while (true) {
            if (hashes[pos] == FREE_SLOT) return false;
            if (distance > _get_probe_length(pos, hashes[pos])) return false;
            if (hashes[pos] == hash && Comparator::compare(keys[pos], p_key)) {
                r_pos = pos;
                return true;
            }
            pos = _wrap(pos + 1);
            distance++;
        }
    }

    void _insert_with_hash(uint32_t p_hash, const TKey& p_key, const TValue& p_value) {
        uint32_t hash = p_hash;
        uint32_t distance = 0;
        uint32_t pos = _wrap(hash);
        TKey key = p_key;
        TValue value = p_value;

        while (true) {
            if (hashes[pos] == FREE_SLOT) {
                _construct(pos, hash, key, value);
                return;
            }
            // Robin Hood: the entry closer to its home slot gives way.
            uint32_t existing_probe_len = _get_probe_length(pos, hashes[pos]);
            if (existing_probe_len < distance) {
                std::swap(hash, hashes[pos]);
                std::swap(key, keys[pos]);
                std::swap(value, values[pos]);
                distance = existing_probe_len;
            }
            pos = _wrap(pos + 1);
            distance++;
        }
    }

    bool _allocate(uint32_t p_capacity) {
        TKey* new_keys = static_cast<TKey*>(Memory::alloc_static(sizeof(TKey) * size_t(p_capacity), false));
        TValue* new_values = static_cast<TValue*>(Memory::alloc_static(sizeof(TValue) * size_t(p_capacity), false));
        uint32_t* new_hashes =
                static_cast<uint32_t*>(Memory::alloc_static(sizeof(uint32_t) * size_t(p_capacity), false));
        if (!new_keys || !new_values || !new_hashes) {
            if (new_keys) Memory::free_static(new_keys, false);
            if (new_values) Memory::free_static(new_values, false);
            if (new_hashes) Memory::free_static(new_hashes, false);
            return false;
        }
        for (uint32_t i = 0; i < p_capacity; i++) new_hashes[i] = FREE_SLOT;
        keys = new_keys;
        values = new_values;
        hashes = new_hashes;
        capacity = p_capacity;
        capacity_mask = (p_capacity & (p_capacity - 1)) == 0 ? p_capacity - 1 : 0;
        num_elements = 0;
        return true;
    }

    void _resize_and_rehash(uint32_t p_new_capacity) {
        uint32_t old_capacity = capacity;
        TKey* old_keys = keys;
        TValue* old_values = values;
        uint32_t* old_hashes = hashes;

        // A failed growth leaves the table as it was.
        ERR_FAIL_COND_MSG(!_allocate(p_new_capacity), "Out of memory.");

        for (uint32_t i = 0; i < old_capacity; i++) {
            if (old_hashes[i] == FREE_SLOT) continue;
            _insert_with_hash(old_hashes[i], old_keys[i], old_values[i]);
            old_keys[i].~TKey();
            old_values[i].~TValue();
        }

        if (old_keys) Memory::free_static(old_keys, false);
        if (old_values) Memory::free_static(old_values, false);
        if (old_hashes) Memory::free_static(old_hashes, false);
    }

    void _copy_elements_from(const OAHashMap& p_other) {
        for (Iterator it = p_other.first_slot(); it.valid; it = p_other.next_slot(it)) set(*it.key, *it.value);
    }

public:
    uint32_t slot_count() const { return capacity; }
    uint32_t element_count() const { return num_elements; }
    bool empty() const { return num_elements == 0; }

    void clear() {
        for (uint32_t i = 0; i < capacity; i++) {
            if (hashes[i] == FREE_SLOT) continue;
            hashes[i] = FREE_SLOT;
            values[i].~TValue();
            keys[i].~TKey();
        }
        num_elements = 0;
    }

    // Does not look for the key first: use set() when it may be present.
    void insert(const TKey& p_key, const TValue& p_value) {
        if (double(num_elements) + 1 > 0.9 * double(capacity)) {
            _resize_and_rehash(capacity * 2);
            if (double(num_elements) + 1 > double(capacity)) return; // growth failed and no slot is left
        }
        _insert_with_hash(_hash(p_key), p_key, p_value);
    }

    void set(const TKey& p_key, const TValue& p_data) {
        uint32_t pos = 0;
        if (_lookup_pos(p_key, pos)) {
            values[pos] = p_data;
        } else {
            insert(p_key, p_data);
        }
    }

    bool lookup(const TKey& p_key, TValue& r_data) const {
        uint32_t pos = 0;
        if (!_lookup_pos(p_key, pos)) return false;
        r_data = values[pos];
        return true;
    }

    TValue* lookup_ptr(const TKey& p_key) const {
        uint32_t pos = 0;
        if (!_lookup_pos(p_key, pos)) return nullptr;
        return &values[pos];
    }

    bool has(const TKey& p_key) const {
        uint32_t pos = 0;
        return _lookup_pos(p_key, pos);
    }

    // Backward-shift deletion: later entries of the run move one slot back.
    void remove(const TKey& p_key) {
        uint32_t pos = 0;
        if (!_lookup_pos(p_key, pos)) return;

        uint32_t next_pos = _wrap(pos + 1);
        while (hashes[next_pos] != FREE_SLOT && _get_probe_length(next_pos, hashes[next_pos]) != 0) {
            std::swap(hashes[next_pos], hashes[pos]);
            std::swap(keys[next_pos], keys[pos]);
            std::swap(values[next_pos], values[pos]);
            pos = next_pos;
            next_pos = _wrap(pos + 1);
        }

        hashes[pos] = FREE_SLOT;
        values[pos].~TValue();
        keys[pos].~TKey();
        num_elements--;
    }

    // Only growth is accepted; no caller shrinks a table.
    void reserve(uint32_t p_new_capacity) {
        ERR_FAIL_COND_MSG(p_new_capacity <= capacity, "A table can only grow.");
        _resize_and_rehash(p_new_capacity);
    }

    struct Iterator {
        bool valid = false;
        const TKey* key = nullptr;
        TValue* value = nullptr;

    private:
        uint32_t pos = 0;
        friend class OAHashMap;
    };

    // Visits the occupied slots in ascending slot order.
    Iterator first_slot() const {
        Iterator it;
        it.pos = 0;
        return next_slot(it);
    }

    Iterator next_slot(const Iterator& p_iter) const {
        Iterator it = p_iter;
        it.valid = false;
        it.key = nullptr;
        it.value = nullptr;
        for (uint32_t i = p_iter.pos; i < capacity; i++) {
            if (hashes[i] == FREE_SLOT) continue;
            it.valid = true;
            it.key = &keys[i];
            it.value = &values[i];
            it.pos = i + 1;
            return it;
        }
        it.pos = capacity;
        return it;
    }

    // A copy that cannot get its memory is refused whole: the new map is
    // empty but usable, at the least capacity.
    OAHashMap(const OAHashMap& p_other) {
        if (!_allocate(p_other.capacity)) {
            CRASH_COND_MSG(!_allocate(1), "Out of memory.");
            ERR_FAIL_MSG("Out of memory: the map was not copied.");
        }
        _copy_elements_from(p_other);
    }

    // Grows before touching the elements: when the memory cannot be had, the
    // assignment is refused and this map keeps what it held.
    void operator=(const OAHashMap& p_other) {
        if (this == &p_other) return;
        if (capacity < p_other.capacity) {
            _resize_and_rehash(p_other.capacity);
            if (capacity < p_other.capacity) return; // reported by the growth
        }
        clear();
        _copy_elements_from(p_other);
    }

    // A capacity of 0 would leave no slot to probe; it is raised to 1.
    explicit OAHashMap(uint32_t p_initial_capacity = DEFAULT_CAPACITY) {
        uint32_t initial = p_initial_capacity == 0 ? 1 : p_initial_capacity;
        CRASH_COND_MSG(!_allocate(initial), "Out of memory.");
    }

    ~OAHashMap() {
        for (uint32_t i = 0; i < capacity; i++) {
            if (hashes[i] == FREE_SLOT) continue;
            values[i].~TValue();
            keys[i].~TKey();
        }
        Memory::free_static(keys, false);
        Memory::free_static(values, false);
        Memory::free_static(hashes, false);
    }
};
