#pragma once

// PtrToArg<T>: the pointer-call encoding of one argument or result type, for
// callers that know the static types and call without building Variants.
// Integers travel as 64-bit values, reals as doubles, enums as 32-bit
// values, names as Strings, vectors as Arrays or pool arrays; an object
// pointer is passed as the argument pointer itself.

#include <cstdint>
#include <type_traits>

#include "core/object.h"

template <class T> struct PoolElementOf { static constexpr bool value = false; };
#define MAKE_POOL_ELEMENT(m_type)                                                                            \
    template <> struct PoolElementOf<m_type> { static constexpr bool value = true; };
MAKE_POOL_ELEMENT(uint8_t)
MAKE_POOL_ELEMENT(int)
MAKE_POOL_ELEMENT(float)
MAKE_POOL_ELEMENT(String)
MAKE_POOL_ELEMENT(Vector2)
MAKE_POOL_ELEMENT(Vector3)
MAKE_POOL_ELEMENT(Color)
#undef MAKE_POOL_ELEMENT

template <class T> struct IsVector : std::false_type {};
template <class E> struct IsVector<Vector<E>> : std::true_type { typedef E Element; };

template <class T, class = void> struct PtrToArg {
    // Values of their own type: Variant, String, NodePath, Array, Dictionary,
    // RID, the pool arrays, the math and colour types.
    static const T& convert(const void* p_ptr) { return *static_cast<const T*>(p_ptr); }
    static void encode(const T& p_val, void* p_ptr) { *static_cast<T*>(p_ptr) = p_val; }
};

template <> struct PtrToArg<bool> {
    static bool convert(const void* p_ptr) { return *static_cast<const bool*>(p_ptr); }
    static void encode(bool p_val, void* p_ptr) { *static_cast<bool*>(p_ptr) = p_val; }
};

template <class T> struct PtrToArg<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static T convert(const void* p_ptr) { return T(*static_cast<const int64_t*>(p_ptr)); }
    static void encode(T p_val, void* p_ptr) { *static_cast<int64_t*>(p_ptr) = int64_t(p_val); }
};

template <class T> struct PtrToArg<T, std::enable_if_t<std::is_enum_v<T>>> {
    static T convert(const void* p_ptr) { return T(*static_cast<const int32_t*>(p_ptr)); }
    static void encode(T p_val, void* p_ptr) { *static_cast<int32_t*>(p_ptr) = int32_t(p_val); }
};

template <class T> struct PtrToArg<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static T convert(const void* p_ptr) { return T(*static_cast<const double*>(p_ptr)); }
    static void encode(T p_val, void* p_ptr) { *static_cast<double*>(p_ptr) = double(p_val); }
};

template <class T> struct PtrToArg<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static T* convert(const void* p_ptr) {
        return static_cast<T*>(static_cast<Object*>(const_cast<void*>(p_ptr)));
    }
    static void encode(T* p_val, void* p_ptr) { *static_cast<Object**>(p_ptr) = p_val; }
};

template <> struct PtrToArg<RefPtr> {
    // The argument is the object itself; the counted reference made here is
    // released after the call.
    static RefPtr convert(const void* p_ptr) {
        return RefPtr::from_object(static_cast<Object*>(const_cast<void*>(p_ptr)));
    }
    static void encode(const RefPtr& p_val, void* p_ptr) { *static_cast<RefPtr*>(p_ptr) = p_val; }
};

template <> struct PtrToArg<StringName> {
    static StringName convert(const void* p_ptr) { return StringName(*static_cast<const String*>(p_ptr)); }
    static void encode(const StringName& p_val, void* p_ptr) { *static_cast<String*>(p_ptr) = String(p_val); }
};

// Vectors of a pool element travel as that pool array.
template <class E> struct PtrToArg<Vector<E>, std::enable_if_t<PoolElementOf<E>::value>> {
    static Vector<E> convert(const void* p_ptr) {
        const PoolVector<E>& pool = *static_cast<const PoolVector<E>*>(p_ptr);
        Vector<E> ret;
        int len = pool.size();
        ret.resize(len);
        typename PoolVector<E>::Read r = pool.read();
        for (int i = 0; i < len; i++) ret.writer[i] = r[i];
        return ret;
    }
    static void encode(const Vector<E>& p_vec, void* p_ptr) {
        PoolVector<E>& pool = *static_cast<PoolVector<E>*>(p_ptr);
        int len = p_vec.size();
        pool.resize(len);
        typename PoolVector<E>::Write w = pool.write();
        for (int i = 0; i < len; i++) w[i] = p_vec[i];
    }
};

// Other vectors travel as an Array, converted element by element.
template <class E> struct PtrToArg<Vector<E>, std::enable_if_t<!PoolElementOf<E>::value>> {
    static Vector<E> convert(const void* p_ptr) {
        const Array& arr = *static_cast<const Array*>(p_ptr);
        Vector<E> ret;
        int len = arr.size();
        ret.resize(len);
        for (int i = 0; i < len; i++) ret.writer[i] = arr[i].operator E();
        return ret;
    }
    static void encode(const Vector<E>& p_vec, void* p_ptr) {
        Array& arr = *static_cast<Array*>(p_ptr);
        int len = p_vec.size();
        arr.resize(len);
        for (int i = 0; i < len; i++) arr[i] = Variant(p_vec[i]);
    }
};

template <> inline Vector<Variant> PtrToArg<Vector<Variant>>::convert(const void* p_ptr) {
    const Array& arr = *static_cast<const Array*>(p_ptr);
    Vector<Variant> ret;
    int len = arr.size();
    ret.resize(len);
    for (int i = 0; i < len; i++) ret.writer[i] = arr[i];
    return ret;
}

// The encoding of a possibly qualified parameter type.
template <class T> using PtrToArgOf = PtrToArg<std::remove_cv_t<std::remove_reference_t<T>>>;
