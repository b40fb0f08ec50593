// Interpolation (the in-between value of two values at a weight) and
// blending (one value plus another scaled by a weight). Every pair of
// values has a result: a pair without a rule falls back to a copy.

#include <cmath>

#include "core/variant_payload.h"

namespace {

typedef Variant V;

bool is_numeric(const V& p_v) {
    return p_v.get_type() == V::INT || p_v.get_type() == V::REAL;
}

template <class T> const T& payload(const V& p_v) {
    return VariantPayload::get<T>(p_v);
}

template <class T> T lerp(const T& a, const T& b, float c) {
    return a + (b - a) * c;
}

int64_t interpolate_int(int64_t a, int64_t b, float c) {
    const float delta = float(int64_t(uint64_t(b) - uint64_t(a)));
    return VariantPayload::truncate_to_int32(double(delta * c + float(a)));
}

float interpolate_float(float a, float b, float c) {
    return a + (b - a) * c;
}

// The first half of the text from the start of a, the second from the same
// places of b; the length moves linearly from a's to b's.
String morph(const String& a, const String& b, float c) {
    const int la = a.length(), lb = b.length();
    const int n = VariantPayload::truncate_to_int32(double(float(la) + float(lb - la) * c));
    // A weight outside 0..1 can make the length negative: that is the empty text.
    if (n <= 0) return String();
    String dst;
    dst.resize(n + 1);
    dst.set(n, 0);
    const int split = n / 2;
    for (int i = 0; i < n; i++) {
        CharType ch = ' ';
        if (i < split) {
            if (i < la)
                ch = a[i];
            else if (i < lb)
                ch = b[i];
        } else {
            if (i < lb)
                ch = b[i];
            else if (i < la)
                ch = a[i];
        }
        dst.set(i, ch);
    }
    return dst;
}

template <class T, class F> void interpolate_pool(const V& p_a, const V& p_b, V& r_dst, F p_elem) {
    const PoolVector<T>& a = payload<PoolVector<T>>(p_a);
    const PoolVector<T>& b = payload<PoolVector<T>>(p_b);
    const int n = a.size();
    if (n == 0 || b.size() != n) {
        r_dst = p_a;
        return;
    }
    PoolVector<T> out;
    out.resize(n);
    {
        typename PoolVector<T>::Write w = out.write();
        typename PoolVector<T>::Read ra = a.read();
        typename PoolVector<T>::Read rb = b.read();
        if (!w.ptr()) {
            r_dst = p_a;
            return;
        }
        for (int i = 0; i < n; i++) w[i] = p_elem(ra[i], rb[i]);
    }
    r_dst = out;
}

} // namespace

