#include "core/math/delaunay_2d.h"

#include "core/math/rect2.h"

namespace {

struct DelaunayEdge {
    int a = 0;
    int b = 0;
    bool bad = false;
};

bool delaunay_same_edge(const DelaunayEdge& p_x, const DelaunayEdge& p_y) {
    return (p_x.a == p_y.a && p_x.b == p_y.b) || (p_x.a == p_y.b && p_x.b == p_y.a);
}

// Whether p lies strictly inside the circle through the triangle's corners,
// in double precision so nearly flat triangles still decide consistently.
bool delaunay_in_circumcircle(const Vector<Vector2>& p_pts, const Delaunay2D::Triangle& p_t,
                              const Vector2& p) {
    const Vector2& a = p_pts[p_t.points[0]];
    const Vector2& b = p_pts[p_t.points[1]];
    const Vector2& c = p_pts[p_t.points[2]];
    const double ax = double(a.x) - p.x, ay = double(a.y) - p.y;
    const double bx = double(b.x) - p.x, by = double(b.y) - p.y;
    const double cx = double(c.x) - p.x, cy = double(c.y) - p.y;
    const double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                       (cx * cx + cy * cy) * (ax * by - bx * ay);
    const double orient =
        (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
    return orient > 0 ? det > 0 : det < 0;
}

} // namespace

Vector<Delaunay2D::Triangle> Delaunay2D::triangulate(const Vector<Vector2>& p_points) {
    Vector<Triangle> triangles;
    const int n = p_points.size();
    if (n < 3) return triangles;

    Rect2 bounds(p_points[0], Size2());
    for (int i = 1; i < n; i++) bounds = bounds.expand(p_points[i]);
    const float delta = MAX(MAX(bounds.size.x, bounds.size.y), 1.0f);
    const Vector2 mid = bounds.position + bounds.size * 0.5f;

    Vector<Vector2> pts = p_points;
    pts.push_back(Vector2(mid.x - 20 * delta, mid.y - delta));
    pts.push_back(Vector2(mid.x, mid.y + 20 * delta));
    pts.push_back(Vector2(mid.x + 20 * delta, mid.y - delta));
    triangles.push_back(Triangle(n, n + 1, n + 2));

    for (int i = 0; i < n; i++) {
        Vector<DelaunayEdge> polygon;
        for (int j = 0; j < triangles.size(); j++) {
            if (!delaunay_in_circumcircle(pts, triangles[j], pts[i])) continue;
            triangles.writer[j].bad = true;
            const int* c = triangles[j].points;
            polygon.push_back({c[0], c[1]});
            polygon.push_back({c[1], c[2]});
            polygon.push_back({c[2], c[0]});
        }
        Vector<Triangle> kept;
        for (int j = 0; j < triangles.size(); j++) {
            if (!triangles[j].bad) kept.push_back(triangles[j]);
        }
        triangles = kept;

        // Edges shared by two removed triangles are inside the hole.
        for (int j = 0; j < polygon.size(); j++) {
            for (int k = j + 1; k < polygon.size(); k++) {
                if (delaunay_same_edge(polygon[j], polygon[k])) {
                    polygon.writer[j].bad = true;
                    polygon.writer[k].bad = true;
                }
            }
        }
        for (int j = 0; j < polygon.size(); j++) {
            if (!polygon[j].bad) triangles.push_back(Triangle(polygon[j].a, polygon[j].b, i));
        }
    }

    Vector<Triangle> result;
    for (int j = 0; j < triangles.size(); j++) {
        const int* c = triangles[j].points;
        if (c[0] < n && c[1] < n && c[2] < n) result.push_back(triangles[j]);
    }
    return result;
}
