// The 3D methods of the script geometry singleton: plane sets from the
// engine, and the closest-point, direction-bucket and intersection tests
// computed here in 32-bit floats. Results are always finite: degenerate
// segments and out-of-range normals are guarded instead of dividing by zero.

#include <cmath>

#include "core/bind/core_bind_geometry.h"

namespace {

Array geometry_planes(const PoolVector<Plane>& p_planes) {
    Array ret;
    ret.resize(p_planes.size());
    for (int i = 0; i < p_planes.size(); i++) ret[i] = p_planes[i];
    return ret;
}

PoolVector<Vector3> geometry_hit(const Vector3& p_point, const Vector3& p_normal) {
    PoolVector<Vector3> r;
    r.push_back(p_point);
    r.push_back(p_normal);
    return r;
}

float geometry_clamp01_3d(float p_x) {
    return p_x < 0 ? 0 : (p_x > 1 ? 1 : p_x);
}

// The Moller-Trumbore parameter of the hit along p_dir; false for none.
bool geometry_triangle_hit(const Vector3& p_from, const Vector3& p_dir, const Vector3& a, const Vector3& b,
                           const Vector3& c, float& r_t) {
    const Vector3 e1 = b - a;
    const Vector3 e2 = c - a;
    const Vector3 h = p_dir.cross(e2);
    const float det = e1.dot(h);
    if (Math::abs(det) < 0.00001f) return false;
    const float f = 1.0f / det;
    const Vector3 s = p_from - a;
    const float u = f * s.dot(h);
    if (u < 0 || u > 1) return false;
    const Vector3 q = s.cross(e1);
    const float v = f * p_dir.dot(q);
    if (v < 0 || u + v > 1) return false;
    r_t = f * e2.dot(q);
    return r_t > 0.00001f;
}

} // namespace

Array _Geometry::build_box_planes(const Vector3& p_extents) {
    return geometry_planes(Geometry::build_box_planes(p_extents));
}

Array _Geometry::build_cylinder_planes(float p_radius, float p_height, int p_sides, Vector3::Axis p_axis) {
    return geometry_planes(Geometry::build_cylinder_planes(p_radius, p_height, p_sides, p_axis));
}

Array _Geometry::build_capsule_planes(float p_radius, float p_height, int p_sides, int p_lats,
                                      Vector3::Axis p_axis) {
    return geometry_planes(Geometry::build_capsule_planes(p_radius, p_height, p_sides, p_lats, p_axis));
}

int _Geometry::get_uv84_normal_bit(const Vector3& p_vector) {
    // The y of a normal that is not quite unit (or not a number) still gives an angle.
    const float y = std::isnan(p_vector.y) ? 0.0f : CLAMP(p_vector.y, -1.0f, 1.0f);
    const float lat_angle = std::acos(y);
    const int lat = int(std::floor(double(lat_angle) * 4.0 / 3.141592653589793 + 0.5));
    if (lat == 0) return 24;
    if (lat == 4) return 25;
    const float lon_angle = std::atan2(p_vector.x, p_vector.z);
    const int lon =
        int(std::floor((double(lon_angle) + 3.141592653589793) * 8.0 / 6.283185307179586 + 0.5)) % 8;
    return lon + (lat - 1) * 8;
}

Vector3 _Geometry::get_closest_point_to_segment(const Vector3& p_point, const Vector3& p_a,
                                                const Vector3& p_b) {
    const Vector3 n = p_b - p_a;
    const float l2 = n.x * n.x + n.y * n.y + n.z * n.z;
    if (l2 < 1e-20f) return p_a;
    const float d = n.dot(p_point - p_a) / l2;
    if (d <= 0) return p_a;
    if (d >= 1) return p_b;
    return p_a + n * d;
}

Vector3 _Geometry::get_closest_point_to_segment_uncapped(const Vector3& p_point, const Vector3& p_a,
                                                         const Vector3& p_b) {
    const Vector3 n = p_b - p_a;
    const float l2 = n.x * n.x + n.y * n.y + n.z * n.z;
    if (l2 < 1e-20f) return p_a;
    const float d = n.dot(p_point - p_a) / l2;
    return p_a + n * d;
}

PoolVector<Vector3> _Geometry::get_closest_points_between_segments(const Vector3& p1, const Vector3& p2,
                                                                   const Vector3& q1, const Vector3& q2) {
    auto D = [](const Vector3& m, const Vector3& n, const Vector3& o, const Vector3& p) {
        return (m - n).dot(o - p);
    };
    const float d1343 = D(p1, q1, q2, q1);
    const float d4321 = D(q2, q1, p2, p1);
    const float d1321 = D(p1, q1, p2, p1);
    const float d4343 = D(q2, q1, q2, q1);
    const float d2121 = D(p2, p1, p2, p1);
    // Parallel lines or a zero-length segment leave a zero denominator: the
    // first segment's start is taken, then clamped as usual.
    const float denom = d2121 * d4343 - d4321 * d4321;
    float mua = denom != 0 ? (d1343 * d4321 - d1321 * d4343) / denom : 0;
    float mub = d4343 != 0 ? (d1343 + mua * d4321) / d4343 : 0;
    if (!std::isfinite(mua)) mua = 0;
    if (!std::isfinite(mub)) mub = 0;
    mua = geometry_clamp01_3d(mua);
    mub = geometry_clamp01_3d(mub);
    PoolVector<Vector3> r;
    r.push_back(p1 + (p2 - p1) * mua);
    r.push_back(q1 + (q2 - q1) * mub);
    return r;
}

