// Hashing, key equality and the comparison operators of values.

#include <cmath>
#include <cstring>

#include "core/object.h"
#include "core/variant.h"

namespace {

constexpr uint32_t HASH_START = 5381;
constexpr uint32_t HASH_START_WIDE = 5831; // the boxed types and the pool arrays of compound elements
constexpr uint32_t HASH_EMPTY = 177573;    // 5381 * 33

uint32_t mix64(uint64_t v) {
    v = (v << 18) - v - 1;
    v = v ^ (v >> 31);
    v = v * 21;
    v = v ^ (v >> 11);
    v = v + (v << 6);
    v = v ^ (v >> 22);
    return uint32_t(v);
}

// One float into the running hash. Both zeros hash alike, and so do all NaNs,
// to agree with the key equality below.
uint32_t hash_real(double p_value, uint32_t p_hash) {
    uint64_t bits;
    if (p_value == 0.0) {
        bits = 0;
    } else if (std::isnan(p_value)) {
        bits = 0x7FF8000000000000ull;
    } else {
        memcpy(&bits, &p_value, sizeof(bits));
    }
    return p_hash * 33 + mix64(bits);
}

uint32_t hash_bytes(const uint8_t* p_bytes, size_t p_len, uint32_t p_hash) {
    for (size_t i = 0; i < p_len; i++) p_hash = p_hash * 33 + p_bytes[i];
    return p_hash;
}

uint32_t hash_v2(const Vector2& p_v, uint32_t h) { return hash_real(p_v.y, hash_real(p_v.x, h)); }
uint32_t hash_v3(const Vector3& p_v, uint32_t h) { return hash_real(p_v.z, hash_real(p_v.y, hash_real(p_v.x, h))); }
uint32_t hash_color(const Color& p_c, uint32_t h) {
    return hash_real(p_c.a, hash_real(p_c.b, hash_real(p_c.g, hash_real(p_c.r, h))));
}

template <class T, class F>
uint32_t hash_pool(const PoolVector<T>& p_pool, uint32_t p_start, F p_step) {
    const int len = p_pool.size();
    uint32_t h = p_start;
    typename PoolVector<T>::Read r = p_pool.read();
    for (int i = 0; i < len; i++) h = p_step(r[i], h);
    return h;
}

// Floats match when equal (so -0.0 matches 0.0) or both NaN.
bool real_match(double p_a, double p_b) { return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b)); }

bool floats_match(const float* p_a, const float* p_b, int p_count) {
    for (int i = 0; i < p_count; i++) {
        if (!real_match(p_a[i], p_b[i])) return false;
    }
    return true;
}

template <class T>
bool pools_match(const PoolVector<T>& p_a, const PoolVector<T>& p_b) {
    const int len = p_a.size();
    if (len != p_b.size()) return false;
    if (len == 0) return true;
    typename PoolVector<T>::Read ra = p_a.read();
    typename PoolVector<T>::Read rb = p_b.read();
    constexpr int per_element = int(sizeof(T) / sizeof(float));
    return floats_match(reinterpret_cast<const float*>(ra.ptr()), reinterpret_cast<const float*>(rb.ptr()),
                        len * per_element);
}

} // namespace

