#pragma once

// Ordered map: a red-black tree of key-value elements threaded in key order
// (see RBTree). Inserting an existing key replaces its value and keeps its
// element. Copying a map copies every element.

#include "core/rb_tree.h"

template <typename K, typename V, typename C, typename A>
class Map;

template <typename K, typename V>
class MapElement {
    template <typename, typename, typename, typename>
    friend class RBTree;
    template <typename, typename, typename, typename>
    friend class Map;

    // The four link fields come first and in this order: the shared nil
    // record has exactly this prefix.
    int color = 0;
    MapElement* right = nullptr;
    MapElement* left = nullptr;
    MapElement* parent = nullptr;
    MapElement* _next = nullptr;
    MapElement* _prev = nullptr;
    K _key;
    V _value;

    static const K& _tree_key(const MapElement* p_element) { return p_element->_key; }

public:
    const MapElement* next() const { return _next; }
    MapElement* next() { return _next; }
    const MapElement* prev() const { return _prev; }
    MapElement* prev() { return _prev; }
    const K& key() const { return _key; }
    V& value() { return _value; }
    const V& value() const { return _value; }
    V& get() { return _value; }
    const V& get() const { return _value; }
    MapElement() = default;
    MapElement(const K& p_key, const V& p_value) : _key(p_key), _value(p_value) {}
};

template <typename K, typename V, typename C = Comparator<K>, typename A = DefaultAllocator>
class Map : public RBTree<MapElement<K, V>, K, C, A> {
    using Tree = RBTree<MapElement<K, V>, K, C, A>;
    using Tree::_data;

public:
    using Element = MapElement<K, V>;

    Element* insert(const K& p_key, const V& p_value) {
        if (!_data._root) this->_create_root();
        Element* parent;
        bool went_left;
        if (Element* existing = this->_find_slot(p_key, parent, went_left)) {
            existing->_value = p_value;
            return existing;
        }
        return this->_attach(memnew_allocator(Element(p_key, p_value), A), parent, went_left);
    }

    const V& operator[](const K& p_key) const {
        CRASH_COND(!_data._root);
        const Element* e = this->find(p_key);
        CRASH_COND(!e);
        return e->_value;
    }

    V& operator[](const K& p_key) {
        Element* e = this->find(p_key);
        if (!e) e = insert(p_key, V());
        return e->_value;
    }

    void operator=(const Map& p_map) {
        if (this != &p_map) _copy_from(p_map);
    }

    Map(const Map& p_map) : Tree() { _copy_from(p_map); }
    Map() = default;

private:
    void _copy_from(const Map& p_map) {
        this->clear();
        for (const Element* I = p_map.front(); I; I = I->next()) insert(I->_key, I->_value);
    }
};
