// Construction of the hull by divide and conquer: the sorted run of lattice
// vertices is split in two, each half's hull is built, and the two are
// merged by wrapping a band of new faces around both, plane by plane.
//
// Outline rings (a hull's projection onto the lattice xy-plane) run
// counter-clockwise through `next`; the half-edges leaving a vertex turn
// counter-clockwise through `next` seen from outside; a face's boundary is
// followed from a half-edge h to h.reverse.prev. Inside a merge, a
// half-edge whose mark is greater than merge_stamp existed before it.

#include "core/math/convex_hull_internal.h"

using Vertex = ConvexHullInternal::Vertex;
using Edge = ConvexHullInternal::Edge;
using Point32 = ConvexHullInternal::Point32;
using Point64 = ConvexHullInternal::Point64;
using Rational64 = ConvexHullInternal::Rational64;

void ConvexHullInternal::compute_internal(int p_start, int p_end, IntermediateHull& r_result) {
    const int n = p_end - p_start;
    if (n <= 0) {
        r_result = IntermediateHull();
        return;
    }
    Vertex* v = sorted_vertices[uint32_t(p_start)];
    if (n == 2) {
        Vertex* w = sorted_vertices[uint32_t(p_start + 1)];
        if (v->point != w->point) {
            const int32_t dx = v->point.x - w->point.x;
            const int32_t dy = v->point.y - w->point.y;
            if (dx == 0 && dy == 0) {
                // One above the other: the outline holds the lower one alone.
                if (v->point.z > w->point.z) {
                    Vertex* t = w;
                    w = v;
                    v = t;
                }
                v->next = v;
                v->prev = v;
                r_result.min_xy = r_result.max_xy = r_result.min_yx = r_result.max_yx = v;
            } else {
                v->next = w;
                v->prev = w;
                w->next = v;
                w->prev = v;
                if (dx < 0) {
                    r_result.min_xy = v;
                    r_result.max_xy = w;
                    if (dy > 0) {
                        r_result.min_yx = w;
                        r_result.max_yx = v;
                    } else {
                        r_result.min_yx = v;
                        r_result.max_yx = w;
                    }
                } else if (dx > 0) {
                    r_result.min_xy = w;
                    r_result.max_xy = v;
                    if (dy < 0) {
                        r_result.min_yx = v;
                        r_result.max_yx = w;
                    } else {
                        r_result.min_yx = w;
                        r_result.max_yx = v;
                    }
                } else if (dy < 0) {
                    r_result.min_xy = r_result.min_yx = v;
                    r_result.max_xy = r_result.max_yx = w;
                } else {
                    r_result.min_xy = r_result.min_yx = w;
                    r_result.max_xy = r_result.max_yx = v;
                }
            }
            add_edge_pair_alone(v, w);
            return;
        }
        // The same lattice point twice: one vertex.
    }
    if (n <= 2) {
        v->edges = nullptr;
        v->next = v;
        v->prev = v;
        r_result.min_xy = r_result.max_xy = r_result.min_yx = r_result.max_yx = v;
        return;
    }

    const int split0 = p_start + n / 2;
    // Copies of the left half's last point are skipped: coinciding lattice
    // points become one vertex.
    const Point32 p = sorted_vertices[uint32_t(split0 - 1)]->point;
    int split1 = split0;
    while (split1 < p_end && sorted_vertices[uint32_t(split1)]->point == p) split1++;
    compute_internal(p_start, split0, r_result);
    IntermediateHull hull1;
    compute_internal(split1, p_end, hull1);
    merge(r_result, hull1);
}

// --- Joining the outlines -------------------------------------------------------------------------

