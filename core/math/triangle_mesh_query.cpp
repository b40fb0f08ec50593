#include "core/math/transform.h"
#include "core/math/triangle_mesh.h"

namespace {

enum TriangleMeshWalkAction {
    TM_WALK_SKIP,   // Node done: skipped, or a leaf whose face was tested.
    TM_WALK_ENTER,  // Internal node: visit the left, then the right subtree.
    TM_WALK_STOP,   // The query has its answer.
};

enum : uint32_t {
    TM_TEST_NODE = 0,
    TM_VISIT_LEFT = 1,
    TM_VISIT_RIGHT = 2,
    TM_VISIT_DONE = 3,
};

constexpr uint32_t TM_NODE_MASK = (1u << TriangleMesh::NODE_INDEX_BITS) - 1;

uint32_t tm_word(int p_node, uint32_t p_step) {
    return uint32_t(p_node) | (p_step << TriangleMesh::NODE_INDEX_BITS);
}

// Depth-first walk without allocation; returns true when the visitor stopped
// it. A tree that was never built has no root and is not walked.
template <class Visit>
bool tm_walk(const TriangleMesh::BVH* p_nodes, int p_node_count, int p_max_depth, Visit&& p_visit) {
    if (p_node_count <= 0 || p_max_depth <= 0) return false;
    ERR_FAIL_COND_V(p_max_depth > TriangleMesh::MAX_WALK_DEPTH, false);
    uint32_t stack[TriangleMesh::MAX_WALK_DEPTH];
    int level = 0;
    stack[0] = tm_word(p_node_count - 1, TM_TEST_NODE);
    while (true) {
        const int node = int(stack[level] & TM_NODE_MASK);
        const uint32_t step = stack[level] >> TriangleMesh::NODE_INDEX_BITS;
        const TriangleMesh::BVH& b = p_nodes[node];
        switch (step) {
            case TM_TEST_NODE: {
                const TriangleMeshWalkAction action = p_visit(b);
                if (action == TM_WALK_STOP) return true;
                stack[level] = tm_word(node, action == TM_WALK_ENTER ? TM_VISIT_LEFT : TM_VISIT_DONE);
            } break;
            case TM_VISIT_LEFT:
            case TM_VISIT_RIGHT: {
                const int child = step == TM_VISIT_LEFT ? b.left : b.right;
                stack[level] = tm_word(node, step + 1);
                // A well-formed tree never goes deeper than max_depth or
                // links outside the array; do not trust that blindly.
                if (child < 0 || child >= p_node_count || level + 1 >= p_max_depth) break;
                stack[++level] = tm_word(child, TM_TEST_NODE);
            } break;
            default:
                if (level == 0) return false;
                level--;
        }
    }
}

bool tm_boxes_overlap(const AABB& p_a, const AABB& p_b) {
    for (int i = 0; i < 3; i++) {
        if (!(p_a.position[i] < p_b.position[i] + p_b.size[i])) return false;
        if (!(p_b.position[i] < p_a.position[i] + p_a.size[i])) return false;
    }
    return true;
}

// Whether the box may touch the convex shape given by its planes and corners.
bool tm_box_in_contact(const AABB& p_box, const Plane* p_planes, int p_plane_count, const Vector3* p_points,
                       int p_point_count) {
    const Vector3 half = p_box.size * 0.5f;
    const Vector3 centre = p_box.position + half;
    for (int i = 0; i < p_plane_count; i++) {
        const Vector3& n = p_planes[i].normal;
        const Vector3 corner = centre + Vector3(n.x > 0 ? -half.x : half.x, n.y > 0 ? -half.y : half.y,
                                                n.z > 0 ? -half.z : half.z);
        if (p_planes[i].is_point_over(corner)) return false;
    }
    for (int axis = 0; axis < 3; axis++) {
        int over = 0, under = 0;
        for (int i = 0; i < p_point_count; i++) {
            if (p_points[i][axis] > centre[axis] + half[axis]) over++;
            if (p_points[i][axis] < centre[axis] - half[axis]) under++;
        }
        if (over == p_point_count || under == p_point_count) return false;
    }
    return true;
}

bool tm_box_inside(const AABB& p_box, const Plane* p_planes, int p_plane_count) {
    const Vector3 half = p_box.size * 0.5f;
    const Vector3 centre = p_box.position + half;
    for (int i = 0; i < p_plane_count; i++) {
        const Vector3& n = p_planes[i].normal;
        const Vector3 corner = centre + Vector3(n.x < 0 ? -half.x : half.x, n.y < 0 ? -half.y : half.y,
                                                n.z < 0 ? -half.z : half.z);
        if (p_planes[i].is_point_over(corner)) return false;
    }
    return true;
}

AABB tm_xform_box(const Transform& p_xf, const AABB& p_box) {
    const Vector3 min = p_box.position;
    const Vector3 max = p_box.position + p_box.size;
    Vector3 tmin = p_xf.origin, tmax = p_xf.origin;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            const real_t e = p_xf.basis.elements[i][j] * min[j];
            const real_t f = p_xf.basis.elements[i][j] * max[j];
            if (e < f) {
                tmin[i] += e;
                tmax[i] += f;
            } else {
                tmin[i] += f;
                tmax[i] += e;
            }
        }
    }
    return AABB(tmin, tmax - tmin);
}

