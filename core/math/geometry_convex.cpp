#include "core/map.h"
#include "core/math/geometry.h"
#include "core/math/math_funcs.h"

namespace {

// The side normal of longitude i of n around the axis.
Vector3 geometry_side_normal(int p_i, int p_count, int p_axis) {
    const real_t angle = float(p_i) * 6.2831855f / float(p_count);
    Vector3 n;
    n[(p_axis + 1) % 3] = Math::cos(angle);
    n[(p_axis + 2) % 3] = Math::sin(angle);
    return n;
}

Vector3 geometry_axis_vector(int p_axis) {
    Vector3 v;
    v[p_axis] = 1;
    return v;
}

// Both polar caps of a ring-and-longitude plane set, for the sphere (no
// offset) and the capsule (caps offset along the axis).
PoolVector<Plane> geometry_rounded_planes(real_t p_radius, real_t p_half_height, int p_longitudes, int p_lats,
                                          int p_axis) {
    PoolVector<Plane> planes;
    const Vector3 axis = geometry_axis_vector(p_axis);
    Vector3 mirror(1, 1, 1);
    mirror[p_axis] = -1;
    for (int i = 0; i < p_longitudes; i++) {
        const Vector3 side = geometry_side_normal(i, p_longitudes, p_axis);
        planes.push_back(Plane(side, p_radius));
        for (int j = 1; j <= p_lats; j++) {
            const real_t t = float(j) / float(p_lats);
            const Vector3 dir = (side + (axis - side) * t).normalized();
            const Vector3 pos = dir * p_radius + axis * p_half_height;
            planes.push_back(Plane(pos, dir));
            planes.push_back(Plane(pos * mirror, dir * mirror));
        }
    }
    return planes;
}

// Clips the polygon against the plane, keeping the part behind it.
Vector<Vector3> geometry_clip_polygon(const Vector<Vector3>& p_polygon, const Plane& p_plane) {
    Vector<Vector3> out;
    const int n = p_polygon.size();
    for (int k = 0; k < n; k++) {
        const Vector3& a = p_polygon[k];
        const Vector3& b = p_polygon[(k + 1) % n];
        const real_t da = p_plane.normal.dot(a) - p_plane.d;
        const real_t db = p_plane.normal.dot(b) - p_plane.d;
        if (da <= 0) out.push_back(a);
        if (da * db < 0) {
            const real_t den = p_plane.normal.dot(b - a);
            if (Math::abs(den) >= 0.00001f) out.push_back(a + (b - a) * (-da / den));
        }
    }
    return out;
}

int geometry_find_or_add_vertex(Vector<Vector3>& r_vertices, const Vector3& p_point) {
    for (int i = 0; i < r_vertices.size(); i++) {
        if (r_vertices[i].distance_to(p_point) < 0.001f) return i;
    }
    r_vertices.push_back(p_point);
    return r_vertices.size() - 1;
}

void geometry_add_edge(Vector<Geometry::MeshData::Edge>& r_edges, int p_a, int p_b) {
    for (int i = 0; i < r_edges.size(); i++) {
        const Geometry::MeshData::Edge& e = r_edges[i];
        if ((e.vertex_a == p_a && e.vertex_b == p_b) || (e.vertex_a == p_b && e.vertex_b == p_a)) return;
    }
    Geometry::MeshData::Edge e;
    e.vertex_a = p_a;
    e.vertex_b = p_b;
    r_edges.push_back(e);
}

}  // namespace

PoolVector<Plane> Geometry::build_box_planes(const Vector3& p_extents) {
    PoolVector<Plane> planes;
    planes.push_back(Plane(Vector3(1, 0, 0), p_extents.x));
    planes.push_back(Plane(Vector3(-1, 0, 0), p_extents.x));
    planes.push_back(Plane(Vector3(0, 1, 0), p_extents.y));
    planes.push_back(Plane(Vector3(0, -1, 0), p_extents.y));
    planes.push_back(Plane(Vector3(0, 0, 1), p_extents.z));
    planes.push_back(Plane(Vector3(0, 0, -1), p_extents.z));
    return planes;
}

PoolVector<Plane> Geometry::build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides,
                                                  Vector3::Axis p_axis) {
    ERR_FAIL_INDEX_V(p_axis, 3, PoolVector<Plane>());
    PoolVector<Plane> planes;
    for (int i = 0; i < p_sides; i++) planes.push_back(Plane(geometry_side_normal(i, p_sides, p_axis), p_radius));
    const Vector3 axis = geometry_axis_vector(p_axis);
    planes.push_back(Plane(axis, p_height * 0.5f));
    planes.push_back(Plane(-axis, p_height * 0.5f));
    return planes;
}

