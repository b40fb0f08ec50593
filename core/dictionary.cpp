#include "core/dictionary.h"

#include <atomic>

#include "core/ordered_hash_map.h"
#include "core/variant.h"

struct DictionaryShared {
    std::atomic<uint32_t> refcount{1};
    OrderedHashMap<Variant, Variant, VariantHasher, VariantComparator, 3, 8> variant_map;
};

typedef OrderedHashMap<Variant, Variant, VariantHasher, VariantComparator, 3, 8>::Element DictElement;

namespace {

// Takes one more count on a shared map. Refused, without touching the
// count, when the map is being destroyed (0) or the count is at its end.
bool take_dictionary_share(DictionaryShared* p_shared) {
    uint32_t seen = p_shared->refcount.load();
    while (seen != 0 && seen != UINT32_MAX) {
        if (p_shared->refcount.compare_exchange_weak(seen, seen + 1)) return true;
    }
    return false;
}

} // namespace

void Dictionary::_ref(const Dictionary& p_from) const {
    DictionaryShared* fp = p_from._p;
    if (fp && fp == _p) return;
    if (!fp || !take_dictionary_share(fp)) {
        // A handle that could not share keeps the map it had; a new one
        // gets an empty map of its own, so that it stays usable.
        if (!_p) _p = memnew(DictionaryShared);
        ERR_FAIL_MSG("Dictionary could not be shared: the map is being destroyed or has too many holders.");
    }
    if (_p) _unref();
    _p = fp;
}

void Dictionary::_unref() const {
    ERR_FAIL_COND(!_p);
    if (_p->refcount.fetch_sub(1) == 1) memdelete(_p);
    _p = nullptr;
}

Dictionary::Dictionary() { _p = memnew(DictionaryShared); }

Dictionary::Dictionary(const Dictionary& p_from) { _ref(p_from); }

Dictionary& Dictionary::operator=(const Dictionary& p_from) {
    _ref(p_from);
    return *this;
}

Dictionary::~Dictionary() {
    if (_p) _unref();
}

const void* Dictionary::id() const { return _p; }

int Dictionary::size() const { return _p ? _p->variant_map.size() : 0; }

bool Dictionary::empty() const { return size() == 0; }

void Dictionary::clear() { _p->variant_map.clear(); }

Variant& Dictionary::operator[](const Variant& p_key) { return _p->variant_map[p_key]; }

const Variant& Dictionary::operator[](const Variant& p_key) const {
    // Inserting on read is what callers of this form rely on.
    return _p->variant_map[p_key];
}

const Variant* Dictionary::getptr(const Variant& p_key) const {
    DictElement e = _p->variant_map.find(p_key);
    return e ? &e.value() : nullptr;
}

Variant* Dictionary::getptr(const Variant& p_key) {
    DictElement e = _p->variant_map.find(p_key);
    return e ? &e.value() : nullptr;
}

Variant Dictionary::get_valid(const Variant& p_key) const {
    const Variant* v = getptr(p_key);
    return v ? *v : Variant();
}

Variant Dictionary::get(const Variant& p_key, const Variant& p_default) const {
    const Variant* v = getptr(p_key);
    return v ? *v : p_default;
}

bool Dictionary::has(const Variant& p_key) const { return _p->variant_map.has(p_key); }

bool Dictionary::has_all(const Array& p_keys) const {
    for (int i = 0; i < p_keys.size(); i++) {
        if (!has(p_keys[i])) return false;
    }
    return true;
}

bool Dictionary::erase(const Variant& p_key) { return _p->variant_map.erase(p_key); }

Array Dictionary::keys() const {
    Array varr;
    if (varr.resize(size()) != OK) return varr;
    int i = 0;
    for (DictElement e = _p->variant_map.front(); e; e = e.next()) varr[i++] = e.key();
    return varr;
}

Array Dictionary::values() const {
    Array varr;
    if (varr.resize(size()) != OK) return varr;
    int i = 0;
    for (DictElement e = _p->variant_map.front(); e; e = e.next()) varr[i++] = e.value();
    return varr;
}

void Dictionary::get_key_list(List<Variant>* p_keys) const {
    for (DictElement e = _p->variant_map.front(); e; e = e.next()) p_keys->push_back(e.key());
}

