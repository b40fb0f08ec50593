#pragma once

#include "core/math/math_funcs.h"

#include <cstdint>

class String;

// A 2D point, direction or size of 32-bit floats. Any float, infinities and
// not-a-number included, is a valid component.
struct Vector2 {
    enum Axis {
        AXIS_X,
        AXIS_Y,
    };

    real_t x = 0;
    real_t y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(real_t p_x, real_t p_y) : x(p_x), y(p_y) {}

    real_t& operator[](int p_idx) { return p_idx ? y : x; }
    const real_t& operator[](int p_idx) const { return p_idx ? y : x; }

    real_t width() const { return x; }
    real_t height() const { return y; }

    void normalize();
    Vector2 normalized() const;
    bool is_normalized() const;

    real_t length() const;
    real_t length_squared() const;
    real_t angle() const;
    real_t distance_to(const Vector2& p_b) const;
    real_t distance_squared_to(const Vector2& p_b) const;
    real_t angle_to(const Vector2& p_b) const;
    real_t angle_to_point(const Vector2& p_b) const;
    real_t dot(const Vector2& p_b) const;
    real_t cross(const Vector2& p_b) const;

    Vector2 sign() const;
    Vector2 floor() const;
    Vector2 ceil() const;
    Vector2 round() const;
    Vector2 abs() const { return Vector2(Math::abs(x), Math::abs(y)); }
    Vector2 rotated(real_t p_by) const;
    Vector2 posmod(real_t p_mod) const;
    Vector2 posmodv(const Vector2& p_modv) const;
    Vector2 project(const Vector2& p_to) const;
    Vector2 snapped(const Vector2& p_step) const;
    Vector2 limit_length(real_t p_len = 1.0f) const;
    // Deprecated spelling of limit_length; warns once per process.
    Vector2 clamped(real_t p_len) const;
    Vector2 linear_interpolate(const Vector2& p_to, real_t p_weight) const {
        return Vector2(x + (p_to.x - x) * p_weight, y + (p_to.y - y) * p_weight);
    }
    Vector2 cubic_interpolate(const Vector2& p_b, const Vector2& p_pre_a, const Vector2& p_post_b,
                              real_t p_weight) const;
    Vector2 move_toward(const Vector2& p_to, real_t p_delta) const;

    // These expect a unit normal and do not check it.
    Vector2 slide(const Vector2& p_normal) const;
    Vector2 bounce(const Vector2& p_normal) const;
    Vector2 reflect(const Vector2& p_normal) const;

    bool is_equal_approx(const Vector2& p_v) const;

    constexpr Vector2 operator+(const Vector2& p_v) const { return Vector2(x + p_v.x, y + p_v.y); }
    constexpr Vector2 operator-(const Vector2& p_v) const { return Vector2(x - p_v.x, y - p_v.y); }
    constexpr Vector2 operator*(const Vector2& p_v) const { return Vector2(x * p_v.x, y * p_v.y); }
    constexpr Vector2 operator/(const Vector2& p_v) const { return Vector2(x / p_v.x, y / p_v.y); }
    constexpr Vector2 operator*(real_t p_s) const { return Vector2(x * p_s, y * p_s); }
    constexpr Vector2 operator/(real_t p_s) const { return Vector2(x / p_s, y / p_s); }
    constexpr Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2& operator+=(const Vector2& p_v) { return *this = *this + p_v; }
    Vector2& operator-=(const Vector2& p_v) { return *this = *this - p_v; }
    Vector2& operator*=(const Vector2& p_v) { return *this = *this * p_v; }
    Vector2& operator/=(const Vector2& p_v) { return *this = *this / p_v; }
    Vector2& operator*=(real_t p_s) { return *this = *this * p_s; }
    Vector2& operator/=(real_t p_s) { return *this = *this / p_s; }

    constexpr bool operator==(const Vector2& p_v) const { return x == p_v.x && y == p_v.y; }
    constexpr bool operator!=(const Vector2& p_v) const { return !(*this == p_v); }
    constexpr bool operator<(const Vector2& p_v) const { return x == p_v.x ? (y < p_v.y) : (x < p_v.x); }
    constexpr bool operator>(const Vector2& p_v) const { return x == p_v.x ? (y > p_v.y) : (x > p_v.x); }
    constexpr bool operator<=(const Vector2& p_v) const { return x == p_v.x ? (y <= p_v.y) : (x < p_v.x); }
    constexpr bool operator>=(const Vector2& p_v) const { return x == p_v.x ? (y >= p_v.y) : (x > p_v.x); }

    operator String() const;
};

constexpr Vector2 operator*(real_t p_s, const Vector2& p_v) {
    return p_v * p_s;
}

using Size2 = Vector2;
using Point2 = Vector2;

// 2D integer coordinates. Arithmetic wraps around in 32-bit two's
// complement; division truncates toward zero.
struct Vector2i {
    enum Axis {
        AXIS_X,
        AXIS_Y,
    };

    int32_t x = 0;
    int32_t y = 0;

    constexpr Vector2i() = default;
    constexpr Vector2i(int32_t p_x, int32_t p_y) : x(p_x), y(p_y) {}

    int32_t& operator[](int p_idx) { return p_idx ? y : x; }
    const int32_t& operator[](int p_idx) const { return p_idx ? y : x; }

    int32_t width() const { return x; }
    int32_t height() const { return y; }

    Vector2i operator+(const Vector2i& p_v) const;
    Vector2i operator-(const Vector2i& p_v) const;
    Vector2i operator*(const Vector2i& p_v) const;
    Vector2i operator*(int32_t p_s) const;
    // Division or remainder by zero, and the smallest integer divided by
    // -1, give 0 in that component instead of trapping.
    Vector2i operator/(const Vector2i& p_v) const;
    Vector2i operator/(int32_t p_s) const;
    Vector2i operator%(const Vector2i& p_v) const;
    Vector2i operator%(int32_t p_s) const;
    Vector2i operator-() const;

    Vector2i& operator+=(const Vector2i& p_v) { return *this = *this + p_v; }
    Vector2i& operator-=(const Vector2i& p_v) { return *this = *this - p_v; }
    Vector2i& operator*=(int32_t p_s) { return *this = *this * p_s; }
    Vector2i& operator/=(int32_t p_s) { return *this = *this / p_s; }
    Vector2i& operator%=(int32_t p_s) { return *this = *this % p_s; }

    constexpr bool operator==(const Vector2i& p_v) const { return x == p_v.x && y == p_v.y; }
    constexpr bool operator!=(const Vector2i& p_v) const { return !(*this == p_v); }
    constexpr bool operator<(const Vector2i& p_v) const { return x == p_v.x ? (y < p_v.y) : (x < p_v.x); }
    constexpr bool operator>(const Vector2i& p_v) const { return x == p_v.x ? (y > p_v.y) : (x > p_v.x); }

    constexpr operator Vector2() const { return Vector2(real_t(x), real_t(y)); }
    operator String() const;
};

using Size2i = Vector2i;
using Point2i = Vector2i;
