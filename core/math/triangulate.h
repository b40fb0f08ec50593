#pragma once

// Ear clipping of a simple 2D polygon into triangles given as triples of
// corner indices. The ear tests start strict; when clipping stalls (runs of
// collinear corners, say) they are relaxed once so that flat triangles are
// accepted rather than the whole polygon refused.

#include "core/math/vector2.h"
#include "core/vector.h"

class Triangulate {
public:
    // Signed area; positive when the corners run counter-clockwise (y up).
    static real_t get_area(const Vector<Vector2>& p_contour);

    // Strict: a point on an edge or corner counts as inside. Relaxed: it does not.
    static bool is_inside_triangle(real_t p_ax, real_t p_ay, real_t p_bx, real_t p_by, real_t p_cx, real_t p_cy,
                                   real_t p_px, real_t p_py, bool p_relaxed);

    // Whether the working-list corners at u, v, w form a clippable ear.
    static bool snip(const Vector<Vector2>& p_contour, int p_u, int p_v, int p_w, int p_n, const Vector<int>& p_list,
                     bool p_relaxed);

    // Appends one index triple per triangle to r_result (not cleared). On
    // failure the triples clipped before the stall stay appended.
    static bool triangulate(const Vector<Vector2>& p_contour, Vector<int>& r_result);
};