Variant _Geometry::ray_intersects_triangle(const Vector3& p_from, const Vector3& p_dir, const Vector3& p_v0,
                                           const Vector3& p_v1, const Vector3& p_v2) {
    float t = 0;
    if (!geometry_triangle_hit(p_from, p_dir, p_v0, p_v1, p_v2, t)) return Variant();
    return p_from + p_dir * t;
}

Variant _Geometry::segment_intersects_triangle(const Vector3& p_from, const Vector3& p_to,
                                               const Vector3& p_v0, const Vector3& p_v1,
                                               const Vector3& p_v2) {
    const Vector3 rel = p_to - p_from;
    float t = 0;
    if (!geometry_triangle_hit(p_from, rel, p_v0, p_v1, p_v2, t) || t > 1) return Variant();
    return p_from + rel * t;
}

PoolVector<Vector3> _Geometry::segment_intersects_sphere(const Vector3& p_from, const Vector3& p_to,
                                                         const Vector3& p_sphere_pos, float p_sphere_radius) {
    const Vector3 rel = p_to - p_from;
    const float rel_l = rel.length();
    if (rel_l < 0.00001f) return PoolVector<Vector3>();
    const Vector3 normal = rel / rel_l;
    const Vector3 sphere_pos = p_sphere_pos - p_from;
    const float sphere_d = normal.dot(sphere_pos);
    const float ray_distance = (normal * sphere_d - sphere_pos).length();
    if (ray_distance >= p_sphere_radius) return PoolVector<Vector3>();
    const float inters_d2 = p_sphere_radius * p_sphere_radius - ray_distance * ray_distance;
    float inters_d = sphere_d;
    if (inters_d2 >= 0.00001f) inters_d -= Math::sqrt(inters_d2);
    if (inters_d < 0 || inters_d > rel_l) return PoolVector<Vector3>();
    const Vector3 result = p_from + normal * inters_d;
    return geometry_hit(result, (result - p_sphere_pos).normalized());
}

PoolVector<Vector3> _Geometry::segment_intersects_cylinder(const Vector3& p_from, const Vector3& p_to,
                                                           float p_height, float p_radius) {
    const Vector3 rel = p_to - p_from;
    const float rel_l = rel.length();
    if (rel_l < 0.00001f) return PoolVector<Vector3>();
    const Vector3 dir = rel / rel_l;
    const Vector3 crs = dir.cross(Vector3(0, 0, 1));
    const float crs_l = crs.length();
    const Vector3 axis = crs_l < 0.00001f ? Vector3(1, 0, 0) : crs / crs_l;
    const float dist = axis.dot(p_from);
    if (dist >= p_radius) return PoolVector<Vector3>();
    const float w2 = p_radius * p_radius - dist * dist;
    if (w2 < 0.00001f) return PoolVector<Vector3>();

    // A box test in the plane of the segment parallel to the cylinder's axis.
    const Size2 size(Math::sqrt(w2), p_height * 0.5f);
    const Vector3 side_axis = axis.cross(Vector3(0, 0, 1)).normalized();
    const Vector2 from2(side_axis.dot(p_from), p_from.z);
    const Vector2 to2(side_axis.dot(p_to), p_to.z);
    float min = 0, max = 1;
    int axis_hit = -1;
    for (int i = 0; i < 2; i++) {
        const float seg_from = i == 0 ? from2.x : from2.y;
        const float seg_to = i == 0 ? to2.x : to2.y;
        const float half = i == 0 ? size.x : size.y;
        const float box_begin = -half, box_end = half;
        const float length = seg_to - seg_from;
        float cmin, cmax;
        if (seg_from < seg_to) {
            if (seg_from > box_end || seg_to < box_begin) return PoolVector<Vector3>();
            cmin = seg_from < box_begin ? (box_begin - seg_from) / length : 0;
            cmax = seg_to > box_end ? (box_end - seg_from) / length : 1;
        } else {
            if (seg_to > box_end || seg_from < box_begin) return PoolVector<Vector3>();
            cmin = seg_from > box_end ? (box_end - seg_from) / length : 0;
            cmax = seg_to < box_begin ? (box_begin - seg_from) / length : 1;
        }
        if (cmin > min) {
            min = cmin;
            axis_hit = i;
        }
        if (cmax < max) max = cmax;
        if (max < min) return PoolVector<Vector3>();
    }
    const Vector3 result = p_from + rel * min;
    const Vector3 res_normal = axis_hit == 0 ? Vector3(result.x, result.y, 0) : Vector3(0, 0, result.z);
    return geometry_hit(result, res_normal.normalized());
}

PoolVector<Vector3> _Geometry::segment_intersects_convex(const Vector3& p_from, const Vector3& p_to,
                                                         const Array& p_planes) {
    const Vector3 rel = p_to - p_from;
    const float rel_l = rel.length();
    if (rel_l < 0.00001f || p_planes.size() == 0) return PoolVector<Vector3>();
    const Vector3 dir = rel / rel_l;
    float min = -1e20f, max = 1e20f;
    Vector3 min_normal;
    bool entered = false;
    for (int i = 0; i < p_planes.size(); i++) {
        const Plane p = p_planes[i];
        const float den = p.normal.dot(dir);
        if (Math::abs(den) <= 0.00001f) continue; // Parallel to this plane.
        const float dist = -p.distance_to(p_from) / den;
        if (den > 0) {
            if (dist < max) max = dist;
        } else if (dist > min) {
            min = dist;
            min_normal = p.normal;
            entered = true;
        }
    }
    if (max <= min || min < 0 || min > rel_l || !entered) return PoolVector<Vector3>();
    return geometry_hit(p_from + dir * min, min_normal);
}

Vector<Vector3> _Geometry::clip_polygon(const Vector<Vector3>& p_points, const Plane& p_plane) {
    return Geometry::clip_polygon(p_points, p_plane);
}