bool ConvexHullInternal::merge_projection(IntermediateHull& p_h0, IntermediateHull& p_h1, Vertex*& r_c0,
                                          Vertex*& r_c1) {
    Vertex* v0 = p_h0.max_yx;
    Vertex* v1 = p_h1.min_yx;
    if (v0->point.x == v1->point.x && v0->point.y == v1->point.y) {
        Vertex* v1p = v1->prev;
        if (v1p == v1) {
            // The right hull stands on one outline position, right above the
            // left hull's top: no bridge in the projection.
            r_c0 = v0;
            r_c1 = v1->edges ? v1->edges->target : v1;
            return false;
        }
        Vertex* v1n = v1->next;
        v1p->next = v1n;
        v1n->prev = v1p;
        if (v1 == p_h1.min_xy) {
            const bool next_first =
                    v1n->point.x < v1p->point.x || (v1n->point.x == v1p->point.x && v1n->point.y < v1p->point.y);
            p_h1.min_xy = next_first ? v1n : v1p;
        }
        if (v1 == p_h1.max_xy) {
            const bool next_last =
                    v1n->point.x > v1p->point.x || (v1n->point.x == v1p->point.x && v1n->point.y > v1p->point.y);
            p_h1.max_xy = next_last ? v1n : v1p;
        }
    }

    v0 = p_h0.max_xy;
    v1 = p_h1.max_xy;
    Vertex* v00 = nullptr;
    Vertex* v10 = nullptr;
    int32_t sign = 1;
    for (int side = 0; side <= 1; side++) {
        int32_t dx = (v1->point.x - v0->point.x) * sign;
        if (dx > 0) {
            while (true) {
                const int32_t dy = v1->point.y - v0->point.y;
                Vertex* w0 = side ? v0->next : v0->prev;
                if (w0 != v0) {
                    const int32_t dx0 = (w0->point.x - v0->point.x) * sign;
                    const int32_t dy0 = w0->point.y - v0->point.y;
                    if (dy0 <= 0 && (dx0 == 0 || (dx0 < 0 && dy0 * dx <= dy * dx0))) {
                        v0 = w0;
                        dx = (v1->point.x - v0->point.x) * sign;
                        continue;
                    }
                }
                Vertex* w1 = side ? v1->next : v1->prev;
                if (w1 != v1) {
                    const int32_t dx1 = (w1->point.x - v1->point.x) * sign;
                    const int32_t dy1 = w1->point.y - v1->point.y;
                    const int32_t dxn = (w1->point.x - v0->point.x) * sign;
                    if (dxn > 0 && dy1 < 0 && (dx1 == 0 || (dx1 < 0 && dy1 * dx < dy * dx1))) {
                        v1 = w1;
                        dx = dxn;
                        continue;
                    }
                }
                break;
            }
        } else if (dx < 0) {
            while (true) {
                const int32_t dy = v1->point.y - v0->point.y;
                Vertex* w1 = side ? v1->prev : v1->next;
                if (w1 != v1) {
                    const int32_t dx1 = (w1->point.x - v1->point.x) * sign;
                    const int32_t dy1 = w1->point.y - v1->point.y;
                    if (dy1 >= 0 && (dx1 == 0 || (dx1 < 0 && dy1 * dx <= dy * dx1))) {
                        v1 = w1;
                        dx = (v1->point.x - v0->point.x) * sign;
                        continue;
                    }
                }
                Vertex* w0 = side ? v0->prev : v0->next;
                if (w0 != v0) {
                    const int32_t dx0 = (w0->point.x - v0->point.x) * sign;
                    const int32_t dy0 = w0->point.y - v0->point.y;
                    const int32_t dxn = (v1->point.x - w0->point.x) * sign;
                    if (dxn < 0 && dy0 > 0 && (dx0 == 0 || (dx0 < 0 && dy0 * dx < dy * dx0))) {
                        v0 = w0;
                        dx = dxn;
                        continue;
                    }
                }
                break;
            }
        } else {
            const int32_t x = v0->point.x;
            int32_t y0 = v0->point.y;
            Vertex* w0 = v0;
            Vertex* t;
            while ((t = side ? w0->next : w0->prev) != v0 && t->point.x == x && t->point.y <= y0) {
                w0 = t;
                y0 = t->point.y;
            }
            v0 = w0;
            int32_t y1 = v1->point.y;
            Vertex* w1 = v1;
            while ((t = side ? w1->prev : w1->next) != v1 && t->point.x == x && t->point.y >= y1) {
                w1 = t;
                y1 = t->point.y;
            }
            v1 = w1;
        }
        if (side == 0) {
            v00 = v0;
            v10 = v1;
            v0 = p_h0.min_xy;
            v1 = p_h1.min_xy;
            sign = -1;
        }
    }

    v0->prev = v1;
    v1->next = v0;
    v00->next = v10;
    v10->prev = v00;
    if (p_h1.min_xy->point.x < p_h0.min_xy->point.x) p_h0.min_xy = p_h1.min_xy;
    if (p_h1.max_xy->point.x >= p_h0.max_xy->point.x) p_h0.max_xy = p_h1.max_xy;
    p_h0.max_yx = p_h1.max_yx;
    r_c0 = v00;
    r_c1 = v10;
    return true;
}

