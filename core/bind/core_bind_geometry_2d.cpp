// The 2D methods of the script geometry singleton: the small tests are
// computed here in 32-bit floats; polygon work goes to the engine's
// geometry routines and triangulators.

#include "core/bind/core_bind_geometry.h"

#include "core/math/delaunay_2d.h"
#include "core/math/triangulate.h"
#include "core/singleton_slot.h"

namespace {

float geometry_clamp01(float p_x) {
    return p_x < 0 ? 0 : (p_x > 1 ? 1 : p_x);
}

Array geometry_paths(const Vector<Vector<Point2>>& p_paths) {
    Array ret;
    for (int i = 0; i < p_paths.size(); i++) ret.push_back(p_paths[i]);
    return ret;
}

// Whether segment A crosses segment B, and where.
bool geometry_segments_cross(const Vector2& p_from_a, const Vector2& p_to_a, const Vector2& p_from_b,
                             const Vector2& p_to_b, Vector2* r_result) {
    const Vector2 B = p_to_a - p_from_a;
    const float L = B.dot(B);
    if (L <= 0) return false;
    const Vector2 n = Vector2(B.x / L, B.y / L);
    const Vector2 c = p_from_b - p_from_a;
    const Vector2 d = p_to_b - p_from_a;
    const float cx = c.x * n.x + c.y * n.y, cy = c.y * n.x - c.x * n.y;
    const float dx = d.x * n.x + d.y * n.y, dy = d.y * n.x - d.x * n.y;
    if ((cy < 0 && dy < 0) || (cy >= 0 && dy >= 0)) return false;
    const float pos = dx + (cx - dx) * dy / (dy - cy);
    if (pos < 0 || pos > 1) return false;
    if (r_result) *r_result = p_from_a + B * pos;
    return true;
}

} // namespace

_Geometry::_Geometry() {
    singleton_claim(singleton, this);
}

_Geometry::~_Geometry() {
    singleton_release(singleton, this);
}

bool _Geometry::is_point_in_circle(const Vector2& p_point, const Vector2& p_circle_pos,
                                   float p_circle_radius) {
    return (p_point - p_circle_pos).length_squared() <= p_circle_radius * p_circle_radius;
}

float _Geometry::segment_intersects_circle(const Vector2& p_from, const Vector2& p_to,
                                           const Vector2& p_circle_pos, float p_circle_radius) {
    const Vector2 line_vec = p_to - p_from;
    const Vector2 vec_to_line = p_from - p_circle_pos;
    const float a = line_vec.dot(line_vec);
    const float b = 2 * vec_to_line.dot(line_vec);
    const float c = vec_to_line.dot(vec_to_line) - p_circle_radius * p_circle_radius;
    float sqrtterm = b * b - 4 * a * c;
    if (sqrtterm < 0) return -1;
    sqrtterm = Math::sqrt(sqrtterm);
    const float res1 = (-b - sqrtterm) / (2 * a);
    const float res2 = (-b + sqrtterm) / (2 * a);
    if (res1 >= 0 && res1 <= 1) return res1;
    if (res2 >= 0 && res2 <= 1) return res2;
    return -1;
}

Variant _Geometry::segment_intersects_segment_2d(const Vector2& p_from_a, const Vector2& p_to_a,
                                                 const Vector2& p_from_b, const Vector2& p_to_b) {
    Vector2 result;
    if (geometry_segments_cross(p_from_a, p_to_a, p_from_b, p_to_b, &result)) return result;
    return Variant();
}

Variant _Geometry::line_intersects_line_2d(const Vector2& p_from_a, const Vector2& p_dir_a,
                                           const Vector2& p_from_b, const Vector2& p_dir_b) {
    const float denom = p_dir_b.y * p_dir_a.x - p_dir_b.x * p_dir_a.y;
    if (Math::abs(denom) < 0.00001f) return Variant();
    const Vector2 v = p_from_a - p_from_b;
    const float t = (p_dir_b.x * v.y - p_dir_b.y * v.x) / denom;
    return p_from_a + p_dir_a * t;
}