Variant Dictionary::get_key_at_index(int p_index) const {
    if (p_index < 0) return Variant();
    int i = 0;
    for (DictElement e = _p->variant_map.front(); e; e = e.next(), i++) {
        if (i == p_index) return e.key();
    }
    return Variant();
}

Variant Dictionary::get_value_at_index(int p_index) const {
    if (p_index < 0) return Variant();
    int i = 0;
    for (DictElement e = _p->variant_map.front(); e; e = e.next(), i++) {
        if (i == p_index) return e.value();
    }
    return Variant();
}

const Variant* Dictionary::next(const Variant* p_key) const {
    if (!p_key) {
        DictElement first = _p->variant_map.front();
        return first ? &first.key() : nullptr;
    }
    DictElement e = _p->variant_map.find(*p_key);
    if (!e) return nullptr;
    DictElement after = e.next();
    return after ? &after.key() : nullptr;
}

void Dictionary::merge(const Dictionary& p_dictionary, bool p_overwrite) {
    // Walk a share of the other dictionary: merging one into itself then
    // changes nothing it walks.
    Dictionary other = p_dictionary;
    for (DictElement e = other._p->variant_map.front(); e; e = e.next()) {
        if (p_overwrite || !has(e.key())) {
            Variant value = e.value();
            operator[](e.key()) = value;
        }
    }
}

Dictionary Dictionary::recursive_duplicate(bool p_deep, int p_depth) const {
    Dictionary n;
    if (Variant::duplicate_walk_stopped) return n;
    if (p_depth > Variant::MAX_RECURSION_DEPTH) {
        ERR_PRINT("Max recursion reached");
        Variant::duplicate_walk_stopped = true;
        return n;
    }
    if (!_p) return n;
    for (DictElement e = _p->variant_map.front(); e; e = e.next()) {
        n[e.key()] = p_deep ? e.value().recursive_duplicate(true, p_depth + 1) : e.value();
    }
    return n;
}

// Walked from this handle directly rather than through a value holding a
// share of it: a map whose count cannot rise is still duplicated whole.
Dictionary Dictionary::duplicate(bool p_deep) const {
    Variant::duplicate_walk_stopped = false;
    Dictionary copy = recursive_duplicate(p_deep, 0);
    Variant::duplicate_walk_stopped = false;
    return copy;
}

uint32_t Dictionary::recursive_hash(int p_depth) const {
    uint32_t h = 177591; // 5381 * 33 + the type number of Dictionary
    if (Variant::hash_walk_stopped) return h;
    if (p_depth > Variant::MAX_RECURSION_DEPTH) {
        ERR_PRINT("Max recursion reached");
        Variant::hash_walk_stopped = true;
        return h;
    }
    if (!_p) return h;
    for (DictElement e = _p->variant_map.front(); e; e = e.next()) {
        h = h * 33 + e.key().recursive_hash(p_depth + 1);
        h = h * 33 + e.value().recursive_hash(p_depth + 1);
    }
    return h;
}

uint32_t Dictionary::hash() const {
    Variant::hash_walk_stopped = false;
    const uint32_t h = recursive_hash(0);
    Variant::hash_walk_stopped = false;
    return h;
}

bool Dictionary::deep_equal(const Dictionary& p_dictionary, int p_recursion_count) const {
    if (Variant::deep_walk_stopped) return false; // the answer at the limit
    if (p_recursion_count > 100) {
        _err_print_error(__FUNCTION__, __FILE__, __LINE__,
                         "Condition \"p_recursion_count > 100\" is true. Returned: false", "Max recursion reached");
        Variant::deep_walk_stopped = Variant::deep_walk_nesting > 0;
        return false;
    }
    if (_p == p_dictionary._p) return true;
    if (size() != p_dictionary.size()) return false;
    if (size() == 0) return true; // also when a handle holds no map
    p_recursion_count++;
    Variant::deep_walk_nesting++;
    DictElement a = _p->variant_map.front();
    DictElement b = p_dictionary._p->variant_map.front();
    bool equal = true;
    while (a && b && equal) {
        equal = a.key().deep_equal(b.key(), p_recursion_count) && a.value().deep_equal(b.value(), p_recursion_count);
        a = a.next();
        b = b.next();
    }
    if (--Variant::deep_walk_nesting == 0) Variant::deep_walk_stopped = false;
    return equal && !a && !b;
}