uint32_t Variant::recursive_hash(int p_depth) const {
    switch (type) {
        case NIL: return 0;
        case BOOL: return _data._bool ? 1 : 0;
        case INT: return uint32_t(uint64_t(_data._int));
        case REAL: return hash_real(_data._real, HASH_START);
        case STRING: return _get<String>()->hash();
        case VECTOR2: return hash_v2(*_get<Vector2>(), HASH_START);
        case RECT2: {
            const Rect2& r = *_get<Rect2>();
            return hash_v2(r.size, hash_v2(r.position, HASH_START));
        }
        case VECTOR3: return hash_v3(*_get<Vector3>(), HASH_START);
        case TRANSFORM2D: {
            uint32_t h = HASH_START_WIDE;
            for (int i = 0; i < 3; i++) h = hash_v2(_data._transform2d->elements[i], h);
            return h;
        }
        case PLANE: {
            const Plane& p = *_get<Plane>();
            return hash_real(p.d, hash_v3(p.normal, HASH_START));
        }
        case QUAT: {
            const Quat& q = *_get<Quat>();
            return hash_real(q.w, hash_real(q.z, hash_real(q.y, hash_real(q.x, HASH_START))));
        }
        case AABB: {
            // Position and size interleaved, axis by axis.
            uint32_t h = HASH_START_WIDE;
            for (int i = 0; i < 3; i++) {
                h = hash_real(_data._aabb->position[i], h);
                h = hash_real(_data._aabb->size[i], h);
            }
            return h;
        }
        case BASIS: {
            uint32_t h = HASH_START_WIDE;
            for (int i = 0; i < 3; i++) h = hash_v3(_data._basis->elements[i], h);
            return h;
        }
        case TRANSFORM: {
            uint32_t h = HASH_START_WIDE;
            for (int i = 0; i < 3; i++) {
                h = hash_v3(_data._transform->basis.elements[i], h);
                h = hash_real(_data._transform->origin[i], h);
            }
            return h;
        }
        case COLOR: return hash_color(*_get<Color>(), HASH_START);
        case NODE_PATH: return _get<NodePath>()->hash();
        case RID: return HASH_EMPTY + _get<::RID>()->get_id();
        case OBJECT: return HASH_EMPTY + uint32_t(uintptr_t(get_object_identity()));
        case DICTIONARY: return _get<Dictionary>()->recursive_hash(p_depth);
        case ARRAY: return _get<Array>()->recursive_hash(p_depth);
        case POOL_BYTE_ARRAY: {
            const PoolByteArray& arr = *_get<PoolByteArray>();
            if (arr.size() == 0) return HASH_EMPTY;
            PoolByteArray::Read r = arr.read();
            return hash_bytes(r.ptr(), size_t(arr.size()), HASH_START);
        }
        case POOL_INT_ARRAY: {
            const PoolIntArray& arr = *_get<PoolIntArray>();
            if (arr.size() == 0) return HASH_EMPTY;
            PoolIntArray::Read r = arr.read();
            return hash_bytes(reinterpret_cast<const uint8_t*>(r.ptr()), size_t(arr.size()) * sizeof(int), HASH_START);
        }
        case POOL_REAL_ARRAY: {
            // Zeros and NaNs are normalised like those of a single float, so
            // arrays that compare equal as keys also hash alike.
            const PoolRealArray& arr = *_get<PoolRealArray>();
            if (arr.size() == 0) return 720197712; // the hash of a float zero
            return hash_pool(arr, HASH_START, [](float p_v, uint32_t h) {
                float v = p_v == 0.0f ? 0.0f : (std::isnan(p_v) ? std::numeric_limits<float>::quiet_NaN() : p_v);
                uint8_t bytes[sizeof(float)];
                memcpy(bytes, &v, sizeof(v));
                return hash_bytes(bytes, sizeof(bytes), h);
            });
        }
        case POOL_STRING_ARRAY:
            return hash_pool(*_get<PoolStringArray>(), HASH_START_WIDE,
                             [](const String& p_s, uint32_t h) { return h * 33 + p_s.hash(); });
        case POOL_VECTOR2_ARRAY: return hash_pool(*_get<PoolVector2Array>(), HASH_START_WIDE, hash_v2);
        case POOL_VECTOR3_ARRAY: return hash_pool(*_get<PoolVector3Array>(), HASH_START_WIDE, hash_v3);
        case POOL_COLOR_ARRAY: return hash_pool(*_get<PoolColorArray>(), HASH_START_WIDE, hash_color);
        default: return 0;
    }
}

thread_local bool Variant::hash_walk_stopped = false;

uint32_t Variant::hash() const {
    hash_walk_stopped = false;
    const uint32_t h = recursive_hash(0);
    hash_walk_stopped = false;
    return h;
}