// --- Choosing the next edge of the band -------------------------------------------------------------

ConvexHullInternal::Winding ConvexHullInternal::get_orientation(const Edge* p_prev, const Edge* p_next,
                                                                const Point32& p_s, const Point32& p_t) {
    if (p_prev->next == p_next) {
        if (p_prev->prev == p_next) {
            // A ring of two: the turn decides.
            const Point32 q = p_next->reverse->target->point;
            const Point64 m = (p_prev->target->point - q).cross(p_next->target->point - q);
            const Point64 n = p_t.cross(p_s);
            return n.dot(m) > 0 ? COUNTER_CLOCKWISE : CLOCKWISE;
        }
        return COUNTER_CLOCKWISE;
    }
    if (p_prev->prev == p_next) return CLOCKWISE;
    return NONE;
}

Edge* ConvexHullInternal::find_max_angle(bool p_ccw, const Vertex* p_start, const Point32& p_s,
                                         const Point64& p_rxs, const Point64& p_sxrxs, Rational64& r_min_cot) {
    Edge* min_edge = nullptr;
    Edge* e = p_start->edges;
    if (!e) return nullptr;
    do {
        // Half-edges of the current merge are not candidates.
        if (e->mark > merge_stamp) {
            const Point32 t = e->target->point - p_start->point;
            const Rational64 cot(t.dot(p_sxrxs), t.dot(p_rxs));
            if (!cot.is_nan()) {
                int cmp;
                if (!min_edge) {
                    r_min_cot = cot;
                    min_edge = e;
                } else if ((cmp = cot.compare(r_min_cot)) < 0) {
                    r_min_cot = cot;
                    min_edge = e;
                } else if (cmp == 0 && p_ccw == (get_orientation(min_edge, e, p_s, t) == COUNTER_CLOCKWISE)) {
                    min_edge = e;
                }
            }
        }
        e = e->next;
    } while (e != p_start->edges);
    return min_edge;
}