PoolVector<Vector2> _Geometry::get_closest_points_between_segments_2d(const Vector2& p1, const Vector2& q1,
                                                                      const Vector2& p2, const Vector2& q2) {
    constexpr float EPS = 0.00001f;
    const Vector2 d1 = q1 - p1;
    const Vector2 d2 = q2 - p2;
    const Vector2 r = p1 - p2;
    const float a = d1.dot(d1);
    const float e = d2.dot(d2);
    const float f = d2.dot(r);
    float s = 0;
    float t = 0;
    if (a <= EPS && e <= EPS) {
        // Both segments are points.
    } else if (a <= EPS) {
        t = geometry_clamp01(f / e);
    } else {
        const float c = d1.dot(r);
        if (e <= EPS) {
            s = geometry_clamp01(-c / a);
        } else {
            const float b = d1.dot(d2);
            const float denom = a * e - b * b;
            s = denom != 0 ? geometry_clamp01((b * f - c * e) / denom) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = geometry_clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = geometry_clamp01((b - c) / a);
            }
        }
    }
    PoolVector<Vector2> r_points;
    r_points.push_back(p1 + d1 * s);
    r_points.push_back(p2 + d2 * t);
    return r_points;
}

Vector2 _Geometry::get_closest_point_to_segment_2d(const Vector2& p_point, const Vector2& p_a,
                                                   const Vector2& p_b) {
    const Vector2 n = p_b - p_a;
    const float l2 = n.dot(n);
    if (l2 < 1e-20f) return p_a;
    const float d = n.dot(p_point - p_a) / l2;
    if (d <= 0) return p_a;
    if (d >= 1) return p_b;
    return p_a + n * d;
}

Vector2 _Geometry::get_closest_point_to_segment_uncapped_2d(const Vector2& p_point, const Vector2& p_a,
                                                            const Vector2& p_b) {
    const Vector2 n = p_b - p_a;
    const float l2 = n.dot(n);
    if (l2 < 1e-20f) return p_a;
    const float d = n.dot(p_point - p_a) / l2;
    return p_a + n * d;
}

bool _Geometry::point_is_inside_triangle(const Vector2& s, const Vector2& a, const Vector2& b,
                                         const Vector2& c) const {
    const Vector2 A = a - s, B = b - s, C = c - s;
    const bool x = A.cross(B) > 0;
    if (x != (B.cross(C) > 0)) return false;
    return (C.cross(A) > 0) == x;
}

bool _Geometry::is_polygon_clockwise(const Vector<Vector2>& p_polygon) {
    const int c = p_polygon.size();
    if (c <= 2) return false;
    float sum = 0;
    for (int i = 1; i <= c; i++) {
        const Vector2& v1 = p_polygon[i - 1];
        const Vector2& v2 = p_polygon[i % c];
        sum += (v2.x - v1.x) * (v2.y + v1.y);
    }
    return sum > 0;
}

bool _Geometry::is_point_in_polygon(const Vector2& p_point, const Vector<Vector2>& p_polygon) {
    const int c = p_polygon.size();
    if (c <= 2) return false;
    Vector2 further_away(-1e20f, -1e20f);
    Vector2 further_away_opposite(1e20f, 1e20f);
    for (int i = 0; i < c; i++) {
        further_away.x = MAX(p_polygon[i].x, further_away.x);
        further_away.y = MAX(p_polygon[i].y, further_away.y);
        further_away_opposite.x = MIN(p_polygon[i].x, further_away_opposite.x);
        further_away_opposite.y = MIN(p_polygon[i].y, further_away_opposite.y);
    }
    // Beyond the box's corner, at an odd angle so no vertex lies on the ray.
    further_away += (further_away - further_away_opposite) * Vector2(1.221313f, 1.512312f);
    int intersections = 0;
    for (int i = 1; i <= c; i++) {
        const Vector2& v1 = p_polygon[i - 1];
        const Vector2& v2 = p_polygon[i % c];
        if (geometry_segments_cross(v1, v2, p_point, further_away, nullptr)) intersections++;
    }
    return (intersections & 1) == 1;
}

