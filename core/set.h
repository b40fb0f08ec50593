#pragma once

// Ordered set: the red-black tree of Map with a single value per element,
// threaded in order so next() and prev() are O(1). Inserting a value that is
// already present returns the existing element unchanged. Copying a set
// copies every element.

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "core/typedefs.h"

template <typename T, typename C = Comparator<T>, typename A = DefaultAllocator>
class Set {
    enum Color {
        RED,
        BLACK
    };
    struct _Data;

public:
    class Element {
    private:
        friend class Set<T, C, A>;
        // The four link fields come first and in this order: the shared nil
        // record has exactly this prefix.
        int color = RED;
        Element* right = nullptr;
        Element* left = nullptr;
        Element* parent = nullptr;
        Element* _next = nullptr;
        Element* _prev = nullptr;
        T value;

    public:
        const Element* next() const { return _next; }
        Element* next() { return _next; }
        const Element* prev() const { return _prev; }
        Element* prev() { return _prev; }
        T& get() { return value; }
        const T& get() const { return value; }
        Element() = default;
        explicit Element(const T& p_value) : value(p_value) {}
    };

private:
    struct _Data {
        Element* _root = nullptr;
        Element* _nil = reinterpret_cast<Element*>(&_GlobalNilClass::_nil);
        int size_cache = 0;
    };

    _Data _data;

    void _set_color(Element* p_node, int p_color) {
        ERR_FAIL_COND(p_node == _data._nil && p_color == RED);
        p_node->color = p_color;
    }

    void _rotate_left(Element* p_node) {
        Element* r = p_node->right;
        p_node->right = r->left;
        if (r->left != _data._nil) r->left->parent = p_node;
        r->parent = p_node->parent;
        if (p_node == p_node->parent->left) {
            p_node->parent->left = r;
        } else {
            p_node->parent->right = r;
        }
        r->left = p_node;
        p_node->parent = r;
    }

    void _rotate_right(Element* p_node) {
        Element* l = p_node->left;
        p_node->left = l->right;
        if (l->right != _data._nil) l->right->parent = p_node;
        l->parent = p_node->parent;
        if (p_node == p_node->parent->right) {
            p_node->parent->right = l;
        } else {
            p_node->parent->left = l;
        }
        l->right = p_node;
        p_node->parent = l;
    }

    Element* _successor(Element* p_node) const {
        Element* node = p_node;
        if (node->right != _data._nil) {
            node = node->right;
            while (node->left != _data._nil) node = node->left;
            return node;
        }
        while (node == node->parent->right) node = node->parent;
        if (node->parent == _data._root) return nullptr;
        return node->parent;
    }

    Element* _predecessor(Element* p_node) const {
        Element* node = p_node;
        if (node->left != _data._nil) {
            node = node->left;
            while (node->right != _data._nil) node = node->right;
            return node;
        }
        while (node == node->parent->left) node = node->parent;
        if (node == _data._root) return nullptr;
        return node->parent;
    }

    // One comparison per level: the match, if any, is the last element at
    // which the walk did not go left.
    Element* _find(const T& p_value) const {
        Element* node = _data._root->left;
        Element* candidate = nullptr;
        C less;
        while (node != _data._nil) {
            if (less(p_value, node->value)) {
                node = node->left;
            } else {
                candidate = node;
                node = node->right;
            }
        }
        if (candidate && !less(candidate->value, p_value)) return candidate;
        return nullptr;
    }

    void _insert_rb_fix(Element* p_new_node) {
        Element* node = p_new_node;
        Element* nparent = node->parent;
        Element* ngrand_parent;

        while (nparent->color == RED) {
            ngrand_parent = nparent->parent;
            if (nparent == ngrand_parent->left) {
                if (ngrand_parent->right->color == RED) {
                    _set_color(nparent, BLACK);
                    _set_color(ngrand_parent->right, BLACK);
                    _set_color(ngrand_parent, RED);
                    node = ngrand_parent;
                    nparent = node->parent;
                } else {
                    if (node == nparent->right) {
                        _rotate_left(nparent);
                        node = nparent;
                        nparent = node->parent;
                    }
                    _set_color(nparent, BLACK);
                    _set_color(ngrand_parent, RED);
                    _rotate_right(ngrand_parent);
                }
            } else {
                if (ngrand_parent->left->color == RED) {
                    _set_color(nparent, BLACK);
                    _set_color(ngrand_parent->left, BLACK);
                    _set_color(ngrand_parent, RED);
                    node = ngrand_parent;
                    nparent = node->parent;
                } else {
                    if (node == nparent->left) {
                        _rotate_right(nparent);
                        node = nparent;
                        nparent = node->parent;
                    }
                    _set_color(nparent, BLACK);
                    _set_color(ngrand_parent, RED);
                    _rotate_left(ngrand_parent);
                }
            }
        }
        _set_color(_data._root->left, BLACK);
    }

