// The 2D convex hull and the clipping of a planar polygon by a plane.

#include <algorithm>

#include "core/math/geometry.h"

Vector<Point2> Geometry::convex_hull_2d(Vector<Point2> P) {
    const int n = P.size();
    if (n <= 1) return P;
    Point2* pts = P.ptrw();
    std::sort(pts, pts + n,
              [](const Point2& a, const Point2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });

    // Keeps only strict counter-clockwise turns.
    auto turn = [](const Point2& o, const Point2& a, const Point2& b) { return (a - o).cross(b - o); };
    Vector<Point2> H;
    H.resize(2 * n);
    Point2* h = H.ptrw();
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && turn(h[k - 2], h[k - 1], pts[i]) <= 0) k--;
        h[k++] = pts[i];
    }
    for (int i = n - 2, t = k + 1; i >= 0; i--) {
        while (k >= t && turn(h[k - 2], h[k - 1], pts[i]) <= 0) k--;
        h[k++] = pts[i];
    }
    H.resize(k);
    return H;
}

Vector<Vector3> Geometry::clip_polygon(const Vector<Vector3>& polygon, const Plane& p_plane) {
    enum LocationCache { LOC_INSIDE = 1, LOC_BOUNDARY = 0, LOC_OUTSIDE = -1 };
    constexpr real_t EPSILON = 0.00001f;
    const int n = polygon.size();
    if (n == 0) return polygon;

    LocalVector<int8_t> location;
    location.resize(uint32_t(n));
    int inside_count = 0;
    int outside_count = 0;
    for (int a = 0; a < n; a++) {
        const real_t dist = p_plane.distance_to(polygon[a]);
        if (dist < -EPSILON) {
            location[a] = LOC_INSIDE;
            inside_count++;
        } else if (dist > EPSILON) {
            location[a] = LOC_OUTSIDE;
            outside_count++;
        } else {
            location[a] = LOC_BOUNDARY;
        }
    }
    if (outside_count == 0) return polygon;          // Nothing in front.
    if (inside_count == 0) return Vector<Vector3>(); // Nothing behind.

    // The crossing point of an edge, from its corner behind and its corner in front.
    auto crossing = [&](const Vector3& v_behind, const Vector3& v_front) {
        const Vector3 segment = v_behind - v_front;
        const real_t t = -(p_plane.normal.dot(v_behind) - p_plane.d) / p_plane.normal.dot(segment);
        return v_behind + segment * t;
    };

    Vector<Vector3> clipped;
    int previous = n - 1;
    for (int index = 0; index < n; index++) {
        const int loc = location[index];
        if (loc == LOC_OUTSIDE) {
            if (location[previous] == LOC_INSIDE)
                clipped.push_back(crossing(polygon[previous], polygon[index]));
        } else {
            if (loc == LOC_INSIDE && location[previous] == LOC_OUTSIDE) {
                clipped.push_back(crossing(polygon[index], polygon[previous]));
            }
            clipped.push_back(polygon[index]);
        }
        previous = index;
    }
    return clipped;
}
