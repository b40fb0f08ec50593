#pragma once

// Delaunay triangulation of a point set by incremental insertion into a
// super-triangle around the points' bounding box (Bowyer-Watson). Triangles
// that touch a super-triangle corner are dropped at the end, so fewer than
// three points give none.

#include "core/math/vector2.h"
#include "core/vector.h"

class Delaunay2D {
public:
    struct Triangle {
        int points[3] = {0, 0, 0};
        bool bad = false;
        Triangle() = default;
        Triangle(int p_a, int p_b, int p_c) : points{p_a, p_b, p_c} {}
    };

    // Indices refer to p_points, each triangle in the order it was made.
    static Vector<Triangle> triangulate(const Vector<Vector2>& p_points);
};
