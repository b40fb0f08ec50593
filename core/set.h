#pragma once

// Ordered set: the red-black tree of Map with a single value per element
// (see RBTree). Inserting a value that is already present returns the
// existing element unchanged. Copying a set copies every element.

#include "core/rb_tree.h"

template <typename T, typename C, typename A>
class Set;

template <typename T>
class SetElement {
    template <typename, typename, typename, typename>
    friend class RBTree;
    template <typename, typename, typename>
    friend class Set;

    // The four link fields come first and in this order: the shared nil
    // record has exactly this prefix.
    int color = 0;
    SetElement* right = nullptr;
    SetElement* left = nullptr;
    SetElement* parent = nullptr;
    SetElement* _next = nullptr;
    SetElement* _prev = nullptr;
    T value;

    static const T& _tree_key(const SetElement* p_element) { return p_element->value; }

public:
    const SetElement* next() const { return _next; }
    SetElement* next() { return _next; }
    const SetElement* prev() const { return _prev; }
    SetElement* prev() { return _prev; }
    T& get() { return value; }
    const T& get() const { return value; }
    SetElement() = default;
    explicit SetElement(const T& p_value) : value(p_value) {}
};

template <typename T, typename C = Comparator<T>, typename A = DefaultAllocator>
class Set : public RBTree<SetElement<T>, T, C, A> {
    using Tree = RBTree<SetElement<T>, T, C, A>;
    using Tree::_data;

public:
    using Element = SetElement<T>;

    Element* insert(const T& p_value) {
        if (!_data._root) this->_create_root();
        Element* parent;
        bool went_left;
        if (Element* existing = this->_find_slot(p_value, parent, went_left)) return existing;
        return this->_attach(memnew_allocator(Element(p_value), A), parent, went_left);
    }

    void operator=(const Set& p_set) {
        if (this != &p_set) _copy_from(p_set);
    }

    Set(const Set& p_set) : Tree() { _copy_from(p_set); }
    Set() = default;

private:
    void _copy_from(const Set& p_set) {
        this->clear();
        for (const Element* I = p_set.front(); I; I = I->next()) insert(I->value);
    }
};
