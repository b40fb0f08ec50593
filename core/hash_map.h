#pragma once

// Chained hash table over a power-of-two bucket array. Each element stores
// its key's hash, computed once at insertion, so rehashing never hashes a
// key again and lookups skip key comparisons for other hashes. The table
// grows when the average chain exceeds CHAIN_RATIO and shrinks when fewer
// than half of that remain; a map with no elements owns no table. Copying a
// map copies every element.

#include "core/error_macros.h"
#include "core/hashfuncs.h"
#include "core/os/memory.h"

#include <cstdint>

template <typename K, typename V, typename H = HashMapHasherDefault, typename C = HashMapComparatorDefault<K>,
          uint8_t MIN_POWER = 3, uint8_t CHAIN_RATIO = 8>
class HashMap {
public:
    struct Pair {
        K key;
        V data;

        Pair() = default;
        Pair(const K& p_key) : key(p_key), data() {}
        Pair(const K& p_key, const V& p_data) : key(p_key), data(p_data) {}
    };

    struct Element {
    private:
        friend class HashMap;

        uint32_t hash = 0;
        Element* next = nullptr;

    public:
        Pair pair;

        Element(uint32_t p_hash, const K& p_key) : hash(p_hash), pair(p_key) {}
        Element(uint32_t p_hash, const Pair& p_pair) : hash(p_hash), pair(p_pair) {}
        const K& key() const { return pair.key; }
        V& value() { return pair.data; }
        const V& value() const { return pair.data; }
    };

private:
    Element** hash_table = nullptr;
    uint8_t hash_table_power = 0;
    uint32_t elements = 0;

    static uint32_t bucket_mask(uint8_t p_power) { return (uint32_t(1) << p_power) - 1; }

    static Element** new_table(uint8_t p_power) {
        uint32_t n = uint32_t(1) << p_power;
        Element** table = memnew_arr_template<Element*>(n);
        if (table) {
            for (uint32_t i = 0; i < n; i++) table[i] = nullptr;
        }
        return table;
    }

    void make_hash_table() {
        ERR_FAIL_COND(hash_table);
        hash_table = new_table(MIN_POWER);
        if (!hash_table) return;
        hash_table_power = MIN_POWER;
        elements = 0;
    }

    void erase_hash_table() {
        ERR_FAIL_COND_MSG(elements, "Cannot erase a hash table that still holds elements.");
        if (hash_table) memdelete_arr(hash_table);
        hash_table = nullptr;
        hash_table_power = 0;
        elements = 0;
    }

    uint64_t chain_bound(int p_power) const { return (uint64_t(1) << p_power) * CHAIN_RATIO; }

    void check_hash_table() {
        ERR_FAIL_COND(!hash_table);
        int new_power = hash_table_power;

        if (elements > chain_bound(hash_table_power)) {
            while (elements > chain_bound(new_power)) new_power++;
        } else if (hash_table_power > MIN_POWER && elements < chain_bound(hash_table_power - 1)) {
            new_power = hash_table_power - 1;
            while (new_power > MIN_POWER && elements < chain_bound(new_power - 1)) new_power--;
        } else {
            return;
        }

        Element** new_hash_table = new_table(uint8_t(new_power));
        ERR_FAIL_COND_MSG(!new_hash_table, "Out of memory.");

        uint32_t old_size = uint32_t(1) << hash_table_power;
        for (uint32_t i = 0; i < old_size; i++) {
            while (hash_table[i]) {
                Element* se = hash_table[i];
                hash_table[i] = se->next;
                uint32_t new_pos = se->hash & bucket_mask(uint8_t(new_power));
                se->next = new_hash_table[new_pos];
                new_hash_table[new_pos] = se;
            }
        }

        memdelete_arr(hash_table);
        hash_table = new_hash_table;
        hash_table_power = uint8_t(new_power);
    }

    Element* get_element(const K& p_key) const {
        if (!hash_table) return nullptr;
        uint32_t hash = H::hash(p_key);
        uint32_t index = hash & bucket_mask(hash_table_power);
        for (Element* e = hash_table[index]; e; e = e->next) {
            if (e->hash == hash && C::compare(e->pair.key, p_key)) return e;
        }
        return nullptr;
    }

    Element* create_element(const K& p_key) {
        Element* e = memnew(Element(H::hash(p_key), p_key));
        uint32_t index = e->hash & bucket_mask(hash_table_power);
        e->next = hash_table[index];
        hash_table[index] = e;
        elements++;
        return e;
    }

