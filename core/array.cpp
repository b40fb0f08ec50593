#include "core/array.h"

#include <atomic>

#include "core/math/math_funcs.h"
#include "core/object.h"
#include "core/sort_array.h"
#include "core/variant.h"
#include "core/vector.h"

struct ArrayShared {
    std::atomic<uint32_t> refcount{1};
    Vector<Variant> array;
};

namespace {

// Reads and writes outside the array land here instead of in memory that is
// not the array's. The read target is reset before each use.
thread_local Variant bad_index_slot;

struct ArrayVariantSort {
    _FORCE_INLINE_ bool operator()(const Variant& p_l, const Variant& p_r) const {
        bool valid = false;
        Variant res;
        Variant::evaluate(Variant::OP_LESS, p_l, p_r, res, valid);
        if (!valid) return false;
        return bool(res);
    }
};

// A script's less-than. The object is looked up by its id before every
// comparison: a comparator that frees it turns the remaining comparisons
// into "false" instead of calls on a freed object.
struct ArrayVariantSortCustom {
    ObjectID obj_id;
    StringName func;

    bool operator()(const Variant& p_l, const Variant& p_r) const {
        Object* obj = ObjectDB::get_instance(obj_id);
        if (!obj) return false;
        const Variant* args[2] = {&p_l, &p_r};
        Variant::CallError err;
        Variant res = obj->call(func, args, 2, err);
        if (err.error != Variant::CallError::CALL_OK) return false;
        return bool(res);
    }
};

template <class Less>
int bisect(const Vector<Variant>& p_array, const Variant& p_value, bool p_before, const Less& p_less) {
    int lo = 0;
    int hi = p_array.size();
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (p_before) {
            if (p_less(p_array.get(mid), p_value)) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        } else {
            if (p_less(p_value, p_array.get(mid))) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
    }
    return lo;
}

} // namespace

namespace {

// Takes one more count on a shared list. Refused, without touching the
// count, when the list is being destroyed (0) or the count is at its end.
bool take_array_share(ArrayShared* p_shared) {
    uint32_t seen = p_shared->refcount.load();
    while (seen != 0 && seen != UINT32_MAX) {
        if (p_shared->refcount.compare_exchange_weak(seen, seen + 1)) return true;
    }
    return false;
}

} // namespace

void Array::_ref(const Array& p_from) const {
    ArrayShared* fp = p_from._p;
    if (fp && fp == _p) return;
    if (!fp || !take_array_share(fp)) {
        // A handle that could not share keeps the list it had; a new one
        // gets an empty list of its own, so that it stays usable.
        if (!_p) _p = memnew(ArrayShared);
        ERR_FAIL_MSG("Array could not be shared: the list is being destroyed or has too many holders.");
    }
    _unref();
    _p = fp;
}

void Array::_unref() const {
    if (!_p) return;
    if (_p->refcount.fetch_sub(1) == 1) memdelete(_p);
    _p = nullptr;
}

Array::Array() { _p = memnew(ArrayShared); }

Array::Array(const Array& p_from) { _ref(p_from); }

Array& Array::operator=(const Array& p_from) {
    _ref(p_from);
    return *this;
}

Array::~Array() { _unref(); }

const void* Array::id() const { return _p; }

int Array::size() const { return _p ? _p->array.size() : 0; }

bool Array::empty() const { return size() == 0; }

void Array::clear() { _p->array.clear(); }

Error Array::resize(int p_new_size) { return _p->array.resize(p_new_size); }

Variant& Array::operator[](int p_idx) {
    ERR_FAIL_INDEX_V(p_idx, size(), (bad_index_slot = Variant()));
    return _p->array.writer[p_idx];
}

const Variant& Array::operator[](int p_idx) const {
    ERR_FAIL_INDEX_V(p_idx, size(), (bad_index_slot = Variant()));
    return _p->array[p_idx];
}

const Variant& Array::get(int p_idx) const { return operator[](p_idx); }

void Array::set(int p_idx, const Variant& p_value) {
    ERR_FAIL_INDEX(p_idx, size());
    _p->array.set(p_idx, p_value);
}

Variant Array::front() const {
    ERR_FAIL_COND_V_MSG(_p->array.size() == 0, Variant(), "Can't take value from empty array.");
    return _p->array[0];
}

Variant Array::back() const {
    ERR_FAIL_COND_V_MSG(_p->array.size() == 0, Variant(), "Can't take value from empty array.");
    return _p->array[_p->array.size() - 1];
}

void Array::push_back(const Variant& p_value) { _p->array.push_back(p_value); }

void Array::push_front(const Variant& p_value) { _p->array.insert(0, p_value); }

Error Array::insert(int p_pos, const Variant& p_value) { return _p->array.insert(p_pos, p_value); }

