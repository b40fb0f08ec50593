#include "core/math/plane.h"

#include "core/ustring.h"

void Plane::normalize() {
    real_t l = normal.length();
    if (l == 0) {
        *this = Plane(0, 0, 0, 0);
        return;
    }
    normal /= l;
    d /= l;
}

Plane Plane::normalized() const {
    Plane p = *this;
    p.normalize();
    return p;
}

Vector3 Plane::get_any_perpendicular_normal() const {
    static const Vector3 p1 = Vector3(1, 0, 0);
    static const Vector3 p2 = Vector3(0, 1, 0);
    // Start from x unless the normal is nearly along it.
    Vector3 p = Math::abs(normal.dot(p1)) > 0.99 ? p2 : p1;
    p -= normal * normal.dot(p);
    p.normalize();
    return p;
}

bool Plane::intersect_3(const Plane& p_plane1, const Plane& p_plane2, Vector3* r_result) const {
    const Vector3& normal0 = normal;
    const Vector3& normal1 = p_plane1.normal;
    const Vector3& normal2 = p_plane2.normal;
    real_t denom = normal0.cross(normal1).dot(normal2);
    if (Math::is_zero_approx(denom)) return false;
    if (r_result) {
        *r_result = ((normal1.cross(normal2) * d) + (normal2.cross(normal0) * p_plane1.d) +
                     (normal0.cross(normal1) * p_plane2.d)) /
                    denom;
    }
    return true;
}

bool Plane::intersects_ray(const Vector3& p_from, const Vector3& p_dir, Vector3* p_intersection) const {
    real_t den = normal.dot(p_dir);
    if (Math::is_zero_approx(den)) return false; // parallel
    real_t dist = (normal.dot(p_from) - d) / den;
    if (dist > APPROX_TOLERANCE) return false; // the plane lies behind the origin
    *p_intersection = p_from - p_dir * dist;
    return true;
}

bool Plane::intersects_segment(const Vector3& p_begin, const Vector3& p_end, Vector3* p_intersection) const {
    Vector3 segment = p_begin - p_end;
    real_t den = normal.dot(segment);
    if (Math::is_zero_approx(den)) return false;
    real_t dist = (normal.dot(p_begin) - d) / den;
    if (dist < -APPROX_TOLERANCE || dist > 1.0f + APPROX_TOLERANCE) return false;
    *p_intersection = p_begin - segment * dist;
    return true;
}

bool Plane::is_equal_approx(const Plane& p_plane) const {
    return normal.is_equal_approx(p_plane.normal) && Math::is_equal_approx(d, p_plane.d);
}

Plane::operator String() const {
    return String(normal) + ", " + rtos(d);
}
