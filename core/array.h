#pragma once

// Array: a handle to a shared, reference-counted list of values. Copies of a
// handle share one list (reference semantics); independent arrays come only
// from the constructor, duplicate and slice.

#include <cstdint>

#include "core/typedefs.h"

class Variant;
class Object;
class StringName;
struct ArrayShared;

class Array {
    mutable ArrayShared* _p = nullptr;

    void _ref(const Array& p_from) const;
    void _unref() const;

    friend class Variant;
    uint32_t recursive_hash(int p_depth) const;
    bool recursive_hash_compare(const Array& p_other, int p_depth) const;
    Array recursive_duplicate(bool p_deep, int p_depth) const;

public:
    Array();
    Array(const Array& p_from);
    Array& operator=(const Array& p_from);
    ~Array();

    // The address of the shared list: equal exactly for handles of one array.
    const void* id() const;
    // Identity, not contents.
    bool operator==(const Array& p_array) const { return _p == p_array._p; }

    int size() const;
    bool empty() const;
    void clear();
    Error resize(int p_new_size);

    // An index outside the array is reported: reads give Nil, writes are ignored.
    Variant& operator[](int p_idx);
    const Variant& operator[](int p_idx) const;
    const Variant& get(int p_idx) const;
    void set(int p_idx, const Variant& p_value);
    Variant front() const;
    Variant back() const;

    void push_back(const Variant& p_value);
    void append(const Variant& p_value) { push_back(p_value); }
    void push_front(const Variant& p_value);
    Error insert(int p_pos, const Variant& p_value);
    void append_array(const Array& p_array);
    void remove(int p_pos);
    void erase(const Variant& p_value);
    Variant pop_back();
    Variant pop_front();
    Variant pop_at(int p_pos);
    void fill(const Variant& p_value);

    int find(const Variant& p_value, int p_from = 0) const;
    int rfind(const Variant& p_value, int p_from = -1) const;
    int find_last(const Variant& p_value) const;
    int count(const Variant& p_value) const;
    bool has(const Variant& p_value) const;
    int bsearch(const Variant& p_value, bool p_before = true);
    int bsearch_custom(const Variant& p_value, Object* p_obj, const StringName& p_function, bool p_before = true);
    Variant min() const;
    Variant max() const;

    Array& invert();
    void shuffle();
    Array& sort();
    Array& sort_custom(Object* p_obj, const StringName& p_function);

    Array duplicate(bool p_deep = false) const;
    Array slice(int p_begin, int p_end, int p_step = 1, bool p_deep = false) const;
    uint32_t hash() const;
    bool deep_equal(const Array& p_array, int p_recursion_count = 0) const;
};
