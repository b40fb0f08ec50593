#include "core/math/face3.h"

#include "core/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/ustring.h"

Plane Face3::get_plane(ClockDirection p_dir) const {
    Vector3 n = p_dir == CLOCKWISE ? (vertex[0] - vertex[2]).cross(vertex[0] - vertex[1])
                                   : (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]);
    n.normalize();
    return Plane(n, n.dot(vertex[0]));
}

bool Face3::is_degenerate() const {
    return (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]).length_squared() < 1e-10f;
}

real_t Face3::get_area() const {
    return (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]).length() * 0.5f;
}

Vector3 Face3::get_median_point() const {
    const Vector3 s = vertex[0] + vertex[1] + vertex[2];
    return Vector3(s.x / 3.0f, s.y / 3.0f, s.z / 3.0f);
}

ClockDirection Face3::get_clock_dir() const {
    // Taken against the origin, not a viewer.
    const Vector3 n = (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]);
    return n.dot(vertex[0]) >= 0 ? CLOCKWISE : COUNTER_CLOCKWISE;
}

Face3::Side Face3::get_side_of(const Face3& p_face, ClockDirection p_clock_dir) const {
    const Plane plane = get_plane(p_clock_dir);
    int over = 0, under = 0;
    for (int i = 0; i < 3; i++) {
        const Vector3& v = p_face.vertex[i];
        if (Math::abs(plane.distance_to(v)) <= APPROX_TOLERANCE) continue;
        if (plane.is_point_over(v)) {
            over++;
        } else {
            under++;
        }
    }
    if (over > 0 && under == 0) return SIDE_ABOVE;
    if (under > 0 && over == 0) return SIDE_BELOW;
    if (under == 0 && over == 0) return SIDE_IN_PLANE;
    return SIDE_CROSSING;
}

int Face3::split_by_plane(const Plane& p_plane, Face3* r_result, bool* r_is_point_over) const {
    ERR_FAIL_COND_V(is_degenerate(), 0);

    Vector3 above[4];
    int above_count = 0;
    Vector3 below[4];
    int below_count = 0;

    for (int i = 0; i < 3; i++) {
        const Vector3& v = vertex[i];
        if (Math::abs(p_plane.distance_to(v)) <= APPROX_TOLERANCE) {
            // In the plane: the corner belongs to both sides.
            ERR_FAIL_COND_V(above_count >= 4, 0);
            above[above_count++] = v;
            ERR_FAIL_COND_V(below_count >= 4, 0);
            below[below_count++] = v;
            continue;
        }
        if (p_plane.is_point_over(v)) {
            ERR_FAIL_COND_V(above_count >= 4, 0);
            above[above_count++] = v;
        } else {
            ERR_FAIL_COND_V(below_count >= 4, 0);
            below[below_count++] = v;
        }
        Vector3 crossing;
        if (p_plane.intersects_segment(v, vertex[(i + 1) % 3], &crossing)) {
            ERR_FAIL_COND_V(above_count >= 4, 0);
            above[above_count++] = crossing;
            ERR_FAIL_COND_V(below_count >= 4, 0);
            below[below_count++] = crossing;
        }
    }

    ERR_FAIL_COND_V(above_count >= 4 && below_count >= 4, 0);

    int count = 0;
    if (above_count >= 3) {
        r_result[count] = Face3(above[0], above[1], above[2]);
        r_is_point_over[count++] = true;
        if (above_count == 4) {
            r_result[count] = Face3(above[2], above[3], above[0]);
            r_is_point_over[count++] = true;
        }
    }
    if (below_count >= 3) {
        r_result[count] = Face3(below[0], below[1], below[2]);
        r_is_point_over[count++] = false;
        if (below_count == 4) {
            r_result[count] = Face3(below[2], below[3], below[0]);
            r_is_point_over[count++] = false;
        }
    }
    return count;
}

// Moeller-Trumbore: the hit parameter t along p_dir, or false. Edges and
// corners count as inside.
static bool face3_ray_parameter(const Face3& p_face, const Vector3& p_from, const Vector3& p_dir, real_t& r_t) {
    const Vector3 e1 = p_face.vertex[1] - p_face.vertex[0];
    const Vector3 e2 = p_face.vertex[2] - p_face.vertex[0];
    const Vector3 h = p_dir.cross(e2);
    const real_t a = e1.dot(h);
    if (a > -APPROX_TOLERANCE && a < APPROX_TOLERANCE) return false;  // Parallel or degenerate.
    const real_t f = 1.0f / a;
    const Vector3 s = p_from - p_face.vertex[0];
    const real_t u = f * s.dot(h);
    if (u < 0.0f || u > 1.0f) return false;
    const Vector3 q = s.cross(e1);
    const real_t v = f * p_dir.dot(q);
    if (v < 0.0f || u + v > 1.0f) return false;
    r_t = f * e2.dot(q);
    return true;
}