    Element* _insert(const T& p_value) {
        Element* new_parent = _data._root;
        Element* node = _data._root->left;
        C less;

        Element* candidate = nullptr; // last element at which the walk went right
        bool went_left = true;
        while (node != _data._nil) {
            new_parent = node;
            went_left = less(p_value, node->value);
            if (went_left) {
                node = node->left;
            } else {
                candidate = node;
                node = node->right;
            }
        }
        if (candidate && !less(candidate->value, p_value)) return candidate; // already present

        Element* new_node = memnew_allocator(Element(p_value), A);
        new_node->parent = new_parent;
        new_node->right = _data._nil;
        new_node->left = _data._nil;

        if (new_parent == _data._root || went_left) {
            new_parent->left = new_node;
        } else {
            new_parent->right = new_node;
        }

        new_node->_next = _successor(new_node);
        new_node->_prev = _predecessor(new_node);
        if (new_node->_next) new_node->_next->_prev = new_node;
        if (new_node->_prev) new_node->_prev->_next = new_node;

        _data.size_cache++;
        _insert_rb_fix(new_node);
        return new_node;
    }

    // Driven from the sibling because the spliced element's child may be the
    // shared nil record, whose parent link is never set.
    void _erase_fix_rb(Element* p_node) {
        Element* root = _data._root->left;
        Element* node = _data._nil;
        Element* sibling = p_node;
        Element* parent = sibling->parent;

        while (node != root) {
            if (sibling->color == RED) {
                _set_color(sibling, BLACK);
                _set_color(parent, RED);
                if (sibling == parent->right) {
                    sibling = sibling->left;
                    _rotate_left(parent);
                } else {
                    sibling = sibling->right;
                    _rotate_right(parent);
                }
            }
            if ((sibling->left->color == BLACK) && (sibling->right->color == BLACK)) {
                _set_color(sibling, RED);
                if (parent->color == RED) {
                    _set_color(parent, BLACK);
                    break;
                }
                node = parent;
                parent = node->parent;
                sibling = (node == parent->left) ? parent->right : parent->left;
            } else {
                if (sibling == parent->right) {
                    if (sibling->right->color == BLACK) {
                        _set_color(sibling->left, BLACK);
                        _set_color(sibling, RED);
                        _rotate_right(sibling);
                        sibling = sibling->parent;
                    }
                    _set_color(sibling, parent->color);
                    _set_color(parent, BLACK);
                    _set_color(sibling->right, BLACK);
                    _rotate_left(parent);
                    break;
                } else {
                    if (sibling->left->color == BLACK) {
                        _set_color(sibling->right, BLACK);
                        _set_color(sibling, RED);
                        _rotate_left(sibling);
                        sibling = sibling->parent;
                    }
                    _set_color(sibling, parent->color);
                    _set_color(parent, BLACK);
                    _set_color(sibling->left, BLACK);
                    _rotate_right(parent);
                    break;
                }
            }
        }

        ERR_FAIL_COND(_data._nil->color != BLACK);
    }

    void _erase(Element* p_node) {
        Element* rp = ((p_node->left == _data._nil) || (p_node->right == _data._nil)) ? p_node : p_node->_next;
        Element* node = (rp->left == _data._nil) ? rp->right : rp->left;

        Element* sibling;
        if (rp == rp->parent->left) {
            rp->parent->left = node;
            sibling = rp->parent->right;
        } else {
            rp->parent->right = node;
            sibling = rp->parent->left;
        }

        if (node->color == RED) {
            node->parent = rp->parent;
            _set_color(node, BLACK);
        } else if (rp->color == BLACK && rp->parent != _data._root) {
            _erase_fix_rb(sibling);
        }

        if (rp != p_node) {
            ERR_FAIL_COND(rp == _data._nil);
            // The successor takes over the erased element's place; keys and
            // values never move, so pointers to other elements stay valid.
            rp->left = p_node->left;
            rp->right = p_node->right;
            rp->parent = p_node->parent;
            rp->color = p_node->color;
            if (p_node->left != _data._nil) p_node->left->parent = rp;
            if (p_node->right != _data._nil) p_node->right->parent = rp;
            if (p_node == p_node->parent->left) {
                p_node->parent->left = rp;
            } else {
                p_node->parent->right = rp;
            }
        }

        if (p_node->_next) p_node->_next->_prev = p_node->_prev;
        if (p_node->_prev) p_node->_prev->_next = p_node->_next;

        memdelete_allocator<Element, A>(p_node);
        _data.size_cache--;
        ERR_FAIL_COND(_data._nil->color == RED);
    }

