// A triangle mesh built from arbitrary points (NaN, infinities, repeated and
// degenerate faces) and queried: building and every query must finish
// without a crash or an out-of-range access.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/print_string.h"
#include "core/math/triangle_mesh.h"
#include "core/pool_vector.h"
#include "core/string_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        _print_error_enabled = false;
        return true;
    }();
    (void)ready;

    // The first 48 bytes are the query: a segment (or ray) and a box.
    if (size < 48) return 0;
    float q[12];
    memcpy(q, data, 48);
    data += 48;
    size -= 48;
    PoolVector<Vector3> points;
    while (size >= 12) {
        float v[3];
        memcpy(v, data, 12);
        data += 12;
        size -= 12;
        points.push_back(Vector3(v[0], v[1], v[2]));
    }

    Ref<TriangleMesh> mesh;
    mesh.instance();
    mesh->create(points);
    const Vector3 from(q[0], q[1], q[2]), to(q[3], q[4], q[5]);
    const AABB box(Vector3(q[6], q[7], q[8]), Vector3(q[9], q[10], q[11]));
    Vector3 p, n;
    mesh->intersect_segment(from, to, p, n);
    mesh->intersect_ray(from, to - from, p, n);
    mesh->get_area_normal(box);
    const Plane planes[6] = {Plane(Vector3(1, 0, 0), q[6] + q[9]), Plane(Vector3(-1, 0, 0), -q[6]),
                             Plane(Vector3(0, 1, 0), q[7] + q[10]), Plane(Vector3(0, -1, 0), -q[7]),
                             Plane(Vector3(0, 0, 1), q[8] + q[11]), Plane(Vector3(0, 0, -1), -q[8])};
    const Vector3 corners[2] = {box.position, box.position + box.size};
    mesh->intersect_convex_shape(planes, 6, corners, 2);
    mesh->inside_convex_shape(planes, 6, corners, 2, from);
    PoolVector<int> indices;
    mesh->get_indices(&indices);
    const PoolVector<Face3> faces = mesh->get_faces();
    for (int i = 0; i < indices.size(); i++) {
        if (indices[i] < 0 || indices[i] >= mesh->get_vertex_count()) __builtin_trap();
    }
    if (mesh->is_valid() && faces.size() * 3 != points.size()) __builtin_trap();
    return 0;
}
