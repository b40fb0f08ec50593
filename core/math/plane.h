#pragma once

#include "core/math/vector3.h"

class String;

// The points p with normal . p = d. The signed distance of a point is
// normal . p - d: positive on the side the normal points to.
struct Plane {
    Vector3 normal;
    real_t d = 0;

    constexpr Plane() = default;
    constexpr Plane(real_t p_a, real_t p_b, real_t p_c, real_t p_d) : normal(p_a, p_b, p_c), d(p_d) {}
    constexpr Plane(const Vector3& p_normal, real_t p_d) : normal(p_normal), d(p_d) {}
    // Through p_point with the given normal.
    Plane(const Vector3& p_point, const Vector3& p_normal) : normal(p_normal), d(p_normal.dot(p_point)) {}

    void set_normal(const Vector3& p_normal) { normal = p_normal; }
    const Vector3& get_normal() const { return normal; }

    // A zero normal turns the whole plane to zero.
    void normalize();
    Plane normalized() const;

    Vector3 center() const { return normal * d; }
    Vector3 get_any_point() const { return normal * d; }
    Vector3 get_any_perpendicular_normal() const;

    real_t distance_to(const Vector3& p_point) const { return normal.dot(p_point) - d; }
    bool is_point_over(const Vector3& p_point) const { return normal.dot(p_point) > d; }
    bool has_point(const Vector3& p_point, real_t p_tolerance = APPROX_TOLERANCE) const {
        real_t dist = Math::abs(normal.dot(p_point) - d);
        return dist <= p_tolerance;
    }
    Vector3 project(const Vector3& p_point) const { return p_point - normal * distance_to(p_point); }

    bool intersect_3(const Plane& p_plane1, const Plane& p_plane2, Vector3* r_result = nullptr) const;
    // A hit up to APPROX_TOLERANCE behind the ray's origin is accepted.
    bool intersects_ray(const Vector3& p_from, const Vector3& p_dir, Vector3* p_intersection) const;
    bool intersects_segment(const Vector3& p_begin, const Vector3& p_end, Vector3* p_intersection) const;

    bool is_equal_approx(const Plane& p_plane) const;
    bool operator==(const Plane& p_plane) const { return normal == p_plane.normal && d == p_plane.d; }
    bool operator!=(const Plane& p_plane) const { return !(*this == p_plane); }
    Plane operator-() const { return Plane(-normal, -d); }

    operator String() const;
};
