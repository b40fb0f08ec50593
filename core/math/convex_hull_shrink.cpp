// Shrinking a finished hull: every face moves inward by a common distance
// and the hull is cut along each moved plane. The vertices the cuts make
// carry exact rational coordinates.

#include <cfloat>
#include <cmath>

#include "core/math/convex_hull_internal.h"

using Vertex = ConvexHullInternal::Vertex;
using Edge = ConvexHullInternal::Edge;
using Face = ConvexHullInternal::Face;
using Int128 = ConvexHullInternal::Int128;
using Point32 = ConvexHullInternal::Point32;
using Point64 = ConvexHullInternal::Point64;
using Rational128 = ConvexHullInternal::Rational128;

// The seed of the fixed shuffle of the faces before they are shifted.
static constexpr uint32_t CONVEX_HULL_SHUFFLE_SEED = 243703;
// The largest shift of a face, in lattice steps per axis: twice the
// lattice's extent. A face moved farther has left the hull behind, and
// larger shifts would overflow the exact products of the cut.
static constexpr float CONVEX_HULL_MAX_SHIFT = 2 * ConvexHullInternal::LATTICE_STEPS;

// A lattice coordinate of a cut point, when it is one the lattice can hold.
static bool convex_hull_cut_coordinate(const Int128& p_numerator, float p_denominator, int32_t& r_coordinate) {
    const float value = p_numerator.to_scalar() / p_denominator;
    if (!std::isfinite(value) || std::fabs(value) > CONVEX_HULL_MAX_SHIFT) return false;
    r_coordinate = int32_t(value);
    return true;
}

float ConvexHullInternal::shrink(float p_amount, float p_clamp_amount) {
    if (!vertex_list) return 0;
    const int32_t stamp = --merge_stamp;
    LocalVector<Vertex*> stack;
    vertex_list->mark = stamp;
    stack.push_back(vertex_list);
    LocalVector<Face*> faces;

    // One face per hull face, and the volume and its centroid summed over
    // tetrahedra from a reference vertex, six times over.
    const Point32 ref = vertex_list->point;
    Int128 hull_center_x(uint64_t(0));
    Int128 hull_center_y(uint64_t(0));
    Int128 hull_center_z(uint64_t(0));
    Int128 volume(uint64_t(0));
    while (stack.size() > 0) {
        Vertex* v = stack[stack.size() - 1];
        stack.resize(stack.size() - 1);
        Edge* e = v->edges;
        if (!e) continue;
        do {
            if (e->target->mark != stamp) {
                e->target->mark = stamp;
                stack.push_back(e->target);
            }
            if (e->mark != stamp) {
                Face* face = face_pool.alloc();
                face->init(e->target, e->reverse->prev->target, v);
                faces.push_back(face);
                Edge* f = e;
                Vertex* a = nullptr;
                Vertex* b = nullptr;
                do {
                    if (a && b) {
                        const int64_t vol = (v->point - ref).dot((a->point - ref).cross(b->point - ref));
                        const Point32 c = v->point + a->point + b->point + ref;
                        hull_center_x += Int128(vol * c.x);
                        hull_center_y += Int128(vol * c.y);
                        hull_center_z += Int128(vol * c.z);
                        volume += Int128(vol);
                    }
                    f->mark = stamp;
                    f->face = face;
                    a = b;
                    b = f->target;
                    f = f->reverse->prev;
                } while (f != e);
            }
            e = e->next;
        } while (e != v->edges);
    }
    if (volume.get_sign() <= 0) return 0;

    Vector3 hull_center;
    hull_center[med_axis] = hull_center_x.to_scalar();
    hull_center[max_axis] = hull_center_y.to_scalar();
    hull_center[min_axis] = hull_center_z.to_scalar();
    hull_center /= 4 * volume.to_scalar();
    hull_center *= scaling;

    const uint32_t face_count = faces.size();
    if (p_clamp_amount > 0) {
        float min_dist = FLT_MAX;
        for (uint32_t i = 0; i < face_count; i++) {
            const float dist = get_ov_normal(faces[i]).dot(to_ov_vector(faces[i]->origin) - hull_center);
            if (dist < min_dist) min_dist = dist;
        }
        if (min_dist <= 0) return 0;
        p_amount = MIN(p_amount, min_dist * p_clamp_amount);
    }

    uint32_t seed = CONVEX_HULL_SHUFFLE_SEED;
    for (uint32_t i = 0; i < face_count; i++) {
        SWAP(faces[i], faces[seed % face_count]);
        seed = seed * 1664525u + 1013904223u;
    }
    for (uint32_t i = 0; i < face_count; i++) {
        if (!shift_face(faces[i], p_amount, stack)) return -p_amount;
    }
    return p_amount;
}

