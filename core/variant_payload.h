#pragma once

// In-place access to a Variant's payload for the operations that live in
// their own files (arithmetic, member access, iteration, interpolation):
// they read and write the held value without copying it out and back.

#include "core/variant.h"

struct VariantPayload {
    template <class T> static T& get(Variant& p_v) { return *p_v._get<T>(); }
    template <class T> static const T& get(const Variant& p_v) { return *p_v._get<T>(); }
    static ::Transform2D& transform2d(Variant& p_v) { return *p_v._data._transform2d; }
    static const ::Transform2D& transform2d(const Variant& p_v) { return *p_v._data._transform2d; }
    static ::AABB& aabb(Variant& p_v) { return *p_v._data._aabb; }
    static const ::AABB& aabb(const Variant& p_v) { return *p_v._data._aabb; }
    static Basis& basis(Variant& p_v) { return *p_v._data._basis; }
    static const Basis& basis(const Variant& p_v) { return *p_v._data._basis; }
    static Transform& transform(Variant& p_v) { return *p_v._data._transform; }
    static const Transform& transform(const Variant& p_v) { return *p_v._data._transform; }
    static int64_t int_value(const Variant& p_v) { return p_v._data._int; }
    static double real_value(const Variant& p_v) { return p_v._data._real; }

    // Stores a number, in place when the value already holds one of that type.
    static void set_int(Variant& r_v, int64_t p_value) {
        if (r_v.type == Variant::INT) {
            r_v._data._int = p_value;
        } else {
            r_v = Variant(p_value);
        }
    }
    static void set_real(Variant& r_v, double p_value) {
        if (r_v.type == Variant::REAL) {
            r_v._data._real = p_value;
        } else {
            r_v = Variant(p_value);
        }
    }

    // Toward zero, saturating at the ends of the range; NaN gives 0.
    static int64_t truncate_to_int64(double p_value) {
        if (p_value != p_value) return 0;
        if (p_value <= -9223372036854775808.0) return INT64_MIN;
        if (p_value >= 9223372036854775808.0) return INT64_MAX;
        return int64_t(p_value);
    }
    static int32_t truncate_to_int32(double p_value) {
        if (p_value != p_value) return 0;
        if (p_value <= -2147483648.0) return INT32_MIN;
        if (p_value >= 2147483647.0) return INT32_MAX;
        return int32_t(p_value);
    }
};
