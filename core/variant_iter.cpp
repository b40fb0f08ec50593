// The iteration protocol over values: iter_init starts, iter_next advances
// and iter_get yields the element; the position lives in the caller's
// iterator. Counting ranges stop where the next number would leave the
// 64-bit range instead of wrapping around.

#include "core/core_string_names.h"
#include "core/object.h"
#include "core/variant_payload.h"

namespace {

typedef Variant V;

// k = p_from + p_step, false when that would overflow (the loop then ends).
bool step_int(int64_t p_from, int64_t p_step, int64_t& r_next) {
    return !__builtin_add_overflow(p_from, p_step, &r_next);
}

struct Range {
    int64_t from, to, step;
};

Range range_of(const V& p_v) {
    if (p_v.get_type() == V::VECTOR2) {
        const Vector2& v = VariantPayload::get<Vector2>(p_v);
        return {VariantPayload::truncate_to_int64(v.x), VariantPayload::truncate_to_int64(v.y), 1};
    }
    const Vector3& v = VariantPayload::get<Vector3>(p_v);
    return {VariantPayload::truncate_to_int64(v.x), VariantPayload::truncate_to_int64(v.y),
            VariantPayload::truncate_to_int64(v.z)};
}

int container_size(const V& p_v) {
    switch (p_v.get_type()) {
    case V::STRING:
        return VariantPayload::get<String>(p_v).length();
    case V::ARRAY:
        return VariantPayload::get<Array>(p_v).size();
    case V::POOL_BYTE_ARRAY:
        return VariantPayload::get<PoolByteArray>(p_v).size();
    case V::POOL_INT_ARRAY:
        return VariantPayload::get<PoolIntArray>(p_v).size();
    case V::POOL_REAL_ARRAY:
        return VariantPayload::get<PoolRealArray>(p_v).size();
    case V::POOL_STRING_ARRAY:
        return VariantPayload::get<PoolStringArray>(p_v).size();
    case V::POOL_VECTOR2_ARRAY:
        return VariantPayload::get<PoolVector2Array>(p_v).size();
    case V::POOL_VECTOR3_ARRAY:
        return VariantPayload::get<PoolVector3Array>(p_v).size();
    case V::POOL_COLOR_ARRAY:
        return VariantPayload::get<PoolColorArray>(p_v).size();
    default:
        return -1;
    }
}

// Calls an object's _iter_init or _iter_next with the iterator wrapped in a
// one-element Array, which the method may change to move the iterator.
bool object_step(const V& p_v, const StringName& p_method, V& r_iter, bool& r_valid) {
    Object* obj = p_v.operator Object*();
    if (!obj) {
        r_valid = false;
        return false;
    }
    Array ref;
    ref.push_back(r_iter);
    V arg = ref;
    const V* args[1] = {&arg};
    V::CallError ce;
    ce.error = V::CallError::CALL_OK;
    V ret = obj->call(p_method, args, 1, ce);
    if (ref.size() != 1 || ce.error != V::CallError::CALL_OK) {
        r_valid = false;
        return false;
    }
    r_iter = ref[0];
    return ret.booleanize();
}

template <class T> V pool_element(const V& p_v, int p_idx) {
    const PoolVector<T>& pool = VariantPayload::get<PoolVector<T>>(p_v);
    // Outside the pool (an iterator not made for this value) there is no element.
    if (p_idx < 0 || p_idx >= pool.size()) return V();
    return V(pool.get(p_idx));
}

} // namespace

bool Variant::iter_init(Variant& r_iter, bool& r_valid) const {
    r_valid = true;
    switch (type) {
    case INT:
        r_iter = 0;
        return _data._int > 0;
    case REAL:
        r_iter = 0;
        return _data._real > 0.0;
    case VECTOR2:
    case VECTOR3: {
        const Range r = range_of(*this);
        r_iter = r.from;
        if (r.from == r.to) return false;
        return r.from < r.to ? r.step > 0 : r.step < 0;
    }
    case OBJECT: {
        const CoreStringNames* names = CoreStringNames::get_singleton();
        if (!names) break;
        return object_step(*this, names->_iter_init, r_iter, r_valid);
    }
    case DICTIONARY: {
        const Dictionary& d = VariantPayload::get<Dictionary>(*this);
        if (d.empty()) return false;
        r_iter = *d.next(nullptr);
        return true;
    }
    default: {
        const int size = container_size(*this);
        if (size < 0) break;
        if (size == 0) return false;
        r_iter = 0;
        return true;
    }
    }
    r_valid = false;
    return false;
}

bool Variant::iter_next(Variant& r_iter, bool& r_valid) const {
    r_valid = true;
    switch (type) {
    case INT:
    case REAL:
    case VECTOR2:
    case VECTOR3: {
        Range r;
        if (type == INT)
            r = {0, _data._int, 1};
        else if (type == REAL)
            r = {0, 0, 1};
        else
            r = range_of(*this);
        int64_t k;
        if (!step_int(int64_t(r_iter), r.step, k)) return false;
        if (type == REAL) {
            if (double(k) >= _data._real) return false;
        } else if (r.step < 0 ? k <= r.to : k >= r.to) {
            return false;
        }
        r_iter = k;
        return true;
    }
    case OBJECT: {
        const CoreStringNames* names = CoreStringNames::get_singleton();
        if (!names) break;
        return object_step(*this, names->_iter_next, r_iter, r_valid);
    }
    case DICTIONARY: {
        const Variant* next = VariantPayload::get<Dictionary>(*this).next(&r_iter);
        if (!next) return false;
        r_iter = *next;
        return true;
    }
    default: {
        const int size = container_size(*this);
        if (size < 0) break;
        int64_t k;
        if (!step_int(int64_t(r_iter), 1, k) || k >= size) return false;
        r_iter = k;
        return true;
    }
    }
    r_valid = false;
    return false;
}

Variant Variant::iter_get(const Variant& p_iter, bool& r_valid) const {
    r_valid = true;
    switch (type) {
    case INT:
    case REAL:
    case VECTOR2:
    case VECTOR3:
    case DICTIONARY:
        return p_iter;
    case STRING:
        return _get<String>()->substr(int(p_iter), 1);
    case ARRAY: {
        const Array& arr = *_get<Array>();
        const int idx = int(p_iter);
        // Outside the array (an iterator not made for this value) there is no element.
        if (idx < 0 || idx >= arr.size()) return Variant();
        return arr.get(idx);
    }
    case POOL_BYTE_ARRAY:
        return pool_element<uint8_t>(*this, int(p_iter));
    case POOL_INT_ARRAY:
        return pool_element<int>(*this, int(p_iter));
    case POOL_REAL_ARRAY:
        return pool_element<float>(*this, int(p_iter));
    case POOL_STRING_ARRAY:
        return pool_element<String>(*this, int(p_iter));
    case POOL_VECTOR2_ARRAY:
        return pool_element<Vector2>(*this, int(p_iter));
    case POOL_VECTOR3_ARRAY:
        return pool_element<Vector3>(*this, int(p_iter));
    case POOL_COLOR_ARRAY:
        return pool_element<Color>(*this, int(p_iter));
    case OBJECT: {
        Object* obj = operator Object*();
        const CoreStringNames* names = CoreStringNames::get_singleton();
        if (!obj || !names) break;
        const Variant* args[1] = {&p_iter};
        CallError ce;
        ce.error = CallError::CALL_OK;
        Variant ret = obj->call(names->_iter_get, args, 1, ce);
        if (ce.error != CallError::CALL_OK) break;
        return ret;
    }
    default:
        break;
    }
    r_valid = false;
    return Variant();
}