bool Face3::intersects_ray(const Vector3& p_from, const Vector3& p_dir, Vector3* r_intersection) const {
    real_t t;
    if (!face3_ray_parameter(*this, p_from, p_dir, t) || !(t > APPROX_TOLERANCE)) return false;
    if (r_intersection) *r_intersection = p_from + p_dir * t;
    return true;
}

bool Face3::intersects_segment(const Vector3& p_from, const Vector3& p_to, Vector3* r_intersection) const {
    const Vector3 d = p_to - p_from;
    real_t t;
    if (!face3_ray_parameter(*this, p_from, d, t) || !(t > APPROX_TOLERANCE && t <= 1.0f)) return false;
    if (r_intersection) *r_intersection = p_from + d * t;
    return true;
}

Vector3 Face3::get_random_point_inside() const {
    real_t a = Math::random(0.0f, 1.0f);
    real_t b = Math::random(0.0f, 1.0f);
    if (a > b) SWAP(a, b);
    return vertex[0] * a + vertex[1] * (b - a) + vertex[2] * (1.0f - b);
}

void Face3::project_range(const Vector3& p_normal, const Transform& p_transform, real_t& r_min,
                          real_t& r_max) const {
    for (int i = 0; i < 3; i++) {
        const real_t p = p_normal.dot(p_transform.xform(vertex[i]));
        if (i == 0 || p > r_max) r_max = p;
        if (i == 0 || p < r_min) r_min = p;
    }
}

bool Face3::intersects_aabb(const AABB& p_aabb) const {
    if (!p_aabb.intersects_plane(get_plane())) return false;

    for (int axis = 0; axis < 3; axis++) {
        real_t tmin = vertex[0][axis], tmax = vertex[0][axis];
        for (int i = 1; i < 3; i++) {
            tmin = MIN(tmin, vertex[i][axis]);
            tmax = MAX(tmax, vertex[i][axis]);
        }
        const real_t bmin = p_aabb.position[axis];
        const real_t bmax = p_aabb.position[axis] + p_aabb.size[axis];
        if (tmax < bmin || tmin > bmax) return false;
    }

    const Vector3 edges[3] = {vertex[0] - vertex[1], vertex[1] - vertex[2], vertex[2] - vertex[0]};
    const Vector3 half = p_aabb.size * 0.5f;
    const Vector3 centre = p_aabb.position + half;
    for (int i = 0; i < 12; i++) {
        Vector3 from, to;
        p_aabb.get_edge(i, from, to);
        const Vector3 box_edge = from - to;
        for (int j = 0; j < 3; j++) {
            Vector3 axis = box_edge.cross(edges[j]);
            if (axis.length_squared() < 0.0001f) continue;
            axis.normalize();
            const real_t r = Math::abs(axis.x) * half.x + Math::abs(axis.y) * half.y + Math::abs(axis.z) * half.z;
            const real_t c = axis.dot(centre);
            real_t tmin = 0, tmax = 0;
            project_range(axis, Transform(), tmin, tmax);
            if (c + r < tmin || tmax < c - r) return false;
        }
    }
    return true;
}

