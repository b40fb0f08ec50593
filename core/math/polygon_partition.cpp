#include "core/math/polygon_partition.h"

namespace {

bool partition_is_convex(const Vector2& p1, const Vector2& p2, const Vector2& p3) {
    const real_t tmp = (p3.y - p1.y) * (p2.x - p1.x) - (p3.x - p1.x) * (p2.y - p1.y);
    return tmp > 0;
}

bool partition_is_reflex(const Vector2& p1, const Vector2& p2, const Vector2& p3) {
    const real_t tmp = (p3.y - p1.y) * (p2.x - p1.x) - (p3.x - p1.x) * (p2.y - p1.y);
    return tmp < 0;
}

// Strictly inside the counter-clockwise triangle.
// Inside or on the border of the counter-clockwise triangle.
bool partition_is_inside_or_on(const Vector2& p1, const Vector2& p2, const Vector2& p3, const Vector2& p) {
    return !partition_is_reflex(p1, p2, p) && !partition_is_reflex(p2, p3, p) && !partition_is_reflex(p3, p1, p);
}

struct EarVertex {
    Vector2 p;
    int prev = -1;
    int next = -1;
    bool active = true;
    bool convex = false;
    bool ear = false;
    real_t angle = 0;
};

void partition_update_vertex(EarVertex* p_v, int p_i, int p_count) {
    EarVertex& v = p_v[p_i];
    const Vector2& a = p_v[v.prev].p;
    const Vector2& b = p_v[v.next].p;
    v.convex = partition_is_convex(a, v.p, b);
    const Vector2 vec1 = (a - v.p).normalized();
    const Vector2 vec2 = (b - v.p).normalized();
    v.angle = vec1.x * vec2.x + vec1.y * vec2.y;
    v.ear = false;
    if (!v.convex) return;
    v.ear = true;
    // Only a corner that is not convex can block an ear. One lying on the
    // ear's border blocks it too: clipping the ear would leave that corner
    // on the new edge and the rest of the polygon crossing itself.
    for (int i = 0; i < p_count; i++) {
        const EarVertex& o = p_v[i];
        if (!o.active || i == p_i || i == v.prev || i == v.next) continue;
        if (o.p == v.p || o.p == a || o.p == b) continue;
        if (partition_is_convex(p_v[o.prev].p, o.p, p_v[o.next].p)) continue;
        if (partition_is_inside_or_on(a, v.p, b, o.p)) {
            v.ear = false;
            return;
        }
    }
}

Vector<Vector2> partition_triangle(const Vector2& p_a, const Vector2& p_b, const Vector2& p_c) {
    Vector<Vector2> t;
    t.push_back(p_a);
    t.push_back(p_b);
    t.push_back(p_c);
    return t;
}

}  // namespace

PolygonPartition::Orientation PolygonPartition::get_orientation(const Vector<Vector2>& p_polygon) {
    const int n = p_polygon.size();
    const Vector2* p = p_polygon.ptr();
    real_t area = 0;
    for (int i1 = 0; i1 < n; i1++) {
        const int i2 = i1 + 1 == n ? 0 : i1 + 1;
        area += p[i1].x * p[i2].y - p[i1].y * p[i2].x;
    }
    if (area > 0) return ORIENTATION_CCW;
    if (area < 0) return ORIENTATION_CW;
    return ORIENTATION_NONE;
}

void PolygonPartition::set_orientation(Vector<Vector2>& r_polygon, Orientation p_orientation) {
    const Orientation current = get_orientation(r_polygon);
    if (current != ORIENTATION_NONE && current != p_orientation) r_polygon.invert();
}