PoolVector<Plane> Geometry::build_sphere_planes(real_t p_radius, int p_lats, int p_lons, Vector3::Axis p_axis) {
    ERR_FAIL_INDEX_V(p_axis, 3, PoolVector<Plane>());
    return geometry_rounded_planes(p_radius, 0, p_lons, p_lats, p_axis);
}

PoolVector<Plane> Geometry::build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats,
                                                 Vector3::Axis p_axis) {
    ERR_FAIL_INDEX_V(p_axis, 3, PoolVector<Plane>());
    return geometry_rounded_planes(p_radius, p_height * 0.5f, p_sides, p_lats, p_axis);
}

Geometry::MeshData Geometry::build_convex_mesh(const PoolVector<Plane>& p_planes) {
    // Half the side of the square each face starts from.
    constexpr real_t FACE_START_EXTENT = 1024;
    MeshData mesh;
    const int count = p_planes.size();
    PoolVector<Plane>::Read r = p_planes.read();
    for (int i = 0; i < count; i++) {
        const Plane& p = r[i];
        Vector3 ref(0, 1, 0);
        if (Math::abs(p.normal.dot(ref)) > 0.95f) ref = Vector3(0, 0, 1);
        const Vector3 right = p.normal.cross(ref).normalized();
        const Vector3 up = p.normal.cross(right).normalized();
        const Vector3 centre = p.get_any_point();

        Vector<Vector3> polygon;
        polygon.push_back(centre - up * FACE_START_EXTENT + right * FACE_START_EXTENT);
        polygon.push_back(centre - up * FACE_START_EXTENT - right * FACE_START_EXTENT);
        polygon.push_back(centre + up * FACE_START_EXTENT - right * FACE_START_EXTENT);
        polygon.push_back(centre + up * FACE_START_EXTENT + right * FACE_START_EXTENT);

        for (int j = 0; j < count; j++) {
            if (j == i) continue;
            const Plane& q = r[j];
            if (q.normal.dot(p.normal) > 0.95f) continue;
            if (polygon.size() < 3) break;
            polygon = geometry_clip_polygon(polygon, q);
        }
        if (polygon.size() < 3) continue;

        MeshData::Face face;
        face.plane = p;
        for (int k = 0; k < polygon.size(); k++) face.indices.push_back(geometry_find_or_add_vertex(mesh.vertices, polygon[k]));
        mesh.faces.push_back(face);
        const int ic = face.indices.size();
        for (int k = 0; k < ic; k++) geometry_add_edge(mesh.edges, face.indices[k], face.indices[(k + 1) % ic]);
    }
    return mesh;
}

Vector<Vector3> Geometry::compute_convex_mesh_points(const Plane* p_planes, int p_plane_count, real_t p_epsilon) {
    Vector<Vector3> points;
    for (int i = p_plane_count - 1; i >= 0; i--) {
        for (int j = i - 1; j >= 0; j--) {
            for (int k = j - 1; k >= 0; k--) {
                Vector3 point;
                if (!p_planes[i].intersect_3(p_planes[j], p_planes[k], &point)) continue;
                bool excluded = false;
                for (int n = 0; n < p_plane_count; n++) {
                    if (n == i || n == j || n == k) continue;
                    if (p_planes[n].normal.dot(point) - p_planes[n].d > p_epsilon) {
                        excluded = true;
                        break;
                    }
                }
                if (!excluded) points.push_back(point);
            }
        }
    }
    return points;
}

bool Geometry::segment_intersects_convex(const Vector3& p_from, const Vector3& p_to, const Plane* p_planes,
                                         int p_plane_count) {
    const Vector3 rel = p_to - p_from;
    const real_t len = rel.length();
    if (len < 0.00001f) return false;
    const Vector3 dir = rel / len;
    real_t min = -1e20f, max = 1e20f;
    int min_index = -1;
    for (int i = 0; i < p_plane_count; i++) {
        const Plane& p = p_planes[i];
        const real_t den = p.normal.dot(dir);
        if (Math::abs(den) <= 0.00001f) {
            // Running along a plane from outside it never enters the region;
            // skipping such a plane would let a segment beside the region
            // count as crossing it.
            if (p.distance_to(p_from) > 0) return false;
            continue;
        }
        const real_t dist = -p.distance_to(p_from) / den;
        if (den > 0) {
            if (dist < max) max = dist;
        } else if (dist > min) {
            min = dist;
            min_index = i;
        }
    }
    return min < max && min >= 0 && min <= len && min_index != -1;
}

static bool geometry_point_inside_planes(const Vector3& p_point, const Vector<Plane>& p_planes) {
    for (int i = 0; i < p_planes.size(); i++) {
        if (p_planes[i].normal.dot(p_point) > p_planes[i].d) return false;
    }
    return true;
}

