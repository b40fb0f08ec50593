#pragma once

// GetTypeInfo<T>: the Variant type and the PropertyInfo that describe a
// native argument or result type of a bound method. Enums are described as
// integers named by their qualified name; an enum used in a bound signature
// must be declared once with VARIANT_ENUM_CAST.

#include <type_traits>

#include "core/error_list.h"
#include "core/object.h"
#include "core/property_info.h"

template <class T, class = void> struct GetTypeInfo;

#define MAKE_TYPE_INFO(m_type, m_var_type)                                                                   \
    template <> struct GetTypeInfo<m_type> {                                                                 \
        static constexpr Variant::Type VARIANT_TYPE = m_var_type;                                            \
        static PropertyInfo get_class_info() { return PropertyInfo(VARIANT_TYPE, String()); }                \
    };

MAKE_TYPE_INFO(bool, Variant::BOOL)
MAKE_TYPE_INFO(uint8_t, Variant::INT)
MAKE_TYPE_INFO(int8_t, Variant::INT)
MAKE_TYPE_INFO(uint16_t, Variant::INT)
MAKE_TYPE_INFO(int16_t, Variant::INT)
MAKE_TYPE_INFO(uint32_t, Variant::INT)
MAKE_TYPE_INFO(int32_t, Variant::INT)
MAKE_TYPE_INFO(uint64_t, Variant::INT)
MAKE_TYPE_INFO(int64_t, Variant::INT)
MAKE_TYPE_INFO(wchar_t, Variant::INT)
MAKE_TYPE_INFO(float, Variant::REAL)
MAKE_TYPE_INFO(double, Variant::REAL)
MAKE_TYPE_INFO(String, Variant::STRING)
MAKE_TYPE_INFO(StringName, Variant::STRING)
MAKE_TYPE_INFO(Vector2, Variant::VECTOR2)
MAKE_TYPE_INFO(Rect2, Variant::RECT2)
MAKE_TYPE_INFO(Vector3, Variant::VECTOR3)
MAKE_TYPE_INFO(Transform2D, Variant::TRANSFORM2D)
MAKE_TYPE_INFO(Plane, Variant::PLANE)
MAKE_TYPE_INFO(Quat, Variant::QUAT)
MAKE_TYPE_INFO(AABB, Variant::AABB)
MAKE_TYPE_INFO(Basis, Variant::BASIS)
MAKE_TYPE_INFO(Transform, Variant::TRANSFORM)
MAKE_TYPE_INFO(Color, Variant::COLOR)
MAKE_TYPE_INFO(NodePath, Variant::NODE_PATH)
MAKE_TYPE_INFO(RID, Variant::RID)
MAKE_TYPE_INFO(Dictionary, Variant::DICTIONARY)
MAKE_TYPE_INFO(Array, Variant::ARRAY)
MAKE_TYPE_INFO(PoolVector<uint8_t>, Variant::POOL_BYTE_ARRAY)
MAKE_TYPE_INFO(PoolVector<int>, Variant::POOL_INT_ARRAY)
MAKE_TYPE_INFO(PoolVector<float>, Variant::POOL_REAL_ARRAY)
MAKE_TYPE_INFO(PoolVector<String>, Variant::POOL_STRING_ARRAY)
MAKE_TYPE_INFO(PoolVector<Vector2>, Variant::POOL_VECTOR2_ARRAY)
MAKE_TYPE_INFO(PoolVector<Vector3>, Variant::POOL_VECTOR3_ARRAY)
MAKE_TYPE_INFO(PoolVector<Color>, Variant::POOL_COLOR_ARRAY)
MAKE_TYPE_INFO(Vector<uint8_t>, Variant::POOL_BYTE_ARRAY)
MAKE_TYPE_INFO(Vector<int>, Variant::POOL_INT_ARRAY)
MAKE_TYPE_INFO(Vector<float>, Variant::POOL_REAL_ARRAY)
MAKE_TYPE_INFO(Vector<String>, Variant::POOL_STRING_ARRAY)
MAKE_TYPE_INFO(Vector<Vector2>, Variant::POOL_VECTOR2_ARRAY)
MAKE_TYPE_INFO(Vector<Vector3>, Variant::POOL_VECTOR3_ARRAY)
MAKE_TYPE_INFO(Vector<Color>, Variant::POOL_COLOR_ARRAY)

#undef MAKE_TYPE_INFO

// Vectors of an element without a pool array (Variant, RID, ...) are arrays.
template <class E> struct GetTypeInfo<Vector<E>> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::ARRAY;
    static PropertyInfo get_class_info() { return PropertyInfo(VARIANT_TYPE, String()); }
};

template <> struct GetTypeInfo<void> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
    static PropertyInfo get_class_info() { return PropertyInfo(); }
};

template <> struct GetTypeInfo<Variant> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
    static PropertyInfo get_class_info() {
        return PropertyInfo(Variant::NIL, String(), PROPERTY_HINT_NONE, String(),
                            PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ANY_TYPE);
    }
};

template <> struct GetTypeInfo<RefPtr> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
    static PropertyInfo get_class_info() {
        return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, "Reference");
    }
};

template <class T> struct GetTypeInfo<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
    static PropertyInfo get_class_info() {
        return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT,
                            T::get_class_static());
    }
};

// The qualified name of an enum, given by VARIANT_ENUM_CAST.
template <class E> struct EnumName;

template <class E> struct GetTypeInfo<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
    static PropertyInfo get_class_info() {
        return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(),
                            PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ENUM_CLASS,
                            String(EnumName<E>::name).replace("::", "."));
    }
};

#define VARIANT_ENUM_CAST(m_enum)                                                                            \
    template <> struct EnumName<m_enum> { static constexpr const char* name = #m_enum; };

VARIANT_ENUM_CAST(Error)
VARIANT_ENUM_CAST(Variant::Type)
VARIANT_ENUM_CAST(Variant::Operator)

// The description of a possibly qualified parameter type.
template <class T> using TypeInfoOf = GetTypeInfo<std::remove_cv_t<std::remove_reference_t<T>>>;
