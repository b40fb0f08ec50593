#pragma once

#include "core/math/math_funcs.h"

class Basis;
class String;

// A 3D point or direction of 32-bit floats, indexable as 0 (x), 1 (y), 2 (z).
struct Vector3 {
    enum Axis {
        AXIS_X,
        AXIS_Y,
        AXIS_Z,
    };

    real_t x = 0;
    real_t y = 0;
    real_t z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(real_t p_x, real_t p_y, real_t p_z) : x(p_x), y(p_y), z(p_z) {}

    // Unchecked access for callers that keep the index in 0..2.
    real_t& operator[](int p_axis) { return p_axis == 0 ? x : (p_axis == 1 ? y : z); }
    const real_t& operator[](int p_axis) const { return p_axis == 0 ? x : (p_axis == 1 ? y : z); }

    // Checked access: an index outside 0..2 is reported and ignored.
    void set_axis(int p_axis, real_t p_value);
    real_t get_axis(int p_axis) const;

    int min_axis() const { return x < y ? (x < z ? 0 : 2) : (y < z ? 1 : 2); }
    int max_axis() const { return x < y ? (y < z ? 2 : 1) : (x < z ? 2 : 0); }

    real_t length() const { return Math::sqrt(x * x + y * y + z * z); }
    real_t length_squared() const { return x * x + y * y + z * z; }

    // The zero vector stays zero; otherwise each component is divided by
    // the length.
    void normalize() {
        real_t l = length_squared();
        if (l == 0) {
            x = y = z = 0;
        } else {
            l = Math::sqrt(l);
            x /= l;
            y /= l;
            z /= l;
        }
    }
    Vector3 normalized() const {
        Vector3 v = *this;
        v.normalize();
        return v;
    }
    bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, UNIT_TOLERANCE); }
    Vector3 inverse() const { return Vector3(1.0f / x, 1.0f / y, 1.0f / z); }
    void zero() { x = y = z = 0; }

    Vector3 cross(const Vector3& p_b) const {
        return Vector3(y * p_b.z - z * p_b.y, z * p_b.x - x * p_b.z, x * p_b.y - y * p_b.x);
    }
    real_t dot(const Vector3& p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
    Basis outer(const Vector3& p_b) const;
    Basis to_diagonal_matrix() const;

    Vector3 abs() const { return Vector3(Math::abs(x), Math::abs(y), Math::abs(z)); }
    Vector3 floor() const { return Vector3(Math::floor(x), Math::floor(y), Math::floor(z)); }
    Vector3 ceil() const { return Vector3(Math::ceil(x), Math::ceil(y), Math::ceil(z)); }
    Vector3 round() const { return Vector3(Math::round(x), Math::round(y), Math::round(z)); }
    Vector3 sign() const { return Vector3(x < 0 ? -1.0f : 1.0f, y < 0 ? -1.0f : 1.0f, z < 0 ? -1.0f : 1.0f); }

    real_t distance_to(const Vector3& p_b) const { return (p_b - *this).length(); }
    real_t distance_squared_to(const Vector3& p_b) const { return (p_b - *this).length_squared(); }

    void snap(const Vector3& p_step);
    Vector3 snapped(const Vector3& p_step) const;
    Vector3 limit_length(real_t p_len = 1.0f) const;

    void rotate(const Vector3& p_axis, real_t p_phi);
    Vector3 rotated(const Vector3& p_axis, real_t p_phi) const;

    Vector3 linear_interpolate(const Vector3& p_to, real_t p_weight) const {
        return Vector3(x + (p_to.x - x) * p_weight, y + (p_to.y - y) * p_weight, z + (p_to.z - z) * p_weight);
    }
    Vector3 cubic_interpolate(const Vector3& p_b, const Vector3& p_pre_a, const Vector3& p_post_b,
                              real_t p_weight) const;
    // Catmull-Rom with the outer control points moved to the segment's own
    // length, which keeps the speed even beside much longer neighbours.
    Vector3 cubic_interpolaten(const Vector3& p_b, const Vector3& p_pre_a, const Vector3& p_post_b,
                               real_t p_weight) const;
    Vector3 move_toward(const Vector3& p_to, real_t p_delta) const;

    bool is_equal_approx(const Vector3& p_v) const;

    constexpr Vector3 operator+(const Vector3& p_v) const { return Vector3(x + p_v.x, y + p_v.y, z + p_v.z); }
    constexpr Vector3 operator-(const Vector3& p_v) const { return Vector3(x - p_v.x, y - p_v.y, z - p_v.z); }
    constexpr Vector3 operator*(const Vector3& p_v) const { return Vector3(x * p_v.x, y * p_v.y, z * p_v.z); }
    constexpr Vector3 operator/(const Vector3& p_v) const { return Vector3(x / p_v.x, y / p_v.y, z / p_v.z); }
    constexpr Vector3 operator*(real_t p_s) const { return Vector3(x * p_s, y * p_s, z * p_s); }
    constexpr Vector3 operator/(real_t p_s) const { return Vector3(x / p_s, y / p_s, z / p_s); }
    constexpr Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3& operator+=(const Vector3& p_v) { return *this = *this + p_v; }
    Vector3& operator-=(const Vector3& p_v) { return *this = *this - p_v; }
    Vector3& operator*=(const Vector3& p_v) { return *this = *this * p_v; }
    Vector3& operator/=(const Vector3& p_v) { return *this = *this / p_v; }
    Vector3& operator*=(real_t p_s) { return *this = *this * p_s; }
    Vector3& operator/=(real_t p_s) { return *this = *this / p_s; }

    constexpr bool operator==(const Vector3& p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
    constexpr bool operator!=(const Vector3& p_v) const { return !(*this == p_v); }
    constexpr bool operator<(const Vector3& p_v) const {
        if (x != p_v.x) return x < p_v.x;
        if (y != p_v.y) return y < p_v.y;
        return z < p_v.z;
    }
    constexpr bool operator>(const Vector3& p_v) const { return p_v < *this; }
    constexpr bool operator<=(const Vector3& p_v) const { return !(p_v < *this); }
    constexpr bool operator>=(const Vector3& p_v) const { return !(*this < p_v); }

    operator String() const;
};

constexpr Vector3 operator*(real_t p_s, const Vector3& p_v) {
    return p_v * p_s;
}

inline Vector3 vec3_cross(const Vector3& p_a, const Vector3& p_b) {
    return p_a.cross(p_b);
}

inline real_t vec3_dot(const Vector3& p_a, const Vector3& p_b) {
    return p_a.dot(p_b);
}