Vector<int> _Geometry::triangulate_polygon(const Vector<Vector2>& p_polygon) {
    Vector<int> triangles;
    if (!Triangulate::triangulate(p_polygon, triangles)) return Vector<int>();
    return triangles;
}

Vector<int> _Geometry::triangulate_delaunay_2d(const Vector<Vector2>& p_points) {
    const Vector<Delaunay2D::Triangle> tr = Delaunay2D::triangulate(p_points);
    Vector<int> triangles;
    triangles.resize(3 * tr.size());
    int* ptr = triangles.ptrw();
    for (int i = 0; i < tr.size(); i++) {
        for (int k = 0; k < 3; k++) ptr[i * 3 + k] = tr[i].points[k];
    }
    return triangles;
}

Vector<Point2> _Geometry::convex_hull_2d(const Vector<Point2>& p_points) {
    return Geometry::convex_hull_2d(p_points);
}

Array _Geometry::merge_polygons_2d(const Vector<Vector2>& p_polygon_a, const Vector<Vector2>& p_polygon_b) {
    return geometry_paths(Geometry::merge_polygons_2d(p_polygon_a, p_polygon_b));
}

Array _Geometry::clip_polygons_2d(const Vector<Vector2>& p_polygon_a, const Vector<Vector2>& p_polygon_b) {
    return geometry_paths(Geometry::clip_polygons_2d(p_polygon_a, p_polygon_b));
}

Array _Geometry::intersect_polygons_2d(const Vector<Vector2>& p_polygon_a,
                                       const Vector<Vector2>& p_polygon_b) {
    return geometry_paths(Geometry::intersect_polygons_2d(p_polygon_a, p_polygon_b));
}

Array _Geometry::exclude_polygons_2d(const Vector<Vector2>& p_polygon_a, const Vector<Vector2>& p_polygon_b) {
    return geometry_paths(Geometry::exclude_polygons_2d(p_polygon_a, p_polygon_b));
}

Array _Geometry::clip_polyline_with_polygon_2d(const Vector<Vector2>& p_polyline,
                                               const Vector<Vector2>& p_polygon) {
    return geometry_paths(Geometry::clip_polyline_with_polygon_2d(p_polyline, p_polygon));
}

Array _Geometry::intersect_polyline_with_polygon_2d(const Vector<Vector2>& p_polyline,
                                                    const Vector<Vector2>& p_polygon) {
    return geometry_paths(Geometry::intersect_polyline_with_polygon_2d(p_polyline, p_polygon));
}

Array _Geometry::offset_polygon_2d(const Vector<Vector2>& p_polygon, float p_delta,
                                   PolyJoinType p_join_type) {
    return geometry_paths(
        Geometry::offset_polygon_2d(p_polygon, p_delta, Geometry::PolyJoinType(p_join_type)));
}

Array _Geometry::offset_polyline_2d(const Vector<Vector2>& p_polygon, float p_delta, PolyJoinType p_join_type,
                                    PolyEndType p_end_type) {
    ERR_FAIL_COND_V_MSG(p_end_type == END_POLYGON, Array(),
                        "Attempt to offset a polyline like a polygon (use offset_polygon_2d instead).");
    return geometry_paths(Geometry::offset_polyline_2d(
        p_polygon, p_delta, Geometry::PolyJoinType(p_join_type), Geometry::PolyEndType(p_end_type)));
}

Dictionary _Geometry::make_atlas(const Vector<Size2>& p_rects) {
    Vector<Size2i> rects;
    for (int i = 0; i < p_rects.size(); i++) rects.push_back(Size2i(int(p_rects[i].x), int(p_rects[i].y)));
    Vector<Point2i> result;
    Size2i size;
    Geometry::make_atlas(rects, result, size);

    PoolVector<Vector2> r_result;
    for (int i = 0; i < result.size(); i++) r_result.push_back(Vector2(result[i].x, result[i].y));
    Dictionary ret;
    ret["points"] = r_result;
    ret["size"] = Size2(size.x, size.y);
    return ret;
}