void ConvexHullInternal::find_edge_for_coplanar_faces(Vertex* p_c0, Vertex* p_c1, Edge*& r_e0, Edge*& r_e1,
                                                      Vertex* p_stop0, Vertex* p_stop1) {
    Edge* start0 = r_e0;
    Edge* start1 = r_e1;
    Point32 et0 = start0 ? start0->target->point : p_c0->point;
    Point32 et1 = start1 ? start1->target->point : p_c1->point;
    const Point32 s = p_c1->point - p_c0->point;
    const Point64 normal = ((start0 ? start0 : start1)->target->point - p_c0->point).cross(s);
    const int64_t dist = p_c0->point.dot(normal);
    const Point64 perp = s.cross(normal);

    // Out to the farthest vertex of the plane on each side.
    int64_t max_dot0 = et0.dot(perp);
    if (r_e0) {
        while (r_e0->target != p_stop0) {
            Edge* e = r_e0->reverse->prev;
            if (e->target->point.dot(normal) < dist || e->mark == merge_stamp) break;
            const int64_t dot = e->target->point.dot(perp);
            if (dot <= max_dot0) break;
            max_dot0 = dot;
            r_e0 = e;
            et0 = e->target->point;
        }
    }
    int64_t max_dot1 = et1.dot(perp);
    if (r_e1) {
        while (r_e1->target != p_stop1) {
            Edge* e = r_e1->reverse->next;
            if (e->target->point.dot(normal) < dist || e->mark == merge_stamp) break;
            const int64_t dot = e->target->point.dot(perp);
            if (dot <= max_dot1) break;
            max_dot1 = dot;
            r_e1 = e;
            et1 = e->target->point;
        }
    }

    int64_t dx = max_dot1 - max_dot0;
    if (dx > 0) {
        while (true) {
            const int64_t dy = (et1 - et0).dot(s);
            if (r_e0 && r_e0->target != p_stop0) {
                Edge* f0 = r_e0->next->reverse;
                if (f0->mark > merge_stamp) {
                    const Point32 d0 = f0->target->point - et0;
                    const int64_t dx0 = d0.dot(perp);
                    const int64_t dy0 = d0.dot(s);
                    if (dx0 == 0 ? dy0 < 0 : (dx0 < 0 && Rational64(dy0, dx0).compare(Rational64(dy, dx)) >= 0)) {
                        et0 = f0->target->point;
                        dx = (et1 - et0).dot(perp);
                        r_e0 = r_e0 == start0 ? nullptr : f0;
                        continue;
                    }
                }
            }
            if (r_e1 && r_e1->target != p_stop1) {
                Edge* f1 = r_e1->reverse->next;
                if (f1->mark > merge_stamp) {
                    const Point32 d1 = f1->target->point - et1;
                    if (d1.dot(normal) == 0) {
                        const int64_t dx1 = d1.dot(perp);
                        const int64_t dy1 = d1.dot(s);
                        const int64_t dxn = (f1->target->point - et0).dot(perp);
                        if (dxn > 0 &&
                            (dx1 == 0 ? dy1 < 0 : (dx1 < 0 && Rational64(dy1, dx1).compare(Rational64(dy, dx)) > 0))) {
                            r_e1 = f1;
                            et1 = r_e1->target->point;
                            dx = dxn;
                            continue;
                        }
                    }
                }
            }
            break;
        }
    } else if (dx < 0) {
        while (true) {
            const int64_t dy = (et1 - et0).dot(s);
            if (r_e1 && r_e1->target != p_stop1) {
                Edge* f1 = r_e1->prev->reverse;
                if (f1->mark > merge_stamp) {
                    const Point32 d1 = f1->target->point - et1;
                    const int64_t dx1 = d1.dot(perp);
                    const int64_t dy1 = d1.dot(s);
                    if (dx1 == 0 ? dy1 > 0 : (dx1 < 0 && Rational64(dy1, dx1).compare(Rational64(dy, dx)) <= 0)) {
                        et1 = f1->target->point;
                        dx = (et1 - et0).dot(perp);
                        r_e1 = r_e1 == start1 ? nullptr : f1;
                        continue;
                    }
                }
            }
            if (r_e0 && r_e0->target != p_stop0) {
                Edge* f0 = r_e0->reverse->prev;
                if (f0->mark > merge_stamp) {
                    const Point32 d0 = f0->target->point - et0;
                    if (d0.dot(normal) == 0) {
                        const int64_t dx0 = d0.dot(perp);
                        const int64_t dy0 = d0.dot(s);
                        const int64_t dxn = (et1 - f0->target->point).dot(perp);
                        if (dxn < 0 &&
                            (dx0 == 0 ? dy0 > 0 : (dx0 < 0 && Rational64(dy0, dx0).compare(Rational64(dy, dx)) < 0))) {
                            r_e0 = f0;
                            et0 = r_e0->target->point;
                            dx = dxn;
                            continue;
                        }
                    }
                }
            }
            break;
        }
    }
}

// --- Wrapping the band ------------------------------------------------------------------------------

Edge* ConvexHullInternal::merge_start_edge(Vertex* p_c, const Point32& p_s, const Point64& p_normal,
                                           const Point64& p_t, Winding p_replace) {
    Edge* start = nullptr;
    Edge* e = p_c->edges;
    if (!e) return nullptr;
    do {
        const Point32 d = e->target->point - p_c->point;
        if (d.dot(p_normal) == 0 && d.dot(p_t) > 0) {
            if (!start || get_orientation(start, e, p_s, Point32(0, 0, -1)) == p_replace) start = e;
        }
        e = e->next;
    } while (e != p_c->edges);
    return start;
}

