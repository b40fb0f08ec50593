#pragma once

#include "core/math/math_funcs.h"
#include "core/math/vector3.h"

class Basis;
class String;

// A rotation as a quaternion of 32-bit floats: (x, y, z) is the vector
// part, w the scalar part. q1 * q2 applies q2 first.
class Quat {
public:
    real_t x = 0;
    real_t y = 0;
    real_t z = 0;
    real_t w = 1;

    constexpr Quat() = default;
    constexpr Quat(real_t p_x, real_t p_y, real_t p_z, real_t p_w) : x(p_x), y(p_y), z(p_z), w(p_w) {}
    Quat(const Vector3& p_axis, real_t p_angle) { set_axis_angle(p_axis, p_angle); }
    // Rotation from Euler angles in the default order (Y, X, Z).
    explicit Quat(const Vector3& p_euler) { set_euler_yxz(p_euler); }
    explicit Quat(const Basis& p_basis);

    real_t& operator[](int p_idx) { return p_idx == 0 ? x : (p_idx == 1 ? y : (p_idx == 2 ? z : w)); }
    const real_t& operator[](int p_idx) const {
        return p_idx == 0 ? x : (p_idx == 1 ? y : (p_idx == 2 ? z : w));
    }

    void set(real_t p_x, real_t p_y, real_t p_z, real_t p_w) {
        x = p_x;
        y = p_y;
        z = p_z;
        w = p_w;
    }

    real_t dot(const Quat& p_q) const { return x * p_q.x + y * p_q.y + z * p_q.z + w * p_q.w; }
    real_t length_squared() const { return dot(*this); }
    real_t length() const;
    void normalize();
    Quat normalized() const;
    bool is_normalized() const;
    // The conjugate: the inverse of a unit quaternion.
    Quat inverse() const { return Quat(-x, -y, -z, w); }
    bool is_equal_approx(const Quat& p_q) const;
    real_t angle_to(const Quat& p_to) const;

    // A zero axis gives the zero quaternion, not the identity.
    void set_axis_angle(const Vector3& p_axis, real_t p_angle);
    void set_euler_xyz(const Vector3& p_euler);
    void set_euler_yxz(const Vector3& p_euler);
    void set_euler(const Vector3& p_euler) { set_euler_yxz(p_euler); }
    Vector3 get_euler_xyz() const;
    Vector3 get_euler_yxz() const;
    Vector3 get_euler() const { return get_euler_yxz(); }

    // Shortest path; the result is not renormalised.
    Quat slerp(const Quat& p_to, real_t p_weight) const;
    // No sign flip: may take the longer arc.
    Quat slerpni(const Quat& p_to, real_t p_weight) const;
    Quat cubic_slerp(const Quat& p_b, const Quat& p_pre_a, const Quat& p_post_b, real_t p_weight) const;

    void operator*=(const Quat& p_q);
    Quat operator*(const Quat& p_q) const;

    Quat operator+(const Quat& p_q) const { return Quat(x + p_q.x, y + p_q.y, z + p_q.z, w + p_q.w); }
    Quat operator-(const Quat& p_q) const { return Quat(x - p_q.x, y - p_q.y, z - p_q.z, w - p_q.w); }
    Quat operator-() const { return Quat(-x, -y, -z, -w); }
    Quat operator*(real_t p_s) const { return Quat(x * p_s, y * p_s, z * p_s, w * p_s); }
    Quat operator/(real_t p_s) const { return *this * (1.0f / p_s); }
    Quat& operator+=(const Quat& p_q) { return *this = *this + p_q; }
    Quat& operator-=(const Quat& p_q) { return *this = *this - p_q; }
    Quat& operator*=(real_t p_s) { return *this = *this * p_s; }
    Quat& operator/=(real_t p_s) { return *this = *this / p_s; }

    bool operator==(const Quat& p_q) const { return x == p_q.x && y == p_q.y && z == p_q.z && w == p_q.w; }
    bool operator!=(const Quat& p_q) const { return !(*this == p_q); }

    operator String() const;
};

inline Quat operator*(real_t p_s, const Quat& p_q) {
    return p_q * p_s;
}
