#pragma once

// Sorted array of unique values over a copy-on-write Vector, searched by
// bisection: O(log n) lookups, O(n) insertion and erase, shared storage.

#include "core/vector.h"

template <typename T>
class VSet {
    Vector<T> _data;

    // Position of the value, or where it would be inserted to keep the order.
    int _find(const T& p_val, bool& r_exact) const {
        r_exact = false;
        if (_data.empty()) return 0;

        int low = 0;
        int high = _data.size() - 1;
        const T* a = _data.ptr();
        int middle = 0;
        while (low <= high) {
            middle = (low + high) / 2;
            if (p_val < a[middle]) {
                high = middle - 1;
            } else if (a[middle] < p_val) {
                low = middle + 1;
            } else {
                r_exact = true;
                return middle;
            }
        }
        if (a[middle] < p_val) middle++;
        return middle;
    }

    int _find_exact(const T& p_val) const {
        bool exact = false;
        int pos = _find(p_val, exact);
        return exact ? pos : -1;
    }

public:
    void insert(const T& p_val) {
        bool exact = false;
        int pos = _find(p_val, exact);
        if (exact) return;
        _data.insert(pos, p_val);
    }

    bool has(const T& p_val) const { return _find_exact(p_val) != -1; }

    void erase(const T& p_val) {
        int pos = _find_exact(p_val);
        if (pos < 0) return;
        _data.remove(pos);
    }

    int find(const T& p_val) const { return _find_exact(p_val); }

    bool empty() const { return _data.empty(); }
    int size() const { return _data.size(); }
    void clear() { _data.resize(0); }

    const T& operator[](int p_index) const { return _data[p_index]; }
};