void Array::append_array(const Array& p_array) {
    // A share of the other list keeps it stable when it is this very list.
    Vector<Variant> other = p_array._p->array;
    _p->array.append_array(other);
}

void Array::remove(int p_pos) { _p->array.remove(p_pos); }

void Array::erase(const Variant& p_value) { _p->array.erase(p_value); }

Variant Array::pop_back() {
    int s = _p->array.size();
    if (s == 0) return Variant();
    Variant ret = _p->array[s - 1];
    _p->array.resize(s - 1);
    return ret;
}

Variant Array::pop_front() {
    if (_p->array.size() == 0) return Variant();
    Variant ret = _p->array[0];
    _p->array.remove(0);
    return ret;
}

Variant Array::pop_at(int p_pos) {
    int s = _p->array.size();
    if (s == 0) return Variant();
    if (p_pos < 0) p_pos += s;
    ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size(), Variant(),
                         vformat("The calculated index %s is out of bounds (the array has %s elements). Leaving "
                                 "the array untouched and returning `null`.",
                                 p_pos, s));
    Variant ret = _p->array[p_pos];
    _p->array.remove(p_pos);
    return ret;
}

void Array::fill(const Variant& p_value) {
    Variant value = p_value;
    int s = _p->array.size();
    if (s == 0) return;
    Variant* w = _p->array.ptrw();
    for (int i = 0; i < s; i++) w[i] = value;
}

int Array::find(const Variant& p_value, int p_from) const { return _p->array.find(p_value, p_from); }

int Array::rfind(const Variant& p_value, int p_from) const {
    int s = _p->array.size();
    if (s == 0) return -1;
    if (p_from < 0) p_from += s;
    if (p_from < 0 || p_from >= s) p_from = s - 1;
    for (int i = p_from; i >= 0; i--) {
        if (_p->array[i] == p_value) return i;
    }
    return -1;
}

int Array::find_last(const Variant& p_value) const { return rfind(p_value, -1); }

int Array::count(const Variant& p_value) const {
    int amount = 0;
    int s = _p->array.size();
    for (int i = 0; i < s; i++) {
        if (_p->array[i] == p_value) amount++;
    }
    return amount;
}

bool Array::has(const Variant& p_value) const { return _p->array.find(p_value, 0) != -1; }

int Array::bsearch(const Variant& p_value, bool p_before) {
    return bisect(_p->array, p_value, p_before, ArrayVariantSort());
}

int Array::bsearch_custom(const Variant& p_value, Object* p_obj, const StringName& p_function, bool p_before) {
    ERR_FAIL_NULL_V(p_obj, 0);
    ArrayVariantSortCustom less;
    less.obj_id = p_obj->get_instance_id();
    less.func = p_function;
    // The comparator runs script code that may change this array: the search
    // reads a share of the elements as they were, never the live buffer.
    const Vector<Variant> elements = _p->array;
    const Variant value = p_value;
    return bisect(elements, value, p_before, less);
}

namespace {

Variant extreme(const Vector<Variant>& p_array, Variant::Operator p_op) {
    int s = p_array.size();
    if (s == 0) return Variant();
    Variant best = p_array[0];
    for (int i = 1; i < s; i++) {
        bool valid = false;
        Variant res;
        Variant::evaluate(p_op, p_array[i], best, res, valid);
        if (!valid) return Variant();
        if (bool(res)) best = p_array[i];
    }
    return best;
}

} // namespace

Variant Array::min() const { return extreme(_p->array, Variant::OP_LESS); }

Variant Array::max() const { return extreme(_p->array, Variant::OP_GREATER); }

Array& Array::invert() {
    _p->array.invert();
    return *this;
}

void Array::shuffle() {
    const int n = _p->array.size();
    if (n < 2) return;
    Variant* data = _p->array.ptrw();
    for (int i = n - 1; i >= 1; i--) {
        const int j = int(Math::rand() % uint32_t(i + 1));
        SWAP(data[i], data[j]);
    }
}

Array& Array::sort() {
    // The sort keeps every scan inside the array even when the values have
    // no consistent order (mixed types, NaN): the order is then unspecified.
    _p->array.sort_custom<ArrayVariantSort>();
    return *this;
}

Array& Array::sort_custom(Object* p_obj, const StringName& p_function) {
    ERR_FAIL_NULL_V(p_obj, *this);
    int n = _p->array.size();
    if (n == 0) return *this;
    // The comparator runs script code that may change or drop this array:
    // the sort works on a private copy of the elements, held through a
    // handle of its own, and stores the result back when it is done.
    Array keep = *this;
    Vector<Variant> work = _p->array;
    Variant* elements = work.ptrw();
    if (!elements) return *this;
    SortArray<Variant, ArrayVariantSortCustom, true> sorter;
    sorter.compare.obj_id = p_obj->get_instance_id();
    sorter.compare.func = p_function;
    sorter.sort(elements, n);
    keep._p->array = work;
    return *this;
}

