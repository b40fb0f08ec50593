// Running the hull builder and exporting its half-edge structure as arrays
// and as a Geometry::MeshData.

#include "core/math/convex_hull.h"

#include <cmath>

#include "core/math/convex_hull_internal.h"

namespace {

// Whether the lattice set-up can take the points: every coordinate finite
// and every extent finite (a float to integer conversion of anything else
// is undefined).
bool convex_hull_points_usable(const Vector3* p_points, int32_t p_count) {
    Vector3 min = p_points[0];
    Vector3 max = p_points[0];
    for (int32_t i = 0; i < p_count; i++) {
        for (int axis = 0; axis < 3; axis++) {
            const float c = p_points[i][axis];
            if (!std::isfinite(c)) return false;
            if (c < min[axis]) min[axis] = c;
            if (c > max[axis]) max[axis] = c;
        }
    }
    const Vector3 size = max - min;
    return std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z);
}

// The output index of a vertex, numbering it on first meeting.
int32_t convex_hull_vertex_index(ConvexHullInternal::Vertex* p_vertex,
                                 LocalVector<ConvexHullInternal::Vertex*>& r_vertices) {
    if (p_vertex->mark < 0) {
        p_vertex->mark = int32_t(r_vertices.size());
        r_vertices.push_back(p_vertex);
    }
    return p_vertex->mark;
}

} // namespace

float ConvexHullComputer::compute(const Vector3* p_coords, int32_t p_count, float p_shrink, float p_shrink_clamp) {
    vertices.clear();
    edges.clear();
    faces.clear();
    if (p_count <= 0) return 0;
    ERR_FAIL_COND_V_MSG(!convex_hull_points_usable(p_coords, p_count), 0,
                        "Convex hull points must have finite coordinates and extents.");

    ConvexHullInternal hull;
    hull.compute(p_coords, p_count);

    float shift = 0;
    if (p_shrink > 0) {
        shift = hull.shrink(p_shrink, p_shrink_clamp);
        if (shift < 0) return shift;
    }

    LocalVector<ConvexHullInternal::Vertex*> old_vertices;
    if (hull.vertex_list) convex_hull_vertex_index(hull.vertex_list, old_vertices);
    // The list grows while it is walked: targets are numbered as they are met.
    for (uint32_t copied = 0; copied < old_vertices.size(); copied++) {
        ConvexHullInternal::Vertex* v = old_vertices[copied];
        vertices.push_back(hull.get_coordinates(v));
        ConvexHullInternal::Edge* first_edge = v->edges;
        if (!first_edge) continue;
        int32_t first_copy = -1;
        int32_t prev_copy = -1;
        ConvexHullInternal::Edge* e = first_edge;
        do {
            if (e->mark < 0) {
                const int32_t s = int32_t(edges.size());
                edges.push_back(HalfEdge());
                edges.push_back(HalfEdge());
                e->mark = s;
                e->reverse->mark = s + 1;
                edges[uint32_t(s)].reverse = 1;
                edges[uint32_t(s)].target_vertex = convex_hull_vertex_index(e->target, old_vertices);
                edges[uint32_t(s + 1)].reverse = -1;
                edges[uint32_t(s + 1)].target_vertex = int32_t(copied);
            }
            if (prev_copy >= 0) {
                edges[uint32_t(e->mark)].next = prev_copy - e->mark;
            } else {
                first_copy = e->mark;
            }
            prev_copy = e->mark;
            e = e->next;
        } while (e != first_edge);
        edges[uint32_t(first_copy)].next = prev_copy - first_copy;
    }

    for (uint32_t i = 0; i < old_vertices.size(); i++) {
        ConvexHullInternal::Edge* first_edge = old_vertices[i]->edges;
        if (!first_edge) continue;
        ConvexHullInternal::Edge* e = first_edge;
        do {
            if (e->mark >= 0) {
                faces.push_back(e->mark);
                ConvexHullInternal::Edge* f = e;
                do {
                    f->mark = -1;
                    f = f->reverse->prev;
                } while (f != e);
            }
            e = e->next;
        } while (e != first_edge);
    }
    return shift;
}

Error ConvexHullComputer::convex_hull(const Vector3* p_points, int32_t p_point_count, Geometry::MeshData& r_mesh) {
    r_mesh = Geometry::MeshData();
    if (p_point_count == 0) return FAILED;
    if (p_point_count > 0) {
        ERR_FAIL_COND_V_MSG(!convex_hull_points_usable(p_points, p_point_count), FAILED,
                            "Convex hull points must have finite coordinates and extents.");
    }

    ConvexHullComputer ch;
    ch.compute(p_points, p_point_count, -1.0f, -1.0f);

    r_mesh.vertices = ch.vertices;

    // Each undirected edge once, from its lower to its higher vertex index.
    r_mesh.edges.resize(int(ch.edges.size() / 2));
    uint32_t edges_copied = 0;
    for (uint32_t i = 0; i < ch.edges.size(); i++) {
        const uint32_t a = uint32_t(ch.edges[i].get_source_vertex());
        const uint32_t b = uint32_t(ch.edges[i].get_target_vertex());
        if (a < b) {
            ERR_BREAK(edges_copied >= (uint32_t)r_mesh.edges.size());
            r_mesh.edges.writer[int(edges_copied)].vertex_a = int(a);
            r_mesh.edges.writer[int(edges_copied)].vertex_b = int(b);
            edges_copied++;
        }
    }
    if (edges_copied != uint32_t(r_mesh.edges.size())) ERR_PRINT("Invalid edge count.");

    r_mesh.faces.resize(int(ch.faces.size()));
    for (uint32_t i = 0; i < ch.faces.size(); i++) {
        const HalfEdge* e_start = &ch.edges[uint32_t(ch.faces[i])];
        const HalfEdge* e = e_start;
        Geometry::MeshData::Face& face = r_mesh.faces.writer[int(i)];
        do {
            face.indices.push_back(e->get_target_vertex());
            e = e->get_next_edge_of_face();
        } while (e != e_start);

        const int count = face.indices.size();
        if (count < 3) {
            WARN_PRINT("Too few vertices per face.");
            continue;
        }
        // The face runs clockwise seen from outside: all but the first reversed.
        for (int k = 1; k < count - k; k++) {
            const int t = face.indices[k];
            face.indices.writer[k] = face.indices[count - k];
            face.indices.writer[count - k] = t;
        }
        const Vector3& p0 = r_mesh.vertices[face.indices[0]];
        const Vector3& p1 = r_mesh.vertices[face.indices[1]];
        const Vector3& p2 = r_mesh.vertices[face.indices[2]];
        Vector3 normal = (p0 - p2).cross(p0 - p1);
        normal.normalize();
        face.plane = Plane(normal, normal.dot(p0));
    }
    return OK;
}

Error ConvexHullComputer::convex_hull(const Vector<Vector3>& p_points, Geometry::MeshData& r_mesh) {
    return convex_hull(p_points.ptr(), p_points.size(), r_mesh);
}

Error ConvexHullComputer::convex_hull(const PoolVector<Vector3>& p_points, Geometry::MeshData& r_mesh) {
    PoolVector<Vector3>::Read r = p_points.read();
    return convex_hull(r.ptr(), r.ptr() ? p_points.size() : 0, r_mesh);
}
