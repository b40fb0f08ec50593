#include "core/math/geometry.h"
#include "core/math/triangulate.h"

Vector<int> Geometry::triangulate_polygon(const Vector<Vector2>& p_polygon) {
    Vector<int> triangles;
    if (!Triangulate::triangulate(p_polygon, triangles)) return Vector<int>();
    return triangles;
}
