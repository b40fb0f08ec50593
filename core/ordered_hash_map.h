#pragma once

// A HashMap plus a List that keeps insertion order. The key is stored once,
// in the HashMap; the list's pair points at it. Re-inserting a present key
// changes its value and keeps its position.

#include "core/hash_map.h"
#include "core/list.h"

template <typename K, typename V, typename H = HashMapHasherDefault, typename C = HashMapComparatorDefault<K>,
          uint8_t MIN_POWER = 3, uint8_t CHAIN_RATIO = 8>
class OrderedHashMap {
    struct Pair {
        const K* first = nullptr;
        V second;

        Pair() = default;
        Pair(const K* p_first, const V& p_second) : first(p_first), second(p_second) {}
    };

    typedef List<Pair> InternalList;
    typedef HashMap<K, typename InternalList::Element*, H, C, MIN_POWER, CHAIN_RATIO> InternalMap;

    InternalList list;
    InternalMap map;

public:
    // Iteration handle. Its neighbours are taken when it is made, so a handle
    // still steps on after its own pair was erased.
    class Element {
        friend class OrderedHashMap;

        typename InternalList::Element* list_element = nullptr;
        typename InternalList::Element* prev_element = nullptr;
        typename InternalList::Element* next_element = nullptr;

        Element(typename InternalList::Element* p_element) : list_element(p_element) {
            if (list_element) {
                next_element = list_element->next();
                prev_element = list_element->prev();
            }
        }

    public:
        Element() = default;

        Element next() const { return Element(next_element); }
        Element prev() const { return Element(prev_element); }

        const K& key() const {
            CRASH_COND(!list_element);
            return *(list_element->get().first);
        }

        V& value() {
            CRASH_COND(!list_element);
            return list_element->get().second;
        }

        const V& value() const {
            CRASH_COND(!list_element);
            return list_element->get().second;
        }

        V& get() { return value(); }
        const V& get() const { return value(); }

        explicit operator bool() const { return list_element != nullptr; }
        bool operator==(const Element& p_other) const { return list_element == p_other.list_element; }
        bool operator!=(const Element& p_other) const { return list_element != p_other.list_element; }
    };

    Element find(const K& p_key) const {
        typename InternalList::Element* const* list_element = map.getptr(p_key);
        if (list_element) return Element(*list_element);
        return Element(nullptr);
    }

    Element insert(const K& p_key, const V& p_value) {
        typename InternalList::Element** list_element = map.getptr(p_key);
        if (list_element) {
            (*list_element)->get().second = p_value;
            return Element(*list_element);
        }
        typename InternalList::Element* new_element = list.push_back(Pair(nullptr, p_value));
        // The pair points at the copy of the key stored in the hash map.
        new_element->get().first = &map.set(p_key, new_element)->key();
        return Element(new_element);
    }

    bool has(const K& p_key) const { return map.has(p_key); }

    bool erase(const K& p_key) {
        typename InternalList::Element** list_element = map.getptr(p_key);
        if (!list_element) return false;
        list.erase(*list_element);
        map.erase(p_key);
        return true;
    }

    // The key must be present.
    const V& operator[](const K& p_key) const {
        typename InternalList::Element* const* e = map.getptr(p_key);
        CRASH_COND(!e);
        return (*e)->get().second;
    }

    V& operator[](const K& p_key) {
        typename InternalList::Element** list_element = map.getptr(p_key);
        if (list_element) return (*list_element)->get().second;
        return insert(p_key, V()).value();
    }

    Element front() const { return Element(const_cast<InternalList&>(list).front()); }
    Element back() const { return Element(const_cast<InternalList&>(list).back()); }

    int size() const { return int(map.size()); }
    bool empty() const { return map.empty(); }

    void clear() {
        map.clear();
        list.clear();
    }

private:
    void _copy_from(const OrderedHashMap& p_map) {
        for (const typename InternalList::Element* E = p_map.list.front(); E; E = E->next()) {
            insert(*E->get().first, E->get().second);
        }
    }

public:
    // Assignment makes an exact copy: keys the source lacks do not survive.
    void operator=(const OrderedHashMap& p_map) {
        if (this == &p_map) return;
        clear();
        _copy_from(p_map);
    }

    OrderedHashMap() = default;
    OrderedHashMap(const OrderedHashMap& p_map) { _copy_from(p_map); }
};