void Face3::get_support(const Vector3& p_normal, const Transform& p_transform, Vector3* r_vertices, int* r_count,
                        int p_max) const {
    constexpr real_t FACE_SUPPORT_THRESHOLD = 0.98f;
    constexpr real_t EDGE_SUPPORT_THRESHOLD = 0.05f;
    if (p_max <= 0) return;

    const Basis& b = p_transform.basis;
    const Vector3 n(b.get_axis(0).dot(p_normal), b.get_axis(1).dot(p_normal), b.get_axis(2).dot(p_normal));

    if (get_plane().normal.dot(n) > FACE_SUPPORT_THRESHOLD) {
        *r_count = MIN(3, p_max);
        for (int i = 0; i < *r_count; i++) r_vertices[i] = p_transform.xform(vertex[i]);
        return;
    }

    int k = 0;
    real_t best = vertex[0].dot(n);
    for (int i = 1; i < 3; i++) {
        const real_t d = vertex[i].dot(n);
        if (d > best) {
            best = d;
            k = i;
        }
    }

    for (int i = 0; i < 3; i++) {
        const int next = (i + 1) % 3;
        if (i != k && next != k) continue;
        const real_t dot = (vertex[i] - vertex[next]).normalized().dot(n);
        if (Math::abs(dot) < EDGE_SUPPORT_THRESHOLD) {
            *r_count = MIN(2, p_max);
            r_vertices[0] = p_transform.xform(vertex[i]);
            if (*r_count > 1) r_vertices[1] = p_transform.xform(vertex[next]);
            return;
        }
    }

    *r_count = 1;
    r_vertices[0] = p_transform.xform(vertex[k]);
}

static Vector3 face3_closest_on_segment(const Vector3& p_a, const Vector3& p_b, const Vector3& p_point) {
    const Vector3 ab = p_b - p_a;
    const real_t len2 = ab.length_squared();
    if (!(len2 > 0)) return p_a;
    real_t t = (p_point - p_a).dot(ab) / len2;
    t = CLAMP(t, 0.0f, 1.0f);
    return p_a + ab * t;
}

Vector3 Face3::get_closest_point_to(const Vector3& p_point) const {
    const Vector3 edge0 = vertex[1] - vertex[0];
    const Vector3 edge1 = vertex[2] - vertex[0];
    const Vector3 v0 = vertex[0] - p_point;

    const real_t a = edge0.dot(edge0);
    const real_t b = edge0.dot(edge1);
    const real_t c = edge1.dot(edge1);
    const real_t d = edge0.dot(v0);
    const real_t e = edge1.dot(v0);
    const real_t det = a * c - b * b;

    // Coincident or collinear corners leave no plane to project on: the
    // closest point then lies on the longest edge (or is the corner).
    // Float error in det is about 1e-7 of a * c, so anything below a few
    // times that is taken as flat.
    if (!(a > 0) || !(c > 0) || !(det > a * c * 1e-6f)) {
        const Vector3 e2 = vertex[2] - vertex[1];
        const real_t c2 = e2.length_squared();
        if (a >= c && a >= c2) return face3_closest_on_segment(vertex[0], vertex[1], p_point);
        if (c >= c2) return face3_closest_on_segment(vertex[0], vertex[2], p_point);
        return face3_closest_on_segment(vertex[1], vertex[2], p_point);
    }

    real_t s = b * e - c * d;
    real_t t = b * d - a * e;
    auto clamp01 = [](real_t x) { return CLAMP(x, 0.0f, 1.0f); };

    if (s + t < det) {
        if (s < 0.0f) {
            if (t < 0.0f) {
                if (d < 0.0f) {
                    s = clamp01(-d / a);
                    t = 0.0f;
                } else {
                    s = 0.0f;
                    t = clamp01(-e / c);
                }
            } else {
                s = 0.0f;
                t = clamp01(-e / c);
            }
        } else if (t < 0.0f) {
            s = clamp01(-d / a);
            t = 0.0f;
        } else {
            const real_t inv_det = 1.0f / det;
            s *= inv_det;
            t *= inv_det;
        }
    } else {
        if (s < 0.0f) {
            const real_t tmp0 = b + d;
            const real_t tmp1 = c + e;
            if (tmp1 > tmp0) {
                const real_t numer = tmp1 - tmp0;
                const real_t denom = a - 2 * b + c;
                s = clamp01(numer / denom);
                t = 1 - s;
            } else {
                t = clamp01(-e / c);
                s = 0.0f;
            }
        } else if (t < 0.0f) {
            if (a + d > b + e) {
                const real_t numer = c + e - b - d;
                const real_t denom = a - 2 * b + c;
                s = clamp01(numer / denom);
                t = 1 - s;
            } else {
                s = clamp01(-d / a);
                t = 0.0f;
            }
        } else {
            const real_t numer = c + e - b - d;
            const real_t denom = a - 2 * b + c;
            s = clamp01(numer / denom);
            t = 1.0f - s;
        }
    }
    return vertex[0] + edge0 * s + edge1 * t;
}

Face3::operator String() const {
    return String(vertex[0]) + ", " + String(vertex[1]) + ", " + String(vertex[2]);
}
