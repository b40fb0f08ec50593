// Conversions between the list kinds: Array, the seven pool arrays, typed
// Vectors and the pool arrays of planes and of triangles. Every element goes through the
// value conversion of its target type, so every kind converts to every
// other; a value that holds no list gives an empty one.

#include "core/variant.h"

namespace {

// One element of a list as a temporary value.
template <class C>
Variant element_at(const C& p_list, int p_index) {
    return Variant(p_list.get(p_index));
}

// A value as the element type of a list.
template <class E>
E element_from(const Variant& p_value) {
    if constexpr (std::is_same_v<E, Variant>) {
        return p_value;
    } else {
        return p_value.operator E();
    }
}

template <class D>
struct ElementOf;
template <>
struct ElementOf<Array> {
    typedef Variant type;
};
template <class T>
struct ElementOf<PoolVector<T>> {
    typedef T type;
};

template <class D, class S>
D convert_list(const S& p_source) {
    D result;
    const int count = p_source.size();
    // The result is sized once; when that fails (reported there) nothing is written.
    if (count == 0 || result.resize(count) != OK) return result;
    for (int i = 0; i < count; i++) {
        result.set(i, element_from<typename ElementOf<D>::type>(element_at(p_source, i)));
    }
    return result;
}

template <class D>
D convert_array_from_variant(const Variant& p_variant) {
    switch (p_variant.get_type()) {
        case Variant::ARRAY: return convert_list<D>(p_variant.operator Array());
        case Variant::POOL_BYTE_ARRAY: return convert_list<D>(p_variant.operator PoolByteArray());
        case Variant::POOL_INT_ARRAY: return convert_list<D>(p_variant.operator PoolIntArray());
        case Variant::POOL_REAL_ARRAY: return convert_list<D>(p_variant.operator PoolRealArray());
        case Variant::POOL_STRING_ARRAY: return convert_list<D>(p_variant.operator PoolStringArray());
        case Variant::POOL_VECTOR2_ARRAY: return convert_list<D>(p_variant.operator PoolVector2Array());
        case Variant::POOL_VECTOR3_ARRAY: return convert_list<D>(p_variant.operator PoolVector3Array());
        case Variant::POOL_COLOR_ARRAY: return convert_list<D>(p_variant.operator PoolColorArray());
        default: return D();
    }
}

// A typed list copied into a new pool array in one pass.
template <class T, class E>
PoolVector<T> pool_from_vector(const Vector<E>& p_list) {
    PoolVector<T> pool;
    const int count = p_list.size();
    if (count == 0 || pool.resize(count) != OK) return pool;
    typename PoolVector<T>::Write w = pool.write();
    if (!w.ptr()) return PoolVector<T>();
    for (int i = 0; i < count; i++) w[i] = T(p_list[i]);
    return pool;
}

// A pool array copied into a new typed list in one pass.
template <class E, class T>
Vector<E> vector_from_pool(const PoolVector<T>& p_pool) {
    Vector<E> list;
    const int count = p_pool.size();
    if (count == 0 || list.resize(count) != OK) return list;
    typename PoolVector<T>::Read r = p_pool.read();
    E* w = list.ptrw();
    for (int i = 0; i < count; i++) w[i] = E(r[i]);
    return list;
}

template <class E>
Array array_from_vector(const Vector<E>& p_list) {
    Array result;
    const int count = p_list.size();
    if (count == 0 || result.resize(count) != OK) return result;
    for (int i = 0; i < count; i++) result[i] = Variant(p_list[i]);
    return result;
}

template <class E>
Vector<E> vector_from_array(const Array& p_array) {
    Vector<E> list;
    const int count = p_array.size();
    if (count == 0 || list.resize(count) != OK) return list;
    E* w = list.ptrw();
    for (int i = 0; i < count; i++) w[i] = element_from<E>(p_array[i]);
    return list;
}

Plane plane_or_zero(const Variant& p_value) {
    return p_value.get_type() == Variant::PLANE ? p_value.operator Plane() : Plane();
}

// The vertices of the triangles, three per triangle in order.
PoolVector<Vector3> vertices_of(const PoolVector<Face3>& p_faces) {
    PoolVector<Vector3> vertices;
    const int64_t count = int64_t(p_faces.size()) * 3;
    ERR_FAIL_COND_V_MSG(count > INT32_MAX, vertices, "Too many triangles to hold as one list of vertices.");
    if (count == 0 || vertices.resize(int(count)) != OK) return vertices;
    PoolVector<Face3>::Read r = p_faces.read();
    PoolVector<Vector3>::Write w = vertices.write();
    if (!w.ptr()) return PoolVector<Vector3>();
    for (int k = 0; k < int(count / 3); k++) {
        for (int j = 0; j < 3; j++) w[k * 3 + j] = r[k].vertex[j];
    }
    return vertices;
}

} // namespace

// --- Operators to the eight list kinds ------------------------------------------------------

Variant::operator Array() const {
    if (type == ARRAY) return *_get<Array>();
    return convert_array_from_variant<Array>(*this);
}

