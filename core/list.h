#pragma once

// Doubly linked list whose elements know the list that owns them. An empty
// list owns no allocation; element pointers stay valid until that element is
// erased, whatever else happens to the list (sorting included). Copying a
// list copies every element.

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "core/sort_array.h"

template <typename T, typename A = DefaultAllocator>
class List {
    struct _Data;

public:
    class Element {
        friend class List<T, A>;

        T value;
        Element* next_ptr = nullptr;
        Element* prev_ptr = nullptr;
        _Data* data = nullptr;

    public:
        Element* next() { return next_ptr; }
        const Element* next() const { return next_ptr; }
        Element* prev() { return prev_ptr; }
        const Element* prev() const { return prev_ptr; }

        T& get() { return value; }
        const T& get() const { return value; }
        T& operator*() { return value; }
        const T& operator*() const { return value; }
        T* operator->() { return &value; }
        const T* operator->() const { return &value; }

        void erase() const { data->erase(this); }

        Element() = default;
    };

private:
    struct _Data {
        Element* first = nullptr;
        Element* last = nullptr;
        int size_cache = 0;

        bool erase(const Element* p_I) {
            ERR_FAIL_COND_V(!p_I, false);
            ERR_FAIL_COND_V(p_I->data != this, false);

            if (first == p_I) first = p_I->next_ptr;
            if (last == p_I) last = p_I->prev_ptr;
            if (p_I->prev_ptr) p_I->prev_ptr->next_ptr = p_I->next_ptr;
            if (p_I->next_ptr) p_I->next_ptr->prev_ptr = p_I->prev_ptr;

            memdelete_allocator<Element, A>(const_cast<Element*>(p_I));
            size_cache--;
            return true;
        }
    };

    _Data* _data = nullptr;

    _Data* ensure_data() {
        if (!_data) {
            _data = memnew_allocator(_Data, A);
        }
        return _data;
    }

public:
    Element* front() { return _data ? _data->first : nullptr; }
    const Element* front() const { return _data ? _data->first : nullptr; }
    Element* back() { return _data ? _data->last : nullptr; }
    const Element* back() const { return _data ? _data->last : nullptr; }

    Element* push_back(const T& p_value) {
        _Data* d = ensure_data();
        Element* n = memnew_allocator(Element, A);
        n->value = p_value;
        n->prev_ptr = d->last;
        n->data = d;
        if (d->last) d->last->next_ptr = n;
        d->last = n;
        if (!d->first) d->first = n;
        d->size_cache++;
        return n;
    }

    void pop_back() {
        if (_data && _data->last) erase(_data->last);
    }

    Element* push_front(const T& p_value) {
        _Data* d = ensure_data();
        Element* n = memnew_allocator(Element, A);
        n->value = p_value;
        n->next_ptr = d->first;
        n->data = d;
        if (d->first) d->first->prev_ptr = n;
        d->first = n;
        if (!d->last) d->last = n;
        d->size_cache++;
        return n;
    }

    void pop_front() {
        if (_data && _data->first) erase(_data->first);
    }

    Element* insert_after(Element* p_element, const T& p_value) {
        CRASH_COND(p_element && (!_data || p_element->data != _data));
        if (!p_element) return push_back(p_value);

        Element* n = memnew_allocator(Element, A);
        n->value = p_value;
        n->prev_ptr = p_element;
        n->next_ptr = p_element->next_ptr;
        n->data = _data;
        if (p_element->next_ptr) {
            p_element->next_ptr->prev_ptr = n;
        } else {
            _data->last = n;
        }
        p_element->next_ptr = n;
        _data->size_cache++;
        return n;
    }

    template <typename V>
    Element* find(const V& p_value) {
        for (Element* it = front(); it; it = it->next()) {
            if (it->value == p_value) return it;
        }
        return nullptr;
    }

    template <typename V>
    const Element* find(const V& p_value) const {
        for (const Element* it = front(); it; it = it->next()) {
            if (it->value == p_value) return it;
        }
        return nullptr;
    }

    bool erase(const Element* p_I) {
        if (!_data) return false;
        bool ret = _data->erase(p_I);
        if (_data->size_cache == 0) {
            memdelete_allocator<_Data, A>(_data);
            _data = nullptr;
        }
        return ret;
    }

    bool erase(const T& p_value) {
        Element* I = find(p_value);
        return erase(I);
    }

    bool empty() const { return !_data || !_data->size_cache; }
    int size() const { return _data ? _data->size_cache : 0; }

    void clear() {
        while (front()) erase(front());
    }

    void move_to_back(Element* p_I) {
        ERR_FAIL_COND(p_I->data != _data);
        if (!p_I->next_ptr) return;

        if (_data->first == p_I) _data->first = p_I->next_ptr;
        if (p_I->prev_ptr) p_I->prev_ptr->next_ptr = p_I->next_ptr;
        p_I->next_ptr->prev_ptr = p_I->prev_ptr;

        _data->last->next_ptr = p_I;
        p_I->prev_ptr = _data->last;
        p_I->next_ptr = nullptr;
        _data->last = p_I;
    }

    T& operator[](int p_index) {
        CRASH_BAD_INDEX(p_index, size());
        Element* I = front();
        for (int c = 0; I && c < p_index; c++) I = I->next_ptr;
        CRASH_COND(!I); // the count no longer matches the chain
        return I->value;
    }

    const T& operator[](int p_index) const {
        CRASH_BAD_INDEX(p_index, size());
        const Element* I = front();
        for (int c = 0; I && c < p_index; c++) I = I->next_ptr;
        CRASH_COND(!I);
        return I->value;
    }

    void operator=(const List& p_list) {
        if (this == &p_list) return;
        clear();
        for (const Element* it = p_list.front(); it; it = it->next()) push_back(it->value);
    }

    template <typename C>
    struct AuxiliaryComparator {
        C compare;
        bool operator()(const Element* a, const Element* b) const { return compare(a->value, b->value); }
    };

    // Not stable. Only the links are rewritten: values are never moved, so
    // every element pointer keeps pointing at the same value.
    template <typename C>
    void sort_custom() {
        int s = size();
        if (s < 2) return;

        Element** aux = memnew_arr_template<Element*>(s);
        if (!aux) return; // the allocation failure is reported; keep the list as it was
        int idx = 0;
        for (Element* E = front(); E; E = E->next_ptr) aux[idx++] = E;

        SortArray<Element*, AuxiliaryComparator<C>> sort;
        sort.sort(aux, s);

        _data->first = aux[0];
        aux[0]->prev_ptr = nullptr;
        aux[0]->next_ptr = aux[1];
        _data->last = aux[s - 1];
        aux[s - 1]->prev_ptr = aux[s - 2];
        aux[s - 1]->next_ptr = nullptr;
        for (int i = 1; i < s - 1; i++) {
            aux[i]->prev_ptr = aux[i - 1];
            aux[i]->next_ptr = aux[i + 1];
        }
        memdelete_arr(aux);
    }

    void sort() { sort_custom<Comparator<T>>(); }

    List() = default;
    List(const List& p_list) {
        for (const Element* it = p_list.front(); it; it = it->next()) push_back(it->value);
    }

    ~List() {
        clear();
        if (_data) {
            ERR_FAIL_COND(_data->size_cache);
            memdelete_allocator<_Data, A>(_data);
        }
    }
};
