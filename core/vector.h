#pragma once

// The engine's general array: one CowData, so copies share their block until
// one of them writes.

#include <initializer_list>
#include <utility>

#include "core/cowdata.h"
#include "core/error_macros.h"
#include "core/sort_array.h"

template <class T>
class Vector;

// Writable indexing of a Vector (`v.writer[i] = x`): it holds nothing of its
// own and reaches its Vector, whose first member it is, by address.
template <class T>
class VectorWriteProxy {
public:
    _FORCE_INLINE_ T& operator[](int p_index) {
        CowData<T>& cow = reinterpret_cast<Vector<T>*>(this)->_cowdata;
        CRASH_BAD_INDEX(p_index, cow.size());
        return cow.writable_ptr()[p_index];
    }
};

template <class T>
class Vector {
    friend class VectorWriteProxy<T>;

public:
    // Both members stay public so that the class is standard-layout and the
    // proxy, its first member, shares the Vector's address.
    [[no_unique_address]] VectorWriteProxy<T> writer;
    CowData<T> _cowdata;

    // True on failure, and the vector is left as it was.
    bool push_back(T p_elem) {
        Error err = _cowdata.resize(_cowdata.size() + 1);
        ERR_FAIL_COND_V(err, true);
        // The grow left the block private: write in place without another check.
        _cowdata._ptr[_cowdata.size() - 1] = std::move(p_elem);
        return false;
    }

    void remove(int p_index) { _cowdata.remove(p_index); }
    void erase(const T& p_val) {
        int idx = find(p_val);
        if (idx >= 0) remove(idx);
    }
    void invert() {
        T* p = writable_ptr();
        int len = size();
        for (int i = 0; i < len / 2; i++) SWAP(p[i], p[len - i - 1]);
    }

    _FORCE_INLINE_ T* writable_ptr() { return _cowdata.writable_ptr(); }
    _FORCE_INLINE_ T* ptrw() { return _cowdata.writable_ptr(); }
    _FORCE_INLINE_ const T* ptr() const { return _cowdata.ptr(); }
    _FORCE_INLINE_ void clear() { _cowdata.resize(0); }
    _FORCE_INLINE_ bool empty() const { return _cowdata.empty(); }

    _FORCE_INLINE_ const T& get(int p_index) const { return _cowdata.get(p_index); }
    _FORCE_INLINE_ void set(int p_index, const T& p_elem) { _cowdata.set(p_index, p_elem); }
    _FORCE_INLINE_ int size() const { return _cowdata.size(); }
    Error resize(int p_size) { return _cowdata.resize(p_size); }
    _FORCE_INLINE_ const T& operator[](int p_index) const { return _cowdata.get(p_index); }
    Error insert(int p_pos, T p_val) { return _cowdata.insert(p_pos, p_val); }
    int find(const T& p_val, int p_from = 0) const { return _cowdata.find(p_val, p_from); }

    void append_array(Vector<T> p_other) {
        const int ds = p_other.size();
        if (ds == 0) return;
        const int bs = size();
        if (resize(bs + ds) != OK) return;
        T* p = writable_ptr();
        for (int i = 0; i < ds; ++i) p[bs + i] = p_other[i];
    }

    template <class C>
    void sort_custom() {
        int len = _cowdata.size();
        if (len == 0) return;
        T* data = writable_ptr();
        SortArray<T, C> sorter;
        sorter.sort(data, len);
    }

    void sort() { sort_custom<_DefaultComparator<T>>(); }

    Vector() {}
    Vector(std::initializer_list<T> p_init) {
        if (resize(int(p_init.size())) != OK) return;
        T* p = writable_ptr();
        int i = 0;
        for (const T& e : p_init) p[i++] = e;
    }
    Vector(const Vector& p_from) : _cowdata(p_from._cowdata) {}
    Vector(Vector&& p_from) noexcept : _cowdata(std::move(p_from._cowdata)) {}
    Vector& operator=(const Vector& p_from) {
        _cowdata._ref(p_from._cowdata);
        return *this;
    }
    Vector& operator=(Vector&& p_from) noexcept {
        _cowdata = std::move(p_from._cowdata);
        return *this;
    }
};

static_assert(sizeof(Vector<int>) == sizeof(void*), "Vector holds nothing but its CowData");
static_assert(std::is_standard_layout_v<Vector<int>>, "the write proxy relies on a standard layout");