#define POOL_OPERATOR(m_type, m_tag)                                 \
    Variant::operator PoolVector<m_type>() const {                   \
        if (type == m_tag) return *_get<PoolVector<m_type>>();       \
        return convert_array_from_variant<PoolVector<m_type>>(*this); \
    }

POOL_OPERATOR(uint8_t, POOL_BYTE_ARRAY)
POOL_OPERATOR(int, POOL_INT_ARRAY)
POOL_OPERATOR(float, POOL_REAL_ARRAY)
POOL_OPERATOR(String, POOL_STRING_ARRAY)
POOL_OPERATOR(Vector2, POOL_VECTOR2_ARRAY)
POOL_OPERATOR(Vector3, POOL_VECTOR3_ARRAY)
POOL_OPERATOR(Color, POOL_COLOR_ARRAY)

#undef POOL_OPERATOR

// --- Constructors from typed lists ---------------------------------------------------------

Variant::Variant(const Vector<Variant>& p_array) : Variant(array_from_vector(p_array)) {}
Variant::Variant(const Vector<::RID>& p_array) : Variant(array_from_vector(p_array)) {}
Variant::Variant(const Vector<Plane>& p_array) : Variant(array_from_vector(p_array)) {}

Variant::Variant(const PoolVector<Plane>& p_array) : type(NIL) {
    Array result;
    const int count = p_array.size();
    if (count > 0 && result.resize(count) == OK) {
        PoolVector<Plane>::Read r = p_array.read();
        for (int i = 0; i < count; i++) result[i] = Variant(r[i]);
    }
    *this = Variant(result);
}

Variant::Variant(const Vector<String>& p_array) : Variant(pool_from_vector<String>(p_array)) {}
Variant::Variant(const Vector<uint8_t>& p_array) : Variant(pool_from_vector<uint8_t>(p_array)) {}
Variant::Variant(const Vector<int>& p_array) : Variant(pool_from_vector<int>(p_array)) {}
Variant::Variant(const Vector<float>& p_array) : Variant(pool_from_vector<float>(p_array)) {}
Variant::Variant(const Vector<Vector2>& p_array) : Variant(pool_from_vector<Vector2>(p_array)) {}
Variant::Variant(const Vector<Vector3>& p_array) : Variant(pool_from_vector<Vector3>(p_array)) {}
Variant::Variant(const Vector<Color>& p_array) : Variant(pool_from_vector<Color>(p_array)) {}
Variant::Variant(const Vector<StringName>& p_array) : Variant(pool_from_vector<String>(p_array)) {}

// --- Operators to typed lists ----------------------------------------------------------------

Variant::operator Vector<String>() const { return vector_from_pool<String>(operator PoolStringArray()); }
Variant::operator Vector<StringName>() const { return vector_from_pool<StringName>(operator PoolStringArray()); }
Variant::operator Vector<uint8_t>() const { return vector_from_pool<uint8_t>(operator PoolByteArray()); }
Variant::operator Vector<int>() const { return vector_from_pool<int>(operator PoolIntArray()); }
Variant::operator Vector<float>() const { return vector_from_pool<float>(operator PoolRealArray()); }
Variant::operator Vector<Vector2>() const { return vector_from_pool<Vector2>(operator PoolVector2Array()); }
Variant::operator Vector<Vector3>() const { return vector_from_pool<Vector3>(operator PoolVector3Array()); }
Variant::operator Vector<Color>() const { return vector_from_pool<Color>(operator PoolColorArray()); }
Variant::operator Vector<Variant>() const { return vector_from_array<Variant>(operator Array()); }
Variant::operator Vector<::RID>() const { return vector_from_array<::RID>(operator Array()); }

Variant::operator Vector<Plane>() const {
    Array source = operator Array();
    Vector<Plane> list;
    const int count = source.size();
    if (count == 0 || list.resize(count) != OK) return list;
    Plane* w = list.ptrw();
    for (int i = 0; i < count; i++) w[i] = plane_or_zero(source[i]);
    return list;
}

Variant::operator PoolVector<Plane>() const {
    Array source = operator Array();
    PoolVector<Plane> pool;
    const int count = source.size();
    if (count == 0 || pool.resize(count) != OK) return pool;
    PoolVector<Plane>::Write w = pool.write();
    if (!w.ptr()) return PoolVector<Plane>();
    for (int i = 0; i < count; i++) w[i] = plane_or_zero(source[i]);
    return pool;
}

// --- Triangles ---------------------------------------------------------------------------------

// Triangles travel as their vertices, three per triangle in order.
Variant::Variant(const PoolVector<Face3>& p_face_array) : Variant(vertices_of(p_face_array)) {}

Variant::operator PoolVector<Face3>() const {
    PoolVector<Vector3> vertices = operator PoolVector3Array();
    PoolVector<Face3> faces;
    // Trailing vertices that make no whole triangle are left out.
    const int count = vertices.size() / 3;
    if (count == 0 || faces.resize(count) != OK) return faces;
    PoolVector<Face3>::Write w = faces.write();
    if (!w.ptr()) return PoolVector<Face3>();
    PoolVector<Vector3>::Read r = vertices.read();
    for (int k = 0; k < count; k++) w[k] = Face3(r[k * 3], r[k * 3 + 1], r[k * 3 + 2]);
    return faces;
}
