#pragma once

// A triangle soup with a bounding-volume tree over its faces, built once and
// then queried (closest hits of segments and rays, convex-shape contact and
// containment, mean normal in a box). Equal corners (after snapping to a
// 0.0001 grid) share one vertex.

#include "core/math/aabb.h"
#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/pool_vector.h"
#include "core/reference.h"

class TriangleMesh : public Reference {
    ORVCLASS(TriangleMesh, Reference);

public:
    struct Triangle {
        Vector3 normal;
        int indices[3];
    };

    struct BVH {
        AABB aabb;
        Vector3 center;
        int left = -1;
        int right = -1;
        int face_index = -1;
    };

    // A walk-stack word keeps the node index in its low 29 bits and the
    // node's next step in the top 3, so node indices must stay below 2^29.
    static constexpr uint32_t NODE_INDEX_BITS = 29;
    // A tree of n faces has 2n - 1 nodes.
    static constexpr int MAX_FACES = (1 << (NODE_INDEX_BITS - 1)) - 1;
    // Halving splits keep the depth at about log2 of the face count, so a
    // tree of MAX_FACES faces needs 29 levels.
    static constexpr int MAX_WALK_DEPTH = 32;

private:
    PoolVector<Triangle> triangles;
    PoolVector<Vector3> vertices;
    PoolVector<BVH> bvh;
    int max_depth = 0;
    bool valid = false;

    int _create_bvh(BVH* p_bvh, BVH** p_bb, int p_from, int p_size, int p_depth, int& r_max_depth,
                    int& r_max_alloc);
    bool _build(const PoolVector<Vector3>& p_faces);

public:
    void create(const PoolVector<Vector3>& p_faces);
    bool is_valid() const { return valid; }

    PoolVector<Face3> get_faces() const;
    void get_indices(PoolVector<int>* r_triangles_indices) const;

    Vector3 get_area_normal(const AABB& p_aabb) const;
    bool intersect_segment(const Vector3& p_begin, const Vector3& p_end, Vector3& r_point, Vector3& r_normal) const;
    bool intersect_ray(const Vector3& p_begin, const Vector3& p_dir, Vector3& r_point, Vector3& r_normal) const;
    bool intersect_convex_shape(const Plane* p_planes, int p_plane_count, const Vector3* p_points,
                                int p_point_count) const;
    bool inside_convex_shape(const Plane* p_planes, int p_plane_count, const Vector3* p_points, int p_point_count,
                             Vector3 p_scale = Vector3(1, 1, 1)) const;

    // Tree shape, for checks.
    int get_max_depth() const { return max_depth; }
    int get_node_count() const { return bvh.size(); }
    int get_vertex_count() const { return vertices.size(); }

    TriangleMesh() = default;
};
