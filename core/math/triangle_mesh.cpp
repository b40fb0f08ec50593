#include "core/math/triangle_mesh.h"

#include "core/map.h"
#include "core/sort_array.h"

namespace {

struct BVHCmpAxis {
    int axis;
    bool operator()(const TriangleMesh::BVH* p_left, const TriangleMesh::BVH* p_right) const {
        return p_left->center[axis] < p_right->center[axis];
    }
};

}  // namespace

int TriangleMesh::_create_bvh(BVH* p_bvh, BVH** p_bb, int p_from, int p_size, int p_depth, int& r_max_depth,
                              int& r_max_alloc) {
    if (p_depth > r_max_depth) r_max_depth = p_depth;
    if (p_size == 1) return int(p_bb[p_from] - p_bvh);
    if (p_size == 0) return -1;

    AABB aabb = p_bb[p_from]->aabb;
    for (int i = 1; i < p_size; i++) aabb.merge_with(p_bb[p_from + i]->aabb);

    SortArray<BVH*, BVHCmpAxis> sorter;
    sorter.compare.axis = aabb.get_longest_axis_index();
    sorter.nth_element(0, p_size, p_size / 2, &p_bb[p_from]);

    const int left = _create_bvh(p_bvh, p_bb, p_from, p_size / 2, p_depth + 1, r_max_depth, r_max_alloc);
    const int right =
        _create_bvh(p_bvh, p_bb, p_from + p_size / 2, p_size - p_size / 2, p_depth + 1, r_max_depth, r_max_alloc);

    const int index = r_max_alloc++;
    BVH& node = p_bvh[index];
    node.aabb = aabb;
    node.center = aabb.position + aabb.size * 0.5f;
    node.face_index = -1;
    node.left = left;
    node.right = right;
    return index;
}

void TriangleMesh::create(const PoolVector<Vector3>& p_faces) {
    valid = false;
    const int fc = p_faces.size();
    ERR_FAIL_COND(!fc || ((fc % 3) != 0));
    // Beyond this the node indices no longer fit the walk stack's words.
    ERR_FAIL_COND_MSG(fc / 3 > MAX_FACES, "Too many faces for a triangle mesh.");
    if (!_build(p_faces)) {
        // A pool that could not grow leaves half-built arrays: drop them so
        // no query walks a tree that does not match its faces.
        triangles = PoolVector<Triangle>();
        vertices = PoolVector<Vector3>();
        bvh = PoolVector<BVH>();
        max_depth = 0;
        return;
    }
    valid = true;
}

bool TriangleMesh::_build(const PoolVector<Vector3>& p_faces) {
    const int fc = p_faces.size() / 3;
    if (triangles.resize(fc) != OK || bvh.resize(fc * 3) != OK) return false;

    Map<Vector3, int> db;
    {
        PoolVector<Vector3>::Read fr = p_faces.read();
        PoolVector<Triangle>::Write tw = triangles.write();
        PoolVector<BVH>::Write bw = bvh.write();
        if (!tw.ptr() || !bw.ptr()) return false;
        const Vector3* f = fr.ptr();
        for (int i = 0; i < fc; i++) {
            Triangle& t = tw[i];
            AABB box;
            for (int j = 0; j < 3; j++) {
                const Vector3 vs = f[i * 3 + j].snapped(Vector3(0.0001f, 0.0001f, 0.0001f));
                Map<Vector3, int>::Element* e = db.find(vs);
                int index;
                if (e) {
                    index = e->value();
                } else {
                    index = db.size();
                    db.insert(vs, index);
                }
                t.indices[j] = index;
                if (j == 0) {
                    box = AABB(vs, Vector3());
                } else {
                    box.expand_to(vs);
                }
            }
            t.normal = Face3(f[i * 3 + 0], f[i * 3 + 1], f[i * 3 + 2]).get_plane().normal;
            BVH& leaf = bw[i];
            leaf.aabb = box;
            leaf.center = box.position + box.size * 0.5f;
            leaf.left = -1;
            leaf.right = -1;
            leaf.face_index = i;
        }
    }

    if (vertices.resize(db.size()) != OK) return false;
    {
        PoolVector<Vector3>::Write vw = vertices.write();
        if (db.size() && !vw.ptr()) return false;
        for (const Map<Vector3, int>::Element* e = db.front(); e; e = e->next()) vw[e->value()] = e->key();
    }

    PoolVector<BVH*> order;
    if (order.resize(fc) != OK) return false;
    int max_alloc = fc;
    {
        PoolVector<BVH*>::Write ow = order.write();
        PoolVector<BVH>::Write bw = bvh.write();
        if (!ow.ptr() || !bw.ptr()) return false;
        for (int i = 0; i < fc; i++) ow[i] = &bw[i];
        max_depth = 0;
        _create_bvh(bw.ptr(), ow.ptr(), 0, fc, 1, max_depth, max_alloc);
    }
    return bvh.resize(max_alloc) == OK;
}

PoolVector<Face3> TriangleMesh::get_faces() const {
    if (!valid) return PoolVector<Face3>();
    PoolVector<Face3> faces;
    const int ts = triangles.size();
    if (faces.resize(ts) != OK) return PoolVector<Face3>();
    PoolVector<Face3>::Write w = faces.write();
    PoolVector<Triangle>::Read r = triangles.read();
    PoolVector<Vector3>::Read rv = vertices.read();
    if (!w.ptr()) return PoolVector<Face3>();
    for (int i = 0; i < ts; i++) {
        for (int j = 0; j < 3; j++) w[i].vertex[j] = rv[r[i].indices[j]];
    }
    return faces;
}

void TriangleMesh::get_indices(PoolVector<int>* r_triangles_indices) const {
    if (!valid) return;
    const int ts = triangles.size();
    if (r_triangles_indices->resize(ts * 3) != OK) return;
    PoolVector<int>::Write w = r_triangles_indices->write();
    PoolVector<Triangle>::Read r = triangles.read();
    if (!w.ptr()) return;
    for (int i = 0; i < ts; i++) {
        for (int j = 0; j < 3; j++) w[i * 3 + j] = r[i].indices[j];
    }
}