// The face hit nearest along `p_dir` among the leaves whose boxes
// `p_box_hit` lets through; its normal is turned to face against `p_dir`.
// Distances start from `p_far`, the farthest hit a query accepts.
template <class BoxHit, class FaceHit>
bool tm_nearest_face(const PoolVector<TriangleMesh::Triangle>& p_triangles, const PoolVector<Vector3>& p_vertices,
                     const PoolVector<TriangleMesh::BVH>& p_bvh, int p_max_depth, const Vector3& p_dir,
                     real_t p_far, Vector3& r_point, Vector3& r_normal, BoxHit&& p_box_hit, FaceHit&& p_face_hit) {
    PoolVector<TriangleMesh::Triangle>::Read tr = p_triangles.read();
    PoolVector<Vector3>::Read vr = p_vertices.read();
    PoolVector<TriangleMesh::BVH>::Read br = p_bvh.read();
    real_t best = p_far;
    bool hit = false;
    tm_walk(br.ptr(), p_bvh.size(), p_max_depth, [&](const TriangleMesh::BVH& b) {
        if (!p_box_hit(b.aabb)) return TM_WALK_SKIP;
        if (b.face_index < 0) return TM_WALK_ENTER;
        const TriangleMesh::Triangle& t = tr[b.face_index];
        const Face3 f(vr[t.indices[0]], vr[t.indices[1]], vr[t.indices[2]]);
        Vector3 p;
        if (p_face_hit(f, &p)) {
            const real_t d = p_dir.dot(p);
            if (d < best) {
                best = d;
                r_point = p;
                r_normal = f.get_plane().normal;
                hit = true;
            }
        }
        return TM_WALK_SKIP;
    });
    if (hit && p_dir.dot(r_normal) > 0) r_normal = -r_normal;
    return hit;
}

}  // namespace

Vector3 TriangleMesh::get_area_normal(const AABB& p_aabb) const {
    PoolVector<Triangle>::Read tr = triangles.read();
    PoolVector<BVH>::Read br = bvh.read();
    Vector3 sum;
    int count = 0;
    tm_walk(br.ptr(), bvh.size(), max_depth, [&](const BVH& b) {
        if (!tm_boxes_overlap(b.aabb, p_aabb)) return TM_WALK_SKIP;
        if (b.face_index < 0) return TM_WALK_ENTER;
        sum += tr[b.face_index].normal;
        count++;
        return TM_WALK_SKIP;
    });
    if (count == 0) return Vector3();
    return Vector3(sum.x / float(count), sum.y / float(count), sum.z / float(count));
}

