#pragma once

// Intrusive doubly linked list: the link record lives inside the listed
// object, so adding and removing cost nothing to allocate. A link is in at
// most one list at a time and leaves it when it is destroyed; the list owns
// nothing and must be emptied by its owner before it goes.

#include "core/error_macros.h"

template <typename T>
class SelfList {
public:
    class List {
        SelfList<T>* _first = nullptr;
        SelfList<T>* _last = nullptr;

    public:
        void add(SelfList<T>* p_elem) {
            ERR_FAIL_COND(p_elem->_root);
            p_elem->_root = this;
            p_elem->_next = _first;
            p_elem->_prev = nullptr;
            if (_first) {
                _first->_prev = p_elem;
            } else {
                _last = p_elem;
            }
            _first = p_elem;
        }

        void add_last(SelfList<T>* p_elem) {
            ERR_FAIL_COND(p_elem->_root);
            p_elem->_root = this;
            p_elem->_next = nullptr;
            p_elem->_prev = _last;
            if (_last) {
                _last->_next = p_elem;
            } else {
                _first = p_elem;
            }
            _last = p_elem;
        }

        void remove(SelfList<T>* p_elem) {
            ERR_FAIL_COND(p_elem->_root != this);
            if (p_elem->_next) p_elem->_next->_prev = p_elem->_prev;
            if (p_elem->_prev) p_elem->_prev->_next = p_elem->_next;
            if (_first == p_elem) _first = p_elem->_next;
            if (_last == p_elem) _last = p_elem->_prev;
            p_elem->_next = nullptr;
            p_elem->_prev = nullptr;
            p_elem->_root = nullptr;
        }

        SelfList<T>* first() { return _first; }
        const SelfList<T>* first() const { return _first; }

        List() = default;
        List(const List&) = delete;
        List& operator=(const List&) = delete;
        ~List() { ERR_FAIL_COND(_first != nullptr); }
    };

private:
    List* _root = nullptr;
    T* _self;
    SelfList<T>* _next = nullptr;
    SelfList<T>* _prev = nullptr;

public:
    bool is_listed() const { return _root != nullptr; }
    SelfList<T>* next() { return _next; }
    SelfList<T>* prev() { return _prev; }
    const SelfList<T>* next() const { return _next; }
    const SelfList<T>* prev() const { return _prev; }
    T* object() const { return _self; }

    explicit SelfList(T* p_self) : _self(p_self) {}
    SelfList(const SelfList&) = delete;
    SelfList& operator=(const SelfList&) = delete;

    ~SelfList() {
        if (_root) _root->remove(this);
    }
};
