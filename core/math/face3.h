#pragma once

// One triangle in 3D space: three corners, numbered 0 to 2, with the tests
// that physics shapes, navigation and the triangle mesh run on single
// triangles. Stored packed (three vertices one after another) in arrays.

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/transform.h"
#include "core/math/vector3.h"

class String;

// Chooses which of a triangle's two normals its plane gets.
enum ClockDirection : int32_t {
    CLOCKWISE = 0,
    COUNTER_CLOCKWISE = 1,
};

struct Face3 {
    enum Side {
        SIDE_ABOVE,
        SIDE_BELOW,
        SIDE_CROSSING,
        SIDE_IN_PLANE,
    };

    Vector3 vertex[3];

    constexpr Face3() = default;
    constexpr Face3(const Vector3& p_v1, const Vector3& p_v2, const Vector3& p_v3) : vertex{p_v1, p_v2, p_v3} {}

    Plane get_plane(ClockDirection p_dir = CLOCKWISE) const;
    bool is_degenerate() const;
    real_t get_area() const;
    Vector3 get_median_point() const;
    ClockDirection get_clock_dir() const;
    Side get_side_of(const Face3& p_face, ClockDirection p_clock_dir = CLOCKWISE) const;

    // Cuts the triangle by the plane into up to three pieces, each flagged
    // above (true) or below. r_result and r_is_point_over need room for 3.
    int split_by_plane(const Plane& p_plane, Face3* r_result, bool* r_is_point_over) const;

    bool intersects_ray(const Vector3& p_from, const Vector3& p_dir, Vector3* r_intersection = nullptr) const;
    bool intersects_segment(const Vector3& p_from, const Vector3& p_to, Vector3* r_intersection = nullptr) const;

    // Draws from the engine-wide random generator.
    Vector3 get_random_point_inside() const;

    void project_range(const Vector3& p_normal, const Transform& p_transform, real_t& r_min, real_t& r_max) const;
    bool intersects_aabb(const AABB& p_aabb) const;
    void get_support(const Vector3& p_normal, const Transform& p_transform, Vector3* r_vertices, int* r_count,
                     int p_max) const;
    Vector3 get_closest_point_to(const Vector3& p_point) const;

    operator String() const;
};