bool TriangleMesh::intersect_segment(const Vector3& p_begin, const Vector3& p_end, Vector3& r_point,
                                     Vector3& r_normal) const {
    const Vector3 n = (p_end - p_begin).normalized();
    return tm_nearest_face(
        triangles, vertices, bvh, max_depth, n, 1e10f, r_point, r_normal,
        [&](const AABB& p_box) { return p_box.intersects_segment(p_begin, p_end); },
        [&](const Face3& p_face, Vector3* r_at) { return p_face.intersects_segment(p_begin, p_end, r_at); });
}

bool TriangleMesh::intersect_ray(const Vector3& p_begin, const Vector3& p_dir, Vector3& r_point,
                                 Vector3& r_normal) const {
    return tm_nearest_face(
        triangles, vertices, bvh, max_depth, p_dir, 1e20f, r_point, r_normal,
        [&](const AABB& p_box) { return p_box.intersects_ray(p_begin, p_dir); },
        [&](const Face3& p_face, Vector3* r_at) { return p_face.intersects_ray(p_begin, p_dir, r_at); });
}

bool TriangleMesh::intersect_convex_shape(const Plane* p_planes, int p_plane_count, const Vector3* p_points,
                                          int p_point_count) const {
    PoolVector<Triangle>::Read tr = triangles.read();
    PoolVector<Vector3>::Read vr = vertices.read();
    PoolVector<BVH>::Read br = bvh.read();
    return tm_walk(br.ptr(), bvh.size(), max_depth, [&](const BVH& b) {
        if (!tm_box_in_contact(b.aabb, p_planes, p_plane_count, p_points, p_point_count)) return TM_WALK_SKIP;
        if (b.face_index < 0) return TM_WALK_ENTER;
        const Triangle& t = tr[b.face_index];
        for (int j = 0; j < 3; j++) {
            const Vector3& a = vr[t.indices[j]];
            const Vector3& c = vr[t.indices[(j + 1) % 3]];
            bool a_over = false;
            for (int i = 0; i < p_plane_count; i++) {
                Vector3 res;
                if (p_planes[i].intersects_segment(a, c, &res)) {
                    bool inside = true;
                    for (int k = 0; k < p_plane_count; k++) {
                        if (k != i && p_planes[k].is_point_over(res)) {
                            inside = false;
                            break;
                        }
                    }
                    if (inside) return TM_WALK_STOP;
                }
                if (p_planes[i].is_point_over(a)) {
                    a_over = true;
                    break;
                }
            }
            if (!a_over) return TM_WALK_STOP;  // The corner lies inside the shape.
        }
        return TM_WALK_SKIP;
    });
}

bool TriangleMesh::inside_convex_shape(const Plane* p_planes, int p_plane_count, const Vector3* p_points,
                                       int p_point_count, Vector3 p_scale) const {
    PoolVector<Triangle>::Read tr = triangles.read();
    PoolVector<Vector3>::Read vr = vertices.read();
    PoolVector<BVH>::Read br = bvh.read();
    if (bvh.size() == 0) return false;
    Transform xf;
    xf.basis = Basis().scaled(p_scale);
    const bool outside = tm_walk(br.ptr(), bvh.size(), max_depth, [&](const BVH& b) {
        const AABB box = tm_xform_box(xf, b.aabb);
        if (!tm_box_in_contact(box, p_planes, p_plane_count, p_points, p_point_count)) return TM_WALK_STOP;
        if (tm_box_inside(box, p_planes, p_plane_count)) return TM_WALK_SKIP;
        if (b.face_index < 0) return TM_WALK_ENTER;
        const Triangle& t = tr[b.face_index];
        for (int j = 0; j < 3; j++) {
            const Vector3 point = xf.xform(vr[t.indices[j]]);
            for (int i = 0; i < p_plane_count; i++) {
                if (p_planes[i].is_point_over(point)) return TM_WALK_STOP;
            }
        }
        return TM_WALK_SKIP;
    });
    return !outside;
}