void Variant::interpolate(const Variant& a, const Variant& b, float c, Variant& r_dst) {
    if (a.type != b.type) {
        if (is_numeric(a) && is_numeric(b)) {
            r_dst = interpolate_float(float(a), float(b), c);
        } else {
            r_dst = a;
        }
        return;
    }
    switch (a.type) {
    case NIL:
        r_dst = Variant();
        return;
    case INT:
        r_dst = interpolate_int(a._data._int, b._data._int, c);
        return;
    case REAL:
        r_dst = interpolate_float(float(a._data._real), float(b._data._real), c);
        return;
    case STRING:
        r_dst = morph(*a._get<String>(), *b._get<String>(), c);
        return;
    case VECTOR2:
        r_dst = lerp(payload<Vector2>(a), payload<Vector2>(b), c);
        return;
    case VECTOR3:
        r_dst = lerp(payload<Vector3>(a), payload<Vector3>(b), c);
        return;
    case RECT2: {
        const Rect2 &ra = payload<Rect2>(a), &rb = payload<Rect2>(b);
        r_dst = Rect2(lerp(ra.position, rb.position, c), lerp(ra.size, rb.size, c));
        return;
    }
    case TRANSFORM2D:
        r_dst = a._data._transform2d->interpolate_with(*b._data._transform2d, c);
        return;
    case QUAT:
        r_dst = payload<Quat>(a).slerp(payload<Quat>(b), c);
        return;
    case AABB: {
        const ::AABB &ba = *a._data._aabb, &bb = *b._data._aabb;
        r_dst = ::AABB(lerp(ba.position, bb.position, c), lerp(ba.size, bb.size, c));
        return;
    }
    case BASIS: {
        const Transform ta(*a._data._basis, Vector3());
        const Transform tb(*b._data._basis, Vector3());
        r_dst = ta.interpolate_with(tb, c).basis;
        return;
    }
    case TRANSFORM:
        r_dst = a._data._transform->interpolate_with(*b._data._transform, c);
        return;
    case COLOR: {
        const Color &ca = payload<Color>(a), &cb = payload<Color>(b);
        r_dst = Color(ca.r + (cb.r - ca.r) * c, ca.g + (cb.g - ca.g) * c, ca.b + (cb.b - ca.b) * c,
                      ca.a + (cb.a - ca.a) * c);
        return;
    }
    // No rule for dictionaries: the destination keeps what it held.
    case DICTIONARY:
        return;
    case POOL_INT_ARRAY:
        interpolate_pool<int>(a, b, r_dst, [c](int x, int y) { return int(interpolate_int(x, y, c)); });
        return;
    case POOL_REAL_ARRAY:
        interpolate_pool<float>(a, b, r_dst, [c](float x, float y) { return interpolate_float(x, y, c); });
        return;
    case POOL_VECTOR2_ARRAY:
        interpolate_pool<Vector2>(a, b, r_dst,
                                  [c](const Vector2& x, const Vector2& y) { return lerp(x, y, c); });
        return;
    case POOL_VECTOR3_ARRAY:
        interpolate_pool<Vector3>(a, b, r_dst,
                                  [c](const Vector3& x, const Vector3& y) { return lerp(x, y, c); });
        return;
    case POOL_COLOR_ARRAY:
        interpolate_pool<Color>(a, b, r_dst, [c](const Color& x, const Color& y) {
            return Color(x.r + (y.r - x.r) * c, x.g + (y.g - x.g) * c, x.b + (y.b - x.b) * c,
                         x.a + (y.a - x.a) * c);
        });
        return;
    default:
        r_dst = a;
        return;
    }
}

void Variant::blend(const Variant& a, const Variant& b, float c, Variant& r_dst) {
    if (a.type != b.type) {
        if (is_numeric(a) && is_numeric(b)) {
            r_dst = float(a) + float(b) * c;
        } else {
            r_dst = a;
        }
        return;
    }
    switch (a.type) {
    case NIL:
        r_dst = Variant();
        return;
    case INT: {
        const float sum = float(b._data._int) * c + float(a._data._int);
        r_dst = int64_t(VariantPayload::truncate_to_int32(double(sum) + 0.5));
        return;
    }
    case REAL:
        r_dst = a._data._real + b._data._real * double(c);
        return;
    case VECTOR2:
        r_dst = payload<Vector2>(a) + payload<Vector2>(b) * c;
        return;
    case VECTOR3:
        r_dst = payload<Vector3>(a) + payload<Vector3>(b) * c;
        return;
    case RECT2: {
        const Rect2 &ra = payload<Rect2>(a), &rb = payload<Rect2>(b);
        r_dst = Rect2(ra.position + rb.position * c, ra.size + rb.size * c);
        return;
    }
    case QUAT:
        r_dst = payload<Quat>(a) * Quat(0, 0, 0, 1).slerp(payload<Quat>(b), c);
        return;
    case AABB: {
        const ::AABB &ba = *a._data._aabb, &bb = *b._data._aabb;
        r_dst = ::AABB(ba.position + bb.position * c, ba.size + bb.size * c);
        return;
    }
    case COLOR: {
        const Color &ca = payload<Color>(a), &cb = payload<Color>(b);
        r_dst = Color(MIN(1.0f, ca.r + cb.r * c), MIN(1.0f, ca.g + cb.g * c), MIN(1.0f, ca.b + cb.b * c),
                      MIN(1.0f, ca.a + cb.a * c));
        return;
    }
    default:
        r_dst = c < 0.5f ? a : b;
        return;
    }
}