bool Variant::recursive_hash_compare(const Variant& p_other, int p_depth) const {
    if (type != p_other.type) return false;
    switch (type) {
        case INT: return _data._int == p_other._data._int;
        case REAL: return real_match(_data._real, p_other._data._real);
        case STRING: return *_get<String>() == *p_other._get<String>();
        case VECTOR2: return floats_match(&_get<Vector2>()->x, &p_other._get<Vector2>()->x, 2);
        case VECTOR3: return floats_match(&_get<Vector3>()->x, &p_other._get<Vector3>()->x, 3);
        case RECT2:
        case PLANE:
        case QUAT:
        case COLOR:
            return floats_match(reinterpret_cast<const float*>(_data._mem),
                                reinterpret_cast<const float*>(p_other._data._mem), 4);
        case TRANSFORM2D:
            return floats_match(&_data._transform2d->elements[0].x, &p_other._data._transform2d->elements[0].x, 6);
        case AABB: return floats_match(&_data._aabb->position.x, &p_other._data._aabb->position.x, 6);
        case BASIS: return floats_match(&_data._basis->elements[0].x, &p_other._data._basis->elements[0].x, 9);
        case TRANSFORM:
            return floats_match(&_data._transform->basis.elements[0].x,
                                &p_other._data._transform->basis.elements[0].x, 9) &&
                   floats_match(&_data._transform->origin.x, &p_other._data._transform->origin.x, 3);
        case ARRAY: return _get<Array>()->recursive_hash_compare(*p_other._get<Array>(), p_depth + 1);
        case POOL_REAL_ARRAY: return pools_match(*_get<PoolRealArray>(), *p_other._get<PoolRealArray>());
        case POOL_VECTOR2_ARRAY: return pools_match(*_get<PoolVector2Array>(), *p_other._get<PoolVector2Array>());
        case POOL_VECTOR3_ARRAY: return pools_match(*_get<PoolVector3Array>(), *p_other._get<PoolVector3Array>());
        case POOL_COLOR_ARRAY: return pools_match(*_get<PoolColorArray>(), *p_other._get<PoolColorArray>());
        default: {
            bool valid = false;
            Variant res;
            evaluate(OP_EQUAL, *this, p_other, res, valid);
            return res.booleanize();
        }
    }
}

bool Variant::hash_compare(const Variant& p_variant) const { return recursive_hash_compare(p_variant, 0); }

bool Variant::operator==(const Variant& p_variant) const {
    if (type != p_variant.type) return false;
    bool valid = false;
    Variant res;
    evaluate(OP_EQUAL, *this, p_variant, res, valid);
    return res.booleanize();
}

bool Variant::operator!=(const Variant& p_variant) const {
    if (type != p_variant.type) return true;
    bool valid = false;
    Variant res;
    evaluate(OP_NOT_EQUAL, *this, p_variant, res, valid);
    return res.booleanize();
}

bool Variant::operator<(const Variant& p_variant) const {
    if (type != p_variant.type) return type < p_variant.type;
    bool valid = false;
    Variant res;
    evaluate(OP_LESS, *this, p_variant, res, valid);
    return res.booleanize();
}

thread_local bool Variant::deep_walk_stopped = false;
thread_local int Variant::deep_walk_nesting = 0;

// Reports the limit once per walk. Past it, a walk that went on would redo
// the same comparisons at every level (twice per level for a container that
// holds itself twice), so the rest of the walk stops there.
bool Variant::deep_limit_reached() {
    if (deep_walk_stopped) return true;
    _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Condition \"p_recursion_count > 100\" is true. Returned: true",
                     "Max recursion reached");
    deep_walk_stopped = deep_walk_nesting > 0;
    return true;
}

bool Variant::deep_equal(const Variant& p_variant, int p_recursion_count) const {
    if (p_recursion_count > 100) return deep_limit_reached();
    switch (type) {
        case DICTIONARY:
            if (p_variant.type != DICTIONARY) return false;
            return _get<Dictionary>()->deep_equal(*p_variant._get<Dictionary>(), p_recursion_count + 1);
        case ARRAY:
            if (p_variant.type != ARRAY) return false;
            return _get<Array>()->deep_equal(*p_variant._get<Array>(), p_recursion_count + 1);
        default: return *this == p_variant;
    }
}
