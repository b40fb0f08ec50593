#pragma once

// The red-black tree under Map and Set. Elements are also threaded in key
// order, so next() and prev() are O(1). The real tree root is the left child
// of a root sentinel that exists only while the tree is non-empty; every
// missing child points at the one process-wide nil record, which no
// operation ever writes.
//
// E is the element type: its first four fields are the colour and the right,
// left and parent links (the prefix of the shared nil record), followed by
// the _next and _prev thread links; `E::_tree_key(e)` gives its key.

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "core/typedefs.h"

template <typename E, typename K, typename C, typename A>
class RBTree {
protected:
    enum Color {
        RED,
        BLACK
    };

    struct _Data {
        E* _root = nullptr;
        E* _nil = reinterpret_cast<E*>(&_GlobalNilClass::_nil);
        int size_cache = 0;
    };

    _Data _data;

    RBTree() = default;
    RBTree(const RBTree&) = delete;
    RBTree& operator=(const RBTree&) = delete;
    ~RBTree() { clear(); }

    static const K& _key_of(const E* p_element) { return E::_tree_key(p_element); }

    void _set_color(E* p_node, int p_color) {
        ERR_FAIL_COND(p_node == _data._nil && p_color == RED);
        p_node->color = p_color;
    }

    void _rotate_left(E* p_node) {
        E* r = p_node->right;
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

    void _rotate_right(E* p_node) {
        E* l = p_node->left;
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

    E* _successor(E* p_node) const {
        E* node = p_node;
        if (node->right != _data._nil) {
            node = node->right;
            while (node->left != _data._nil) node = node->left;
            return node;
        }
        while (node == node->parent->right) node = node->parent;
        if (node->parent == _data._root) return nullptr;
        return node->parent;
    }

    E* _predecessor(E* p_node) const {
        E* node = p_node;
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
    E* _find(const K& p_key) const {
        E* node = _data._root->left;
        E* candidate = nullptr;
        C less;
        while (node != _data._nil) {
            if (less(p_key, _key_of(node))) {
                node = node->left;
            } else {
                candidate = node;
                node = node->right;
            }
        }
        if (candidate && !less(_key_of(candidate), p_key)) return candidate;
        return nullptr;
    }

    // Where a key belongs: its element when present (returned), else the
    // parent and side a new element takes (null returned).
    E* _find_slot(const K& p_key, E*& r_parent, bool& r_went_left) const {
        E* node = _data._root->left;
        E* candidate = nullptr; // last element at which the walk went right
        C less;
        r_parent = _data._root;
        r_went_left = true;
        while (node != _data._nil) {
            r_parent = node;
            r_went_left = less(p_key, _key_of(node));
            if (r_went_left) {
                node = node->left;
            } else {
                candidate = node;
                node = node->right;
            }
        }
        if (candidate && !less(_key_of(candidate), p_key)) return candidate;
        return nullptr;
    }

    void _insert_rb_fix(E* p_new_node) {
        E* node = p_new_node;
        E* nparent = node->parent;
        E* ngrand_parent;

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

    // Links a freshly allocated element in at the slot _find_slot gave.
    E* _attach(E* p_new_node, E* p_parent, bool p_went_left) {
        p_new_node->parent = p_parent;
        p_new_node->right = _data._nil;
        p_new_node->left = _data._nil;

        if (p_parent == _data._root || p_went_left) {
            p_parent->left = p_new_node;
        } else {
            p_parent->right = p_new_node;
        }

        p_new_node->_next = _successor(p_new_node);
        p_new_node->_prev = _predecessor(p_new_node);
        if (p_new_node->_next) p_new_node->_next->_prev = p_new_node;
        if (p_new_node->_prev) p_new_node->_prev->_next = p_new_node;

        _data.size_cache++;
        _insert_rb_fix(p_new_node);
        return p_new_node;
    }

    // Driven from the sibling because the spliced element's child may be the
    // shared nil record, whose parent link is never set.
    void _erase_fix_rb(E* p_node) {
        E* root = _data._root->left;
        E* node = _data._nil;
        E* sibling = p_node;
        E* parent = sibling->parent;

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

    void _erase(E* p_node) {
        E* rp = ((p_node->left == _data._nil) || (p_node->right == _data._nil)) ? p_node : p_node->_next;
        E* node = (rp->left == _data._nil) ? rp->right : rp->left;

        E* sibling;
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

        memdelete_allocator<E, A>(p_node);
        _data.size_cache--;
        ERR_FAIL_COND(_data._nil->color == RED);
    }

    void _create_root() {
        _data._root = memnew_allocator(E, A);
        _data._root->parent = _data._root->left = _data._root->right = _data._nil;
        _data._root->color = BLACK;
    }

    void _free_root() {
        if (_data._root) {
            memdelete_allocator<E, A>(_data._root);
            _data._root = nullptr;
        }
    }

    void _cleanup_tree(E* p_element) {
        if (p_element == _data._nil) return;
        _cleanup_tree(p_element->left);
        _cleanup_tree(p_element->right);
        memdelete_allocator<E, A>(p_element);
    }

    // Black height of the subtree, or -1 when it breaks an invariant.
    int _validate_node(const E* p_node, const E* p_parent, int& r_count) const {
        if (p_node == _data._nil) return 1;
        if (p_node->parent != p_parent) return -1;
        if (p_node->color == RED && (p_node->left->color == RED || p_node->right->color == RED)) return -1;
        r_count++;
        int l = _validate_node(p_node->left, p_node, r_count);
        int r = _validate_node(p_node->right, p_node, r_count);
        if (l < 0 || r < 0 || l != r) return -1;
        return l + (p_node->color == BLACK ? 1 : 0);
    }

public:
    const E* find(const K& p_key) const {
        if (!_data._root) return nullptr;
        return _find(p_key);
    }

    E* find(const K& p_key) {
        if (!_data._root) return nullptr;
        return _find(p_key);
    }

    bool has(const K& p_key) const { return find(p_key) != nullptr; }

    bool erase(const K& p_key) {
        if (!_data._root) return false;
        E* e = find(p_key);
        if (!e) return false;
        _erase(e);
        if (_data.size_cache == 0 && _data._root) _free_root();
        return true;
    }

    E* front() const {
        if (!_data._root) return nullptr;
        E* e = _data._root->left;
        if (e == _data._nil) return nullptr;
        while (e->left != _data._nil) e = e->left;
        return e;
    }

    E* back() const {
        if (!_data._root) return nullptr;
        E* e = _data._root->left;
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
        const E* prev = nullptr;
        int threaded = 0;
        C less;
        for (const E* e = front(); e; e = e->_next) {
            if (e->_prev != prev) return false;
            if (prev && !less(_key_of(prev), _key_of(e))) return false;
            prev = e;
            threaded++;
        }
        return count == _data.size_cache && threaded == count;
    }
};
