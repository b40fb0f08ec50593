#pragma once

// Sorted array of key/value pairs over copy-on-write storage, searched by
// bisection: O(log n) lookups, O(n) insertion and erase, shared storage.

#include "core/cowdata.h"
#include "core/error_macros.h"

template <typename T, typename V>
class VMap {
public:
    struct Pair {
        T key;
        V value;

        Pair() = default;
        Pair(const T& p_key, const V& p_value) : key(p_key), value(p_value) {}
    };

private:
    CowData<Pair> _cowdata;

    // Position of the key, or where it would be inserted to keep the order.
    int _find(const T& p_val, bool& r_exact) const {
        r_exact = false;
        if (_cowdata.empty()) return 0;

        int low = 0;
        int high = _cowdata.size() - 1;
        const Pair* a = _cowdata.ptr();
        int middle = 0;
        while (low <= high) {
            middle = (low + high) / 2;
            if (p_val < a[middle].key) {
                high = middle - 1;
            } else if (a[middle].key < p_val) {
                low = middle + 1;
            } else {
                r_exact = true;
                return middle;
            }
        }
        if (a[middle].key < p_val) middle++;
        return middle;
    }

    int _find_exact(const T& p_val) const {
        bool exact = false;
        int pos = _find(p_val, exact);
        return exact ? pos : -1;
    }

public:
    int insert(const T& p_key, const V& p_val) {
        bool exact = false;
        int pos = _find(p_key, exact);
        if (exact) {
            _cowdata.get_m(pos).value = p_val;
            return pos;
        }
        _cowdata.insert(pos, Pair(p_key, p_val));
        return pos;
    }

    bool has(const T& p_val) const { return _find_exact(p_val) != -1; }

    void erase(const T& p_val) {
        int pos = _find_exact(p_val);
        if (pos < 0) return;
        _cowdata.remove(pos);
    }

    int find(const T& p_val) const { return _find_exact(p_val); }

    int size() const { return _cowdata.size(); }
    bool empty() const { return _cowdata.empty(); }
    void clear() { _cowdata.resize(0); }

    const T& key_at(int p_index) const { return _cowdata.get(p_index).key; }
    const V& value_at(int p_index) const { return _cowdata.get(p_index).value; }
    V& value_at(int p_index) { return _cowdata.get_m(p_index).value; }

    // The key must be present.
    const V& operator[](const T& p_key) const {
        int pos = _find_exact(p_key);
        CRASH_COND(pos < 0);
        return _cowdata.get(pos).value;
    }

    V& operator[](const T& p_key) {
        int pos = _find_exact(p_key);
        if (pos < 0) pos = insert(p_key, V());
        return _cowdata.get_m(pos).value;
    }
};