bool ConvexHullInternal::shift_face(Face* p_face, float p_amount, LocalVector<Vertex*>& p_stack) {
    Vector3 orig_shift = get_ov_normal(p_face) * -p_amount;
    for (int axis = 0; axis < 3; axis++) {
        if (scaling[axis] != 0) orig_shift[axis] /= scaling[axis];
        // Also refuses an infinite amount before any conversion to integers.
        if (!std::isfinite(orig_shift[axis]) || std::fabs(orig_shift[axis]) > CONVEX_HULL_MAX_SHIFT) return false;
    }
    const Point32 shift =
            Point32(int32_t(orig_shift[med_axis]), int32_t(orig_shift[max_axis]), int32_t(orig_shift[min_axis]));
    if (shift.is_zero()) return true;
    const Point64 normal = p_face->get_normal();
    const int64_t orig_dot = p_face->origin.dot(normal);
    const Point32 shifted_origin = p_face->origin + shift;
    const int64_t shifted_dot = shifted_origin.dot(normal);
    if (shifted_dot >= orig_dot) return false;

    // A first crossing half-edge: from a vertex strictly below the shifted
    // plane to one on or above it, found by descending or ascending from
    // the face's nearby vertex.
    Edge* intersection = nullptr;
    Edge* start_edge = p_face->nearby_vertex->edges;
    Rational128 opt_dot = p_face->nearby_vertex->dot(normal);
    int cmp = opt_dot.compare(shifted_dot);
    if (cmp >= 0) {
        Edge* e = start_edge;
        do {
            const Rational128 dot = e->target->dot(normal);
            if (dot.compare(opt_dot) < 0) {
                const int c = dot.compare(shifted_dot);
                opt_dot = dot;
                e = e->reverse;
                start_edge = e;
                if (c < 0) {
                    intersection = e;
                    break;
                }
                cmp = c;
            }
            e = e->prev;
        } while (e != start_edge);
        if (!intersection) return false;
    } else {
        Edge* e = start_edge;
        do {
            const Rational128 dot = e->target->dot(normal);
            if (dot.compare(opt_dot) > 0) {
                cmp = dot.compare(shifted_dot);
                if (cmp >= 0) {
                    intersection = e;
                    break;
                }
                opt_dot = dot;
                e = e->reverse;
                start_edge = e;
            }
            e = e->prev;
        } while (e != start_edge);
        // Nothing of the hull lies above the shifted plane.
        if (!intersection) return true;
    }

    if (cmp == 0) {
        // The plane only touches the hull at the crossing edge's target?
        Edge* e = intersection->reverse->next;
        while (e->target->dot(normal).compare(shifted_dot) <= 0) {
            e = e->next;
            if (e == intersection->reverse) return true;
        }
    }

    Edge* first_intersection = nullptr;
    Edge* face_edge = nullptr;
    Edge* first_face_edge = nullptr;
    while (true) {
        if (cmp == 0) {
            Edge* e = intersection->reverse->next;
            Edge* loop_start = e;
            while (e->target->dot(normal).compare(shifted_dot) < 0) {
                intersection = e->reverse;
                e = e->next;
                if (e == loop_start) return true;
            }
        }
        if (!first_intersection) {
            first_intersection = intersection;
        } else if (intersection == first_intersection) {
            break;
        }

        const int prev_cmp = cmp;
        Edge* prev_intersection = intersection;
        Edge* prev_face_edge = face_edge;

        Edge* e = intersection->reverse;
        do {
            e = e->reverse->prev;
            cmp = e->target->dot(normal).compare(shifted_dot);
        } while (cmp < 0);
        intersection = e;

        if (cmp > 0) {
            // The target is cut off: a new vertex where the edge meets the
            // shifted plane, exactly, from the three planes that meet there.
            Vertex* removed = intersection->target;
            e = intersection->reverse;
            if (e->prev == e) {
                removed->edges = nullptr;
            } else {
                removed->edges = e->prev;
                e->prev->link(e->next);
                e->link(e);
            }
            const Face* face0 = intersection->face;
            const Face* face1 = intersection->reverse->face;
            const Point64 n0 = face0->get_normal();
            const Point64 n1 = face1->get_normal();
            const int64_t m00 = p_face->dir0.dot(n0);
            const int64_t m01 = p_face->dir1.dot(n0);
            const int64_t m10 = p_face->dir0.dot(n1);
            const int64_t m11 = p_face->dir1.dot(n1);
            const int64_t r0 = (face0->origin - shifted_origin).dot(n0);
            const int64_t r1 = (face1->origin - shifted_origin).dot(n1);
            const Int128 det = Int128::mul(m00, m11) - Int128::mul(m01, m10);
            // Three planes without one common point: no cut can be made.
            if (det.get_sign() == 0) return false;
            const Point32& d0 = p_face->dir0;
            const Point32& d1 = p_face->dir1;
            auto cut = [&](int32_t p_d0, int32_t p_d1, int32_t p_origin) {
                return Int128::mul(p_d0 * r0, m11) - Int128::mul(p_d0 * r1, m01) + Int128::mul(p_d1 * r1, m00) -
                       Int128::mul(p_d1 * r0, m10) + det * p_origin;
            };
            Vertex* v = vertex_pool.alloc();
            v->point.index = -1;
            v->mark = -1;
            v->point128.x = cut(d0.x, d1.x, shifted_origin.x);
            v->point128.y = cut(d0.y, d1.y, shifted_origin.y);
            v->point128.z = cut(d0.z, d1.z, shifted_origin.z);
            v->point128.denominator = det;
            const float det_scalar = det.to_scalar();
            if (!convex_hull_cut_coordinate(v->point128.x, det_scalar, v->point.x) ||
                !convex_hull_cut_coordinate(v->point128.y, det_scalar, v->point.y) ||
                !convex_hull_cut_coordinate(v->point128.z, det_scalar, v->point.z)) {
                return false;
            }
            intersection->target = v;
            v->edges = e;
            p_stack.push_back(v);
            p_stack.push_back(removed);
            p_stack.push_back(nullptr);
        }

        if (cmp || prev_cmp || prev_intersection->reverse->next->target != intersection->target) {
            face_edge = new_edge_pair(prev_intersection->target, intersection->target);
            if (prev_cmp == 0) face_edge->link(prev_intersection->reverse->next);
            if (prev_cmp == 0 || prev_face_edge) prev_intersection->reverse->link(face_edge);
            if (cmp == 0) intersection->reverse->prev->link(face_edge->reverse);
            face_edge->reverse->link(intersection->reverse);
        } else {
            face_edge = prev_intersection->reverse->next;
        }

        if (prev_face_edge) {
            if (prev_cmp > 0) {
                face_edge->link(prev_face_edge->reverse);
            } else if (face_edge != prev_face_edge->reverse) {
                p_stack.push_back(prev_face_edge->target);
                while (face_edge->next != prev_face_edge->reverse) {
                    Vertex* removed = face_edge->next->target;
                    remove_edge_pair(face_edge->next);
                    p_stack.push_back(removed);
                }
                p_stack.push_back(nullptr);
            }
        }
        face_edge->face = p_face;
        face_edge->reverse->face = intersection->face;
        if (!first_face_edge) first_face_edge = face_edge;
    }

    if (cmp > 0) {
        first_face_edge->reverse->target = face_edge->target;
        first_intersection->reverse->link(first_face_edge);
        first_face_edge->link(face_edge->reverse);
    } else if (first_face_edge != face_edge->reverse) {
        p_stack.push_back(face_edge->target);
        while (first_face_edge->next != face_edge->reverse) {
            Vertex* removed = first_face_edge->next->target;
            remove_edge_pair(first_face_edge->next);
            p_stack.push_back(removed);
        }
        p_stack.push_back(nullptr);
    }

    if (p_stack.size() > 0) vertex_list = p_stack[0];
    remove_cut_off(p_stack);
    p_stack.clear();
    p_face->origin = shifted_origin;
    return true;
}

// The stack holds groups: a vertex that stays, the vertices cut away next
// to it, and a null. Everything reached from a cut-away vertex goes too.
void ConvexHullInternal::remove_cut_off(LocalVector<Vertex*>& p_stack) {
    uint32_t pos = 0;
    while (pos < p_stack.size()) {
        const uint32_t end = p_stack.size();
        while (pos < end) {
            Vertex* kept = p_stack[pos++];
            bool deeper = false;
            Vertex* removed;
            while ((removed = p_stack[pos++]) != nullptr) {
                kept->receive_nearby_faces(removed);
                while (removed->edges) {
                    if (!deeper) {
                        deeper = true;
                        p_stack.push_back(kept);
                    }
                    p_stack.push_back(removed->edges->target);
                    remove_edge_pair(removed->edges);
                }
            }
            if (deeper) p_stack.push_back(nullptr);
        }
    }
}