Array Array::recursive_duplicate(bool p_deep, int p_depth) const {
    Array new_arr;
    if (Variant::duplicate_walk_stopped) return new_arr;
    if (p_depth > Variant::MAX_RECURSION_DEPTH) {
        ERR_PRINT("Max recursion reached");
        Variant::duplicate_walk_stopped = true;
        return new_arr;
    }
    int element_count = size();
    if (new_arr.resize(element_count) != OK) return new_arr;
    for (int i = 0; i < element_count; i++) {
        new_arr.set(i, p_deep ? get(i).recursive_duplicate(true, p_depth + 1) : get(i));
    }
    return new_arr;
}

// Walked from this handle directly rather than through a value holding a
// share of it: a list whose count cannot rise is still duplicated whole.
Array Array::duplicate(bool p_deep) const {
    Variant::duplicate_walk_stopped = false;
    Array copy = recursive_duplicate(p_deep, 0);
    Variant::duplicate_walk_stopped = false;
    return copy;
}

Array Array::slice(int p_begin, int p_end, int p_step, bool p_deep) const {
    Array new_arr;
    ERR_FAIL_COND_V_MSG(p_step == 0, new_arr, "Array slice step size cannot be zero.");
    if (empty()) return new_arr;

    // 64-bit arithmetic: the bounds and step come from scripts and may be
    // anywhere in the 32-bit range.
    const int64_t s = size();
    int64_t begin = p_begin;
    int64_t end = p_end;
    const int64_t step = p_step;
    if (step > 0) {
        if (begin >= s || end < -s) return new_arr;
    } else {
        if (begin < -s || end >= s) return new_arr;
    }
    begin = CLAMP(begin, -s, s - 1);
    end = CLAMP(end, -s, s - 1);
    if (begin < 0) begin += s;
    if (end < 0) end += s;

    const int64_t count = MAX((end - begin + step) / step, int64_t(0));
    if (count == 0) return new_arr;
    if (new_arr.resize(int(count)) != OK) return new_arr;

    int dest = 0;
    for (int64_t idx = begin; dest < count && (step > 0 ? idx <= end : idx >= end); idx += step) {
        new_arr.set(dest++, p_deep ? get(int(idx)).duplicate(true) : get(int(idx)));
    }
    return new_arr;
}

uint32_t Array::recursive_hash(int p_depth) const {
    uint32_t h = 177573; // 5381 * 33
    if (Variant::hash_walk_stopped) return h;
    if (p_depth > Variant::MAX_RECURSION_DEPTH) {
        ERR_PRINT("Max recursion reached");
        Variant::hash_walk_stopped = true;
        return h;
    }
    int s = size();
    for (int i = 0; i < s; i++) h = h * 33 + _p->array[i].recursive_hash(p_depth + 1);
    return h;
}

uint32_t Array::hash() const {
    Variant::hash_walk_stopped = false;
    const uint32_t h = recursive_hash(0);
    Variant::hash_walk_stopped = false;
    return h;
}

bool Array::recursive_hash_compare(const Array& p_other, int p_depth) const {
    // One list equals itself under key equality (NaN matches NaN), so a
    // list that holds itself needs no walk.
    if (_p == p_other._p) return true;
    if (p_depth > Variant::MAX_RECURSION_DEPTH) {
        ERR_PRINT("Max recursion reached");
        return false;
    }
    int s = size();
    if (s != p_other.size()) return false;
    for (int i = 0; i < s; i++) {
        if (!_p->array[i].recursive_hash_compare(p_other._p->array[i], p_depth + 1)) return false;
    }
    return true;
}

bool Array::deep_equal(const Array& p_array, int p_recursion_count) const {
    if (Variant::deep_walk_stopped) return true; // the answer at the limit
    if (p_recursion_count > 100) {
        _err_print_error(__FUNCTION__, __FILE__, __LINE__,
                         "Condition \"p_recursion_count > 100\" is true. Returned: true", "Max recursion reached");
        Variant::deep_walk_stopped = Variant::deep_walk_nesting > 0;
        return true;
    }
    if (_p == p_array._p) return true;
    int s = size();
    if (s != p_array.size()) return false;
    p_recursion_count++;
    Variant::deep_walk_nesting++;
    bool equal = true;
    for (int i = 0; i < s && equal; i++) equal = _p->array[i].deep_equal(p_array._p->array[i], p_recursion_count);
    if (--Variant::deep_walk_nesting == 0) Variant::deep_walk_stopped = false;
    return equal;
}
