#pragma once

// Static geometry routines shared by the servers, the physics shapes and the
// script-facing geometry singleton.

#include "core/math/vector2.h"
#include "core/vector.h"

class Geometry {
public:
    // Index triples of an ear-clipped polygon, or an empty list when it
    // cannot be triangulated (all or nothing).
    static Vector<int> triangulate_polygon(const Vector<Vector2>& p_polygon);
};