    void _create_root() {
        _data._root = memnew_allocator(Element, A);
        _data._root->parent = _data._root->left = _data._root->right = _data._nil;
        _data._root->color = BLACK;
    }

    void _free_root() {
        if (_data._root) {
            memdelete_allocator<Element, A>(_data._root);
            _data._root = nullptr;
        }
    }

    void _cleanup_tree(Element* p_element) {
        if (p_element == _data._nil) return;
        _cleanup_tree(p_element->left);
        _cleanup_tree(p_element->right);
        memdelete_allocator<Element, A>(p_element);
    }

    void _copy_from(const Set& p_set) {
        clear();
        for (const Element* I = p_set.front(); I; I = I->next()) insert(I->value);
    }

public:
    const Element* find(const T& p_value) const {
        if (!_data._root) return nullptr;
        return _find(p_value);
    }

    Element* find(const T& p_value) {
        if (!_data._root) return nullptr;
        return _find(p_value);
    }

    Element* insert(const T& p_value) {
        if (!_data._root) _create_root();
        return _insert(p_value);
    }

    bool erase(const T& p_value) {
        if (!_data._root) return false;
        Element* e = find(p_value);
        if (!e) return false;
        _erase(e);
        if (_data.size_cache == 0 && _data._root) _free_root();
        return true;
    }

    bool has(const T& p_value) const { return find(p_value) != nullptr; }

    Element* front() const {
        if (!_data._root) return nullptr;
        Element* e = _data._root->left;
        if (e == _data._nil) return nullptr;
        while (e->left != _data._nil) e = e->left;
        return e;
    }

    Element* back() const {
        if (!_data._root) return nullptr;
        Element* e = _data._root->left;
        if (e == _data._nil) return nullptr;
        while (e->right != _data._nil) e = e->right;
        return e;
    }

    bool empty() const { return _data.size_cache == 0; }
    int size() const { return _data.size_cache; }

    void clear() {
        if (!_data._root) return;
        _cleanup_tree(_data._root->left);
        _data._root->left = _data._nil;
        _data.size_cache = 0;
        _free_root();
    }

    // Checks the red-black invariants, the thread links and the count; for
    // tests and debugging. Returns false at the first violation.
    bool validate() const {
        if (!_data._root) return _data.size_cache == 0;
        if (_data._nil->color != BLACK) return false;
        int count = 0;
        if (_validate_node(_data._root->left, _data._root, count) < 0) return false;
        if (_data._root->left != _data._nil && _data._root->left->color != BLACK) return false;
        const Element* prev = nullptr;
        int threaded = 0;
        C less;
        for (const Element* e = front(); e; e = e->_next) {
            if (e->_prev != prev) return false;
            if (prev && !less(prev->value, e->value)) return false;
            prev = e;
            threaded++;
        }
        return count == _data.size_cache && threaded == count;
    }

    void operator=(const Set& p_set) {
        if (this != &p_set) _copy_from(p_set);
    }

    Set(const Set& p_set) { _copy_from(p_set); }
    Set() = default;
    ~Set() { clear(); }

private:
    // Black height of the subtree, or -1 when it breaks an invariant.
    int _validate_node(const Element* p_node, const Element* p_parent, int& r_count) const {
        if (p_node == _data._nil) return 1;
        if (p_node->parent != p_parent) return -1;
        if (p_node->color == RED && (p_node->left->color == RED || p_node->right->color == RED)) return -1;
        r_count++;
        int l = _validate_node(p_node->left, p_node, r_count);
        int r = _validate_node(p_node->right, p_node, r_count);
        if (l < 0 || r < 0 || l != r) return -1;
        return l + (p_node->color == BLACK ? 1 : 0);
    }
};