    void copy_from(const HashMap& p_t) {
        if (&p_t == this) return;
        clear();
        if (!p_t.hash_table || p_t.hash_table_power == 0) return;

        hash_table = new_table(p_t.hash_table_power);
        if (!hash_table) return;
        hash_table_power = p_t.hash_table_power;
        elements = p_t.elements;

        uint32_t size = uint32_t(1) << p_t.hash_table_power;
        for (uint32_t i = 0; i < size; i++) {
            for (const Element* e = p_t.hash_table[i]; e; e = e->next) {
                Element* le = memnew(Element(e->hash, e->pair));
                le->next = hash_table[i];
                hash_table[i] = le;
            }
        }
    }

    const K* first_key_from(uint32_t p_bucket) const {
        uint32_t size = uint32_t(1) << hash_table_power;
        for (uint32_t i = p_bucket; i < size; i++) {
            if (hash_table[i]) return &hash_table[i]->pair.key;
        }
        return nullptr;
    }

public:
    // Inserts or replaces; the element (and its stored key) stays at the
    // same address until it is erased, whatever rehashing happens.
    Element* set(const K& p_key, const V& p_data) {
        if (!hash_table) {
            make_hash_table();
            CRASH_COND_MSG(!hash_table, "Out of memory.");
        }
        Element* e = get_element(p_key);
        if (e) {
            e->pair.data = p_data;
            return e;
        }
        e = create_element(p_key);
        e->pair.data = p_data;
        check_hash_table();
        return e;
    }

    bool has(const K& p_key) const { return get_element(p_key) != nullptr; }

    // The key must be present: test with has() or use getptr() first.
    const V& get(const K& p_key) const {
        const V* res = getptr(p_key);
        CRASH_COND_MSG(!res, "Map key not found.");
        return *res;
    }

    V& get(const K& p_key) {
        V* res = getptr(p_key);
        CRASH_COND_MSG(!res, "Map key not found.");
        return *res;
    }

    V* getptr(const K& p_key) {
        Element* e = get_element(p_key);
        return e ? &e->pair.data : nullptr;
    }

    const V* getptr(const K& p_key) const {
        const Element* e = get_element(p_key);
        return e ? &e->pair.data : nullptr;
    }

    bool erase(const K& p_key) {
        if (!hash_table) return false;
        uint32_t hash = H::hash(p_key);
        uint32_t index = hash & bucket_mask(hash_table_power);

        Element* e = hash_table[index];
        Element* p = nullptr;
        while (e) {
            if (e->hash == hash && C::compare(e->pair.key, p_key)) {
                if (p) {
                    p->next = e->next;
                } else {
                    hash_table[index] = e->next;
                }
                memdelete(e);
                elements--;
                if (elements == 0) {
                    erase_hash_table();
                } else {
                    check_hash_table();
                }
                return true;
            }
            p = e;
            e = e->next;
        }
        return false;
    }

    V& operator[](const K& p_key) {
        if (!hash_table) {
            make_hash_table();
            CRASH_COND_MSG(!hash_table, "Out of memory.");
        }
        Element* e = get_element(p_key);
        if (!e) {
            e = create_element(p_key);
            check_hash_table();
        }
        return e->pair.data;
    }

    const V& operator[](const K& p_key) const { return get(p_key); }

    // Iteration: next(nullptr) gives the first key; keys come by ascending
    // bucket and, within a bucket, in chain order (newest first).
    const K* next(const K* p_key) const {
        if (!hash_table) return nullptr;
        if (!p_key) return first_key_from(0);

        const Element* e = get_element(*p_key);
        ERR_FAIL_COND_V_MSG(!e, nullptr, "Invalid key supplied.");
        if (e->next) return &e->next->pair.key;
        uint32_t index = e->hash & bucket_mask(hash_table_power);
        return first_key_from(index + 1);
    }

    unsigned int size() const { return elements; }
    bool empty() const { return elements == 0; }

    // Power of two of the bucket count, 0 while the map owns no table.
    uint8_t get_table_power() const { return hash_table_power; }

    void clear() {
        if (hash_table) {
            uint32_t size = uint32_t(1) << hash_table_power;
            for (uint32_t i = 0; i < size; i++) {
                while (hash_table[i]) {
                    Element* e = hash_table[i];
                    hash_table[i] = e->next;
                    memdelete(e);
                }
            }
            memdelete_arr(hash_table);
        }
        hash_table = nullptr;
        hash_table_power = 0;
        elements = 0;
    }

    void operator=(const HashMap& p_table) { copy_from(p_table); }

    HashMap() = default;
    HashMap(const HashMap& p_table) { copy_from(p_table); }
    ~HashMap() { clear(); }
};