bool PolygonPartition::triangulate_ec(const Vector<Vector2>& p_polygon, Vector<Vector<Vector2>>& r_triangles) {
    const int n = p_polygon.size();
    if (n < 3) return false;
    if (n == 3) {
        r_triangles.push_back(p_polygon);
        return true;
    }
    Vector<EarVertex> storage;
    if (storage.resize(n) != OK) return false;
    EarVertex* v = storage.ptrw();
    for (int i = 0; i < n; i++) {
        v[i].p = p_polygon[i];
        v[i].next = i == n - 1 ? 0 : i + 1;
        v[i].prev = i == 0 ? n - 1 : i - 1;
    }
    for (int i = 0; i < n; i++) partition_update_vertex(v, i, n);

    for (int step = 0; step < n - 3; step++) {
        int ear = -1;
        for (int j = 0; j < n; j++) {
            if (!v[j].active || !v[j].ear) continue;
            if (ear == -1 || v[j].angle > v[ear].angle) ear = j;
        }
        if (ear == -1) return false;
        r_triangles.push_back(partition_triangle(v[v[ear].prev].p, v[ear].p, v[v[ear].next].p));
        v[ear].active = false;
        v[v[ear].prev].next = v[ear].next;
        v[v[ear].next].prev = v[ear].prev;
        if (step == n - 4) break;
        partition_update_vertex(v, v[ear].prev, n);
        partition_update_vertex(v, v[ear].next, n);
    }
    for (int i = 0; i < n; i++) {
        if (!v[i].active) continue;
        r_triangles.push_back(partition_triangle(v[v[i].prev].p, v[i].p, v[v[i].next].p));
        break;
    }
    return true;
}

static bool partition_has_reflex_corner(const Vector<Vector2>& p_polygon) {
    const int n = p_polygon.size();
    for (int i = 0; i < n; i++) {
        const Vector2& prev = p_polygon[i == 0 ? n - 1 : i - 1];
        const Vector2& next = p_polygon[i == n - 1 ? 0 : i + 1];
        if (partition_is_reflex(prev, p_polygon[i], next)) return true;
    }
    return false;
}

// Merges the triangles across shared diagonals while both ends stay convex.
static void partition_merge_pieces(Vector<Vector<Vector2>>& r_pieces) {
    for (int t1 = 0; t1 < r_pieces.size(); t1++) {
        for (int i11 = 0; i11 < r_pieces[t1].size(); i11++) {
            const Vector<Vector2>& poly1 = r_pieces[t1];
            const int n1 = poly1.size();
            const Vector2 d1 = poly1[i11];
            const int i12 = (i11 + 1) % n1;
            const Vector2 d2 = poly1[i12];

            int t2 = -1, i21 = -1, i22 = -1;
            for (int t = t1 + 1; t < r_pieces.size() && t2 < 0; t++) {
                const Vector<Vector2>& poly2 = r_pieces[t];
                for (int j = 0; j < poly2.size(); j++) {
                    if (poly2[j] != d2 || poly2[(j + 1) % poly2.size()] != d1) continue;
                    t2 = t;
                    i21 = j;
                    i22 = (j + 1) % poly2.size();
                    break;
                }
            }
            if (t2 < 0) continue;
            const Vector<Vector2>& poly2 = r_pieces[t2];
            const int n2 = poly2.size();

            if (!partition_is_convex(poly1[i11 == 0 ? n1 - 1 : i11 - 1], poly1[i11], poly2[(i22 + 1) % n2])) continue;
            if (!partition_is_convex(poly2[i21 == 0 ? n2 - 1 : i21 - 1], poly1[i12], poly1[(i12 + 1) % n1])) continue;

            Vector<Vector2> merged;
            for (int j = i12; j != i11; j = (j + 1) % n1) merged.push_back(poly1[j]);
            for (int j = i22; j != i21; j = (j + 1) % n2) merged.push_back(poly2[j]);
            r_pieces.remove(t2);
            r_pieces.writer[t1] = merged;
            i11 = -1;
        }
    }
}

bool PolygonPartition::convex_partition_hm(const Vector<Vector<Vector2>>& p_polygons,
                                           Vector<Vector<Vector2>>& r_parts) {
    for (int p = 0; p < p_polygons.size(); p++) {
        const Vector<Vector2>& poly = p_polygons[p];
        if (!partition_has_reflex_corner(poly)) {
            r_parts.push_back(poly);
            continue;
        }
        Vector<Vector<Vector2>> pieces;
        if (!triangulate_ec(poly, pieces)) return false;
        partition_merge_pieces(pieces);
        for (int i = 0; i < pieces.size(); i++) r_parts.push_back(pieces[i]);
    }
    return true;
}
