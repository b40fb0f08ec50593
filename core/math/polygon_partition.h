#pragma once

// Convex partition of a simple polygon: ear-clipping triangulation, then
// Hertel-Mehlhorn merging, which drops every diagonal whose removal leaves
// both of its ends convex. At most four times the minimum number of pieces.

#include "core/math/vector2.h"
#include "core/vector.h"

namespace PolygonPartition {

enum Orientation {
    ORIENTATION_NONE = 0,
    ORIENTATION_CCW = 1,
    ORIENTATION_CW = -1,
};

// The sign of the shoelace sum (x_i * y_i+1 - x_i+1 * y_i, wrapping around).
Orientation get_orientation(const Vector<Vector2>& p_polygon);
// Reverses the points when the polygon winds the other way; a polygon
// without area is left as it is.
void set_orientation(Vector<Vector2>& r_polygon, Orientation p_orientation);

// Triangulates a counter-clockwise polygon by ear clipping, sharpest ear
// first; appends counter-clockwise triangles. False when no ear is left.
bool triangulate_ec(const Vector<Vector2>& p_polygon, Vector<Vector<Vector2>>& r_triangles);

// Appends the convex pieces of each counter-clockwise polygon; a polygon
// without a reflex corner is appended unchanged. False when the ear clipping
// of one of them fails.
bool convex_partition_hm(const Vector<Vector<Vector2>>& p_polygons, Vector<Vector<Vector2>>& r_parts);

}  // namespace PolygonPartition