void ConvexHullInternal::merge(IntermediateHull& p_h0, IntermediateHull& p_h1) {
    if (!p_h1.max_xy) return;
    if (!p_h0.max_xy) {
        p_h0 = p_h1;
        return;
    }
    merge_stamp--;

    Edge* to_prev0 = nullptr;
    Edge* first_new0 = nullptr;
    Edge* pending_head0 = nullptr;
    Edge* pending_tail0 = nullptr;
    Edge* to_prev1 = nullptr;
    Edge* first_new1 = nullptr;
    Edge* pending_head1 = nullptr;
    Edge* pending_tail1 = nullptr;
    Point32 prev_point;

    Vertex* c0 = nullptr;
    Vertex* c1 = nullptr;
    if (merge_projection(p_h0, p_h1, c0, c1)) {
        const Point32 s = c1->point - c0->point;
        const Point64 normal = Point32(0, 0, -1).cross(s);
        const Point64 t = s.cross(normal);
        Edge* start0 = merge_start_edge(c0, s, normal, t, CLOCKWISE);
        Edge* start1 = merge_start_edge(c1, s, normal, t, COUNTER_CLOCKWISE);
        if (start0 || start1) {
            find_edge_for_coplanar_faces(c0, c1, start0, start1, nullptr, nullptr);
            if (start0) c0 = start0->target;
            if (start1) c1 = start1->target;
        }
        prev_point = c1->point;
        prev_point.z++;
    } else {
        prev_point = c1->point;
        prev_point.x++;
    }

    Vertex* first0 = c0;
    Vertex* first1 = c1;
    bool first_run = true;
    while (true) {
        const Point32 s = c1->point - c0->point;
        const Point32 r = prev_point - c0->point;
        const Point64 rxs = r.cross(s);
        const Point64 sxrxs = s.cross(rxs);

        Rational64 min_cot0(0, 0);
        Edge* min0 = find_max_angle(false, c0, s, rxs, sxrxs, min_cot0);
        Rational64 min_cot1(0, 0);
        Edge* min1 = find_max_angle(true, c1, s, rxs, sxrxs, min_cot1);
        if (!min0 && !min1) {
            add_edge_pair_alone(c0, c1);
            return;
        }

        const int cmp = !min0 ? 1 : (!min1 ? -1 : min_cot0.compare(min_cot1));
        if (first_run || (cmp >= 0 ? !min_cot1.is_negative_infinity() : !min_cot0.is_negative_infinity())) {
            Edge* e = new_edge_pair(c0, c1);
            if (pending_tail0) {
                pending_tail0->prev = e;
            } else {
                pending_head0 = e;
            }
            e->next = pending_tail0;
            pending_tail0 = e;

            e = e->reverse;
            if (pending_tail1) {
                pending_tail1->next = e;
            } else {
                pending_head1 = e;
            }
            e->prev = pending_tail1;
            pending_tail1 = e;
        }

        Edge* e0 = min0;
        Edge* e1 = min1;
        if (cmp == 0) find_edge_for_coplanar_faces(c0, c1, e0, e1, nullptr, nullptr);

        if (cmp >= 0 && e1) {
            if (to_prev1) {
                for (Edge *e = to_prev1->next, *n = nullptr; e != min1; e = n) {
                    n = e->next;
                    remove_edge_pair(e);
                }
            }
            if (pending_tail1) {
                if (to_prev1) {
                    to_prev1->link(pending_head1);
                } else {
                    min1->prev->link(pending_head1);
                    first_new1 = pending_head1;
                }
                pending_tail1->link(min1);
                pending_head1 = nullptr;
                pending_tail1 = nullptr;
            } else if (!to_prev1) {
                first_new1 = min1;
            }
            prev_point = c1->point;
            c1 = e1->target;
            to_prev1 = e1->reverse;
        }

        if (cmp <= 0 && e0) {
            if (to_prev0) {
                for (Edge *e = to_prev0->prev, *n = nullptr; e != min0; e = n) {
                    n = e->prev;
                    remove_edge_pair(e);
                }
            }
            if (pending_tail0) {
                if (to_prev0) {
                    pending_head0->link(to_prev0);
                } else {
                    pending_head0->link(min0->next);
                    first_new0 = pending_head0;
                }
                min0->link(pending_tail0);
                pending_head0 = nullptr;
                pending_tail0 = nullptr;
            } else if (!to_prev0) {
                first_new0 = min0;
            }
            prev_point = c0->point;
            c0 = e0->target;
            to_prev0 = e0->reverse;
        }

        if (c0 == first0 && c1 == first1) {
            if (!to_prev0) {
                pending_head0->link(pending_tail0);
                c0->edges = pending_tail0;
            } else {
                for (Edge *e = to_prev0->prev, *n = nullptr; e != first_new0; e = n) {
                    n = e->prev;
                    remove_edge_pair(e);
                }
                if (pending_tail0) {
                    pending_head0->link(to_prev0);
                    first_new0->link(pending_tail0);
                }
            }

            if (!to_prev1) {
                pending_tail1->link(pending_head1);
                c1->edges = pending_tail1;
            } else {
                for (Edge *e = to_prev1->next, *n = nullptr; e != first_new1; e = n) {
                    n = e->next;
                    remove_edge_pair(e);
                }
                if (pending_tail1) {
                    to_prev1->link(pending_head1);
                    pending_tail1->link(first_new1);
                }
            }
            return;
        }
        first_run = false;
    }
}
