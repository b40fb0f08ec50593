#pragma once

// Dictionary: a handle to a shared, reference-counted map from values to
// values that keeps its entries in insertion order. Keys are found by
// Variant::hash and Variant::hash_compare, so any value can be a key.

#include <cstdint>

#include "core/list.h"
#include "core/typedefs.h"

class Variant;
class Array;
struct DictionaryShared;

class Dictionary {
    mutable DictionaryShared* _p = nullptr;

    void _ref(const Dictionary& p_from) const;
    void _unref() const;

    friend class Variant;
    uint32_t recursive_hash(int p_depth) const;
    Dictionary recursive_duplicate(bool p_deep, int p_depth) const;

public:
    Dictionary();
    Dictionary(const Dictionary& p_from);
    Dictionary& operator=(const Dictionary& p_from);
    ~Dictionary();

    const void* id() const;
    // Identity, never contents.
    bool operator==(const Dictionary& p_dictionary) const { return _p == p_dictionary._p; }
    bool operator!=(const Dictionary& p_dictionary) const { return _p != p_dictionary._p; }

    int size() const;
    bool empty() const;
    void clear();

    // Both forms insert an absent key with a Nil value at the end of the order.
    Variant& operator[](const Variant& p_key);
    const Variant& operator[](const Variant& p_key) const;
    const Variant* getptr(const Variant& p_key) const;
    Variant* getptr(const Variant& p_key);
    Variant get_valid(const Variant& p_key) const;
    Variant get(const Variant& p_key, const Variant& p_default) const;
    bool has(const Variant& p_key) const;
    bool has_all(const Array& p_keys) const;
    bool erase(const Variant& p_key);

    Array keys() const;
    Array values() const;
    void get_key_list(List<Variant, DefaultAllocator>* p_keys) const;
    Variant get_key_at_index(int p_index) const;
    Variant get_value_at_index(int p_index) const;
    // The key after p_key in insertion order (the first for null), or null.
    const Variant* next(const Variant* p_key = nullptr) const;

    void merge(const Dictionary& p_dictionary, bool p_overwrite = false);
    Dictionary duplicate(bool p_deep = false) const;
    uint32_t hash() const;
    bool deep_equal(const Dictionary& p_dictionary, int p_recursion_count = 0) const;
};
