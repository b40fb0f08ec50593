#include "core/math/triangulate.h"

real_t Triangulate::get_area(const Vector<Vector2>& p_contour) {
    const int n = p_contour.size();
    if (n == 0) return 0;
    const Vector2* c = p_contour.ptr();
    real_t a = 0;
    for (int p = n - 1, q = 0; q < n; p = q++) a += c[p].cross(c[q]);
    return a * 0.5f;
}

bool Triangulate::is_inside_triangle(real_t p_ax, real_t p_ay, real_t p_bx, real_t p_by, real_t p_cx, real_t p_cy,
                                     real_t p_px, real_t p_py, bool p_relaxed) {
    const real_t ax = p_cx - p_bx, ay = p_cy - p_by;
    const real_t bx = p_ax - p_cx, by = p_ay - p_cy;
    const real_t cx = p_bx - p_ax, cy = p_by - p_ay;
    const real_t apx = p_px - p_ax, apy = p_py - p_ay;
    const real_t bpx = p_px - p_bx, bpy = p_py - p_by;
    const real_t cpx = p_px - p_cx, cpy = p_py - p_cy;

    const real_t a_cross_bp = ax * bpy - ay * bpx;
    const real_t c_cross_ap = cx * apy - cy * apx;
    const real_t b_cross_cp = bx * cpy - by * cpx;

    if (p_relaxed) return a_cross_bp > 0 && b_cross_cp > 0 && c_cross_ap > 0;
    return a_cross_bp >= 0 && b_cross_cp >= 0 && c_cross_ap >= 0;
}

bool Triangulate::snip(const Vector<Vector2>& p_contour, int p_u, int p_v, int p_w, int p_n,
                       const Vector<int>& p_list, bool p_relaxed) {
    const Vector2* c = p_contour.ptr();
    const int* v = p_list.ptr();
    const Vector2 a = c[v[p_u]], b = c[v[p_v]], cc = c[v[p_w]];

    // Relaxed, a flat ear (or one turning clockwise by less than the margin) passes.
    const real_t threshold = p_relaxed ? -0.00001f : 0.00001f;
    if (threshold > (b.x - a.x) * (cc.y - a.y) - (b.y - a.y) * (cc.x - a.x)) return false;

    for (int p = 0; p < p_n; p++) {
        if (p == p_u || p == p_v || p == p_w) continue;
        const Vector2 pt = c[v[p]];
        if (is_inside_triangle(a.x, a.y, b.x, b.y, cc.x, cc.y, pt.x, pt.y, p_relaxed)) return false;
    }
    return true;
}

bool Triangulate::triangulate(const Vector<Vector2>& p_contour, Vector<int>& r_result) {
    const int n = p_contour.size();
    if (n < 3) return false;

    // The working list always runs counter-clockwise (y up).
    Vector<int> list;
    if (list.resize(n) != OK) return false;
    int* lw = list.ptrw();
    if (get_area(p_contour) > 0) {
        for (int i = 0; i < n; i++) lw[i] = i;
    } else {
        for (int i = 0; i < n; i++) lw[i] = (n - 1) - i;
    }

    int nv = n;
    int count = 2 * nv;
    bool relaxed = false;

    for (int v = nv - 1; nv > 2;) {
        if (count <= 0) {
            // Strict tests stalled: try once more accepting flat ears.
            if (relaxed) return false;
            relaxed = true;
            count = 2 * nv;
        }
        if (count > 0) count--;

        int u = v;
        if (nv <= u) u = 0;
        v = u + 1;
        if (nv <= v) v = 0;
        int w = v + 1;
        if (nv <= w) w = 0;

        if (snip(p_contour, u, v, w, nv, list, relaxed)) {
            const int* l = list.ptr();
            r_result.push_back(l[u]);
            r_result.push_back(l[v]);
            r_result.push_back(l[w]);
            list.remove(v);
            nv--;
            count = 2 * nv;
        }
    }
    return true;
}
