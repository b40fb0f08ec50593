#pragma once

// Static geometry routines shared by the servers, the physics shapes and the
// script-facing geometry singleton: convex plane sets and meshes, face
// wrapping and separation, 2D polygon operations, triangulation and
// rectangle packing.

#include "core/local_vector.h"
#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/pool_vector.h"
#include "core/vector.h"

class Geometry {
public:
    struct MeshData {
        struct Face {
            Plane plane;
            Vector<int> indices;
        };
        struct Edge {
            int vertex_a = 0;
            int vertex_b = 0;
        };

        Vector<Face> faces;
        Vector<Edge> edges;
        Vector<Vector3> vertices;

        // Drops vertices nothing refers to and renumbers the rest in order of
        // first use, face references before edge-only ones.
        void optimize_vertices();
        void clear() {
            faces.clear();
            edges.clear();
            vertices.clear();
        }
    };

    struct OccluderMeshData {
        struct Hole {
            LocalVectori<int> indices;
        };
        struct Face {
            Plane plane;
            bool two_sided = false;
            LocalVectori<int> indices;
            LocalVectori<Hole> holes;
        };

        LocalVectori<Face> faces;
        LocalVectori<Vector3> vertices;

        void clear() {
            faces.clear();
            vertices.clear();
        }
    };

    enum PolyBooleanOperation {
        OPERATION_UNION,
        OPERATION_DIFFERENCE,
        OPERATION_INTERSECTION,
        OPERATION_XOR,
    };

    enum PolyJoinType {
        JOIN_SQUARE,
        JOIN_ROUND,
        JOIN_MITER,
    };

    enum PolyEndType {
        END_POLYGON,
        END_JOINED,
        END_BUTT,
        END_SQUARE,
        END_ROUND,
    };

    struct PackRectsResult {
        int x = 0;
        int y = 0;
        bool packed = false;
    };

    // Convex plane sets (normals point out of the region).
    static PoolVector<Plane> build_box_planes(const Vector3& p_extents);
    static PoolVector<Plane> build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides,
                                                   Vector3::Axis p_axis = Vector3::AXIS_Z);
    static PoolVector<Plane> build_sphere_planes(real_t p_radius, int p_lats, int p_lons,
                                                 Vector3::Axis p_axis = Vector3::AXIS_Z);
    static PoolVector<Plane> build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats,
                                                  Vector3::Axis p_axis = Vector3::AXIS_Z);
    static MeshData build_convex_mesh(const PoolVector<Plane>& p_planes);
    static Vector<Vector3> compute_convex_mesh_points(const Plane* p_planes, int p_plane_count, real_t p_epsilon);
    static bool convex_hull_intersects_convex_hull(const Plane* p_planes_a, int p_plane_count_a,
                                                   const Plane* p_planes_b, int p_plane_count_b);
    static bool segment_intersects_convex(const Vector3& p_from, const Vector3& p_to, const Plane* p_planes,
                                          int p_plane_count);
    static real_t calculate_convex_hull_volume(const MeshData& p_md);
    static real_t find_polygon_area(const Vector3* p_vertices, int p_count);

    // Triangle soups.
    static PoolVector<Face3> wrap_geometry(const PoolVector<Face3>& p_array, real_t* p_error = nullptr);
    static PoolVector<PoolVector<Face3>> separate_objects(const PoolVector<Face3>& p_array);

    // 2D polygons.
    static void sort_polygon_winding(Vector<Vector2>& r_points, bool p_clockwise = true);
    static Vector<Vector<Vector2>> decompose_polygon_in_convex(Vector<Vector2> p_polygon);

    static Vector<Vector<Vector2>> merge_polygons_2d(const Vector<Vector2>& p_polygon_a,
                                                     const Vector<Vector2>& p_polygon_b) {
        return _polypaths_do_operation(OPERATION_UNION, p_polygon_a, p_polygon_b);
    }
    static Vector<Vector<Vector2>> clip_polygons_2d(const Vector<Vector2>& p_polygon_a,
                                                    const Vector<Vector2>& p_polygon_b) {
        return _polypaths_do_operation(OPERATION_DIFFERENCE, p_polygon_a, p_polygon_b);
    }
    static Vector<Vector<Vector2>> intersect_polygons_2d(const Vector<Vector2>& p_polygon_a,
                                                         const Vector<Vector2>& p_polygon_b) {
        return _polypaths_do_operation(OPERATION_INTERSECTION, p_polygon_a, p_polygon_b);
    }
    static Vector<Vector<Vector2>> exclude_polygons_2d(const Vector<Vector2>& p_polygon_a,
                                                       const Vector<Vector2>& p_polygon_b) {
        return _polypaths_do_operation(OPERATION_XOR, p_polygon_a, p_polygon_b);
    }
    static Vector<Vector<Vector2>> clip_polyline_with_polygon_2d(const Vector<Vector2>& p_polyline,
                                                                 const Vector<Vector2>& p_polygon) {
        return _polypaths_do_operation(OPERATION_DIFFERENCE, p_polyline, p_polygon, true);
    }
    static Vector<Vector<Vector2>> intersect_polyline_with_polygon_2d(const Vector<Vector2>& p_polyline,
                                                                      const Vector<Vector2>& p_polygon) {
        return _polypaths_do_operation(OPERATION_INTERSECTION, p_polyline, p_polygon, true);
    }
    static Vector<Vector<Vector2>> offset_polygon_2d(const Vector<Vector2>& p_polygon, real_t p_delta,
                                                     PolyJoinType p_join_type) {
        return _polypath_offset(p_polygon, p_delta, p_join_type, END_POLYGON);
    }
    static Vector<Vector<Vector2>> offset_polyline_2d(const Vector<Vector2>& p_polygon, real_t p_delta,
                                                      PolyJoinType p_join_type, PolyEndType p_end_type);

    // Index triples of an ear-clipped polygon, or an empty list when it
    // cannot be triangulated (all or nothing).
    static Vector<int> triangulate_polygon(const Vector<Vector2>& p_polygon);

    // The convex hull by the monotone chain: from the smallest point (by x,
    // then y), counter-clockwise, collinear points left out, the first point
    // repeated at the end for two or more points.
    static Vector<Point2> convex_hull_2d(Vector<Point2> P);
    // The part of a planar polygon behind the plane; corners within the
    // on-plane band stay.
    static Vector<Vector3> clip_polygon(const Vector<Vector3>& polygon, const Plane& p_plane);

    // Rectangle packing.
    static void make_atlas(const Vector<Vector2i>& p_rects, Vector<Vector2i>& r_result, Vector2i& r_size);
    static Vector<PackRectsResult> partial_pack_rects(const Vector<Vector2i>& p_sizes, const Vector2i& p_atlas_size);

private:
    static Vector<Vector<Vector2>> _polypaths_do_operation(PolyBooleanOperation p_op,
                                                           const Vector<Vector2>& p_polypath_a,
                                                           const Vector<Vector2>& p_polypath_b,
                                                           bool p_is_a_open = false);
    static Vector<Vector<Vector2>> _polypath_offset(const Vector<Vector2>& p_polypath, real_t p_delta,
                                                    PolyJoinType p_join_type, PolyEndType p_end_type);
};
