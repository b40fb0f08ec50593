#pragma once

// Exact 3D convex hulls. ConvexHullComputer builds the hull of a point set
// (the points snapped to a small integer lattice, every decision exact),
// optionally shrinks it, and exports it as arrays of vertices, half-edges
// and faces; convex_hull turns those into a Geometry::MeshData.

#include <cstdint>

#include "core/error_list.h"
#include "core/local_vector.h"
#include "core/math/geometry.h"
#include "core/math/vector3.h"
#include "core/pool_vector.h"
#include "core/vector.h"

class ConvexHullComputer {
public:
    // Half-edges come in pairs: 2k and 2k + 1 are each other's reverse.
    class HalfEdge {
    public:
        // Offset to the next half-edge leaving the same source vertex
        // (clockwise around the vertex seen from outside).
        int32_t next = 0;
        // +1 for the first of a pair, -1 for the second.
        int32_t reverse = 0;
        int32_t target_vertex = 0;

        int32_t get_source_vertex() const { return (this + reverse)->target_vertex; }
        int32_t get_target_vertex() const { return target_vertex; }
        // Around the same source vertex.
        const HalfEdge* get_next_edge_vertex() const { return this + next; }
        // Around the same face, counter-clockwise seen from outside.
        const HalfEdge* get_next_edge_of_face() const { return (this + reverse)->get_next_edge_vertex(); }
        const HalfEdge* get_reverse_edge() const { return this + reverse; }
    };

    // The hull's vertices: lattice-snapped positions of input points (or,
    // after shrinking, exact cut points converted to floats).
    Vector<Vector3> vertices;
    LocalVector<HalfEdge> edges;
    // One half-edge of each face.
    LocalVector<int32_t> faces;

    // Builds the hull of p_count points, shrinks it by p_shrink when that is
    // positive (limited by p_shrink_clamp, see ConvexHullInternal::shrink)
    // and exports it. Returns the distance shrunk: 0 when not shrinking, the
    // possibly clamped distance on success, a negative value when shrinking
    // failed (the arrays are then empty). A count of 0 or less, or points
    // that are not all finite (reported), give 0 and empty arrays.
    float compute(const Vector3* p_coords, int32_t p_count, float p_shrink, float p_shrink_clamp);

    // The hull as a mesh: OK, or FAILED with an empty mesh for a count of 0
    // or points that are not all finite. A negative count gives OK and an
    // empty mesh.
    static Error convex_hull(const Vector3* p_points, int32_t p_point_count, Geometry::MeshData& r_mesh);
    static Error convex_hull(const Vector<Vector3>& p_points, Geometry::MeshData& r_mesh);
    static Error convex_hull(const PoolVector<Vector3>& p_points, Geometry::MeshData& r_mesh);
};