bool Geometry::convex_hull_intersects_convex_hull(const Plane* p_planes_a, int p_plane_count_a,
                                                  const Plane* p_planes_b, int p_plane_count_b) {
    if (p_plane_count_a <= 0 || p_plane_count_b <= 0) return false;
    PoolVector<Plane> pa, pb;
    Vector<Plane> va, vb;
    for (int i = 0; i < p_plane_count_a; i++) {
        pa.push_back(p_planes_a[i]);
        va.push_back(p_planes_a[i]);
    }
    for (int i = 0; i < p_plane_count_b; i++) {
        pb.push_back(p_planes_b[i]);
        vb.push_back(p_planes_b[i]);
    }
    const MeshData a = build_convex_mesh(pa);
    const MeshData b = build_convex_mesh(pb);
    if (a.vertices.size() == 0 || b.vertices.size() == 0) return false;

    for (int i = 0; i < b.vertices.size(); i++) {
        if (geometry_point_inside_planes(b.vertices[i], va)) return true;
    }
    for (int i = 0; i < a.vertices.size(); i++) {
        if (geometry_point_inside_planes(a.vertices[i], vb)) return true;
    }
    for (int i = 0; i < a.edges.size(); i++) {
        const MeshData::Edge& e = a.edges[i];
        if (segment_intersects_convex(a.vertices[e.vertex_a], a.vertices[e.vertex_b], p_planes_b, p_plane_count_b))
            return true;
    }
    for (int i = 0; i < b.edges.size(); i++) {
        const MeshData::Edge& e = b.edges[i];
        if (segment_intersects_convex(b.vertices[e.vertex_a], b.vertices[e.vertex_b], p_planes_a, p_plane_count_a))
            return true;
    }
    return false;
}

real_t Geometry::calculate_convex_hull_volume(const MeshData& p_md) {
    const int vc = p_md.vertices.size();
    if (vc == 0) return 0;
    Vector3 sum;
    for (int i = 0; i < vc; i++) sum += p_md.vertices[i];
    const Vector3 centre(sum.x / float(vc), sum.y / float(vc), sum.z / float(vc));

    real_t total = 0;
    for (int f = 0; f < p_md.faces.size(); f++) {
        const Vector<int>& ind = p_md.faces[f].indices;
        real_t height = 0, area = 0;
        bool bad_index = false;
        for (int c = 0; c + 2 < ind.size(); c++) {
            const int i0 = ind[0], i1 = ind[c + 1], i2 = ind[c + 2];
            // An index outside the vertices breaks the record's promise: leave the face out.
            if (i0 < 0 || i0 >= vc || i1 < 0 || i1 >= vc || i2 < 0 || i2 >= vc) {
                bad_index = true;
                break;
            }
            const Vector3& t0 = p_md.vertices[i0];
            const Vector3& t1 = p_md.vertices[i1];
            const Vector3& t2 = p_md.vertices[i2];
            if (c == 0) {
                const Vector3 normal = (t0 - t2).cross(t0 - t1).normalized();
                height = normal.dot(t0) - normal.dot(centre);
            }
            area += (t1 - t0).cross(t2 - t0).length();
        }
        if (!bad_index) total += area * height;
    }
    return total * 0.16666667f;
}

real_t Geometry::find_polygon_area(const Vector3* p_vertices, int p_count) {
    if (!p_vertices || p_count < 3) return 0;
    real_t sum = 0;
    for (int i = 2; i < p_count; i++) {
        sum += (p_vertices[i - 1] - p_vertices[0]).cross(p_vertices[i] - p_vertices[0]).length();
    }
    return sum * 0.5f;
}

void Geometry::MeshData::optimize_vertices() {
    Map<int, int> vtx_remap;
    const int vc = vertices.size();
    auto remap = [&](int p_old) {
        Map<int, int>::Element* e = vtx_remap.find(p_old);
        if (e) return e->value();
        const int idx = vtx_remap.size();
        vtx_remap.insert(p_old, idx);
        return idx;
    };
    for (int i = 0; i < faces.size(); i++) {
        Face& f = faces.writer[i];
        for (int j = 0; j < f.indices.size(); j++) f.indices.writer[j] = remap(f.indices[j]);
    }
    for (int i = 0; i < edges.size(); i++) {
        Edge& e = edges.writer[i];
        e.vertex_a = remap(e.vertex_a);
        e.vertex_b = remap(e.vertex_b);
    }
    Vector<Vector3> new_vertices;
    new_vertices.resize(vtx_remap.size());
    for (const Map<int, int>::Element* e = vtx_remap.front(); e; e = e->next()) {
        // An index naming no vertex keeps its slot, as the origin.
        new_vertices.writer[e->value()] = (e->key() >= 0 && e->key() < vc) ? vertices[e->key()] : Vector3();
    }
    vertices = new_vertices;
}
