// The hull builder's exact numbers, its records and the lattice set-up of
// the input points, with the conversions back to floats.

#include "core/math/convex_hull_internal.h"

#include <cmath>

#include "core/sort_array.h"

using Int128 = ConvexHullInternal::Int128;
using Rational64 = ConvexHullInternal::Rational64;
using Rational128 = ConvexHullInternal::Rational128;

// --- Int128 -------------------------------------------------------------------------------------

// The 64 by 64 bit products are where the compiler's 128-bit integer means
// exactly what this type does.
Int128 Int128::mul(int64_t p_a, int64_t p_b) {
    const __int128 product = static_cast<__int128>(p_a) * p_b;
    return Int128(uint64_t(product), uint64_t(static_cast<unsigned __int128>(product) >> 64));
}

Int128 Int128::mul(uint64_t p_a, uint64_t p_b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(p_a) * p_b;
    return Int128(uint64_t(product), uint64_t(product >> 64));
}

Int128 Int128::operator*(int64_t p_b) const {
    bool negative = int64_t(high) < 0;
    const Int128 a = negative ? -*this : *this;
    uint64_t b = uint64_t(p_b);
    if (p_b < 0) {
        negative = !negative;
        b = 0 - b;
    }
    Int128 result = mul(a.low, b);
    result.high += a.high * b;
    return negative ? -result : result;
}

float Int128::to_scalar() const {
    if (int64_t(high) < 0) return -(-*this).to_scalar();
    return float(int64_t(high)) * 18446744073709551616.0f + float(low);
}

// The exact 256-bit product of two unsigned 128-bit magnitudes, word by word.
static void convex_hull_mul256(const Int128& p_a, const Int128& p_b, Int128& r_high, Int128& r_low) {
    typedef unsigned __int128 u128;
    const u128 p00 = u128(p_a.low) * p_b.low;
    const u128 p01 = u128(p_a.low) * p_b.high;
    const u128 p10 = u128(p_a.high) * p_b.low;
    const u128 p11 = u128(p_a.high) * p_b.high;
    // Three words of at most 2^64 - 1 each cannot overflow 128 bits.
    const u128 middle = (p00 >> 64) + uint64_t(p01) + uint64_t(p10);
    const u128 upper = (middle >> 64) + (p01 >> 64) + (p10 >> 64) + uint64_t(p11);
    r_low = Int128(uint64_t(p00), uint64_t(middle));
    r_high = Int128(uint64_t(upper), uint64_t(p11 >> 64) + uint64_t(upper >> 64));
}

// --- Rationals ----------------------------------------------------------------------------------

Rational64::Rational64(int64_t p_numerator, int64_t p_denominator) {
    if (p_numerator > 0) {
        sign = 1;
        numerator = uint64_t(p_numerator);
    } else if (p_numerator < 0) {
        sign = -1;
        numerator = 0 - uint64_t(p_numerator);
    }
    if (p_denominator > 0) {
        denominator = uint64_t(p_denominator);
    } else if (p_denominator < 0) {
        sign = -sign;
        denominator = 0 - uint64_t(p_denominator);
    }
}

int Rational64::compare(const Rational64& p_b) const {
    if (sign != p_b.sign) return sign - p_b.sign;
    if (sign == 0) return 0;
    return sign * Int128::mul(numerator, p_b.denominator).ucmp(Int128::mul(denominator, p_b.numerator));
}

Rational128::Rational128(int64_t p_value) : denominator(uint64_t(1)), is_int64(true) {
    if (p_value > 0) {
        sign = 1;
        numerator = Int128(uint64_t(p_value));
    } else if (p_value < 0) {
        sign = -1;
        numerator = Int128(0 - uint64_t(p_value));
    }
}

Rational128::Rational128(const Int128& p_numerator, const Int128& p_denominator) {
    sign = p_numerator.get_sign();
    numerator = sign >= 0 ? p_numerator : -p_numerator;
    if (p_denominator.get_sign() >= 0) {
        denominator = p_denominator;
    } else {
        sign = -sign;
        denominator = -p_denominator;
    }
}

int Rational128::compare(int64_t p_b) const {
    if (is_int64) {
        const int64_t a = sign * int64_t(numerator.low);
        return a > p_b ? 1 : (a < p_b ? -1 : 0);
    }
    if (p_b > 0) {
        if (sign <= 0) return -1;
    } else if (p_b < 0) {
        if (sign >= 0) return 1;
        p_b = -p_b;
    } else {
        return sign;
    }
    return sign * numerator.ucmp(denominator * p_b);
}

int Rational128::compare(const Rational128& p_b) const {
    if (sign != p_b.sign) return sign - p_b.sign;
    if (sign == 0) return 0;
    if (is_int64) return -p_b.compare(sign * int64_t(numerator.low));

    Int128 nbd_high, nbd_low, dbn_high, dbn_low;
    convex_hull_mul256(numerator, p_b.denominator, nbd_high, nbd_low);
    convex_hull_mul256(denominator, p_b.numerator, dbn_high, dbn_low);
    const int cmp = nbd_high.ucmp(dbn_high);
    if (cmp) return cmp * sign;
    return nbd_low.ucmp(dbn_low) * sign;
}

// --- Records ------------------------------------------------------------------------------------

Rational128 ConvexHullInternal::Vertex::dot(const Point64& p_b) const {
    if (point.index >= 0) return Rational128(point.dot(p_b));
    return Rational128(point128.x * p_b.x + point128.y * p_b.y + point128.z * p_b.z, point128.denominator);
}

float ConvexHullInternal::Vertex::coordinate(int p_lattice_axis) const {
    const int32_t lattice = p_lattice_axis == 0 ? point.x : (p_lattice_axis == 1 ? point.y : point.z);
    if (point.index >= 0) return float(lattice);
    const Int128& value = p_lattice_axis == 0 ? point128.x : (p_lattice_axis == 1 ? point128.y : point128.z);
    return value.to_scalar() / point128.denominator.to_scalar();
}

void ConvexHullInternal::Vertex::receive_nearby_faces(Vertex* p_from) {
    if (!p_from->first_nearby_face) return;
    for (Face* f = p_from->first_nearby_face; f; f = f->next_nearby) f->nearby_vertex = this;
    if (last_nearby_face) {
        last_nearby_face->next_nearby = p_from->first_nearby_face;
    } else {
        first_nearby_face = p_from->first_nearby_face;
    }
    last_nearby_face = p_from->last_nearby_face;
    p_from->first_nearby_face = nullptr;
    p_from->last_nearby_face = nullptr;
}

void ConvexHullInternal::Face::init(Vertex* p_a, const Vertex* p_b, const Vertex* p_c) {
    nearby_vertex = p_a;
    origin = p_a->point;
    dir0 = p_b->point - p_a->point;
    dir1 = p_c->point - p_a->point;
    if (p_a->last_nearby_face) {
        p_a->last_nearby_face->next_nearby = this;
    } else {
        p_a->first_nearby_face = this;
    }
    p_a->last_nearby_face = this;
}

ConvexHullInternal::Edge* ConvexHullInternal::new_edge_pair(Vertex* p_from, Vertex* p_to) {
    Edge* e = edge_pool.alloc();
    Edge* r = edge_pool.alloc();
    e->reverse = r;
    r->reverse = e;
    e->mark = merge_stamp;
    r->mark = merge_stamp;
    e->target = p_to;
    r->target = p_from;
    e->face = nullptr;
    r->face = nullptr;
    e->next = e->prev = nullptr;
    r->next = r->prev = nullptr;
    return e;
}

void ConvexHullInternal::remove_edge_pair(Edge* p_edge) {
    Edge* r = p_edge->reverse;
    // The source of a half-edge is its reverse's target.
    for (Edge* h : {p_edge, r}) {
        Vertex* source = h->reverse->target;
        if (h->next != h) {
            h->next->prev = h->prev;
            h->prev->next = h->next;
            source->edges = h->next;
        } else {
            source->edges = nullptr;
        }
    }
    edge_pool.free(p_edge);
    edge_pool.free(r);
}

void ConvexHullInternal::add_edge_pair_alone(Vertex* p_from, Vertex* p_to) {
    Edge* e = new_edge_pair(p_from, p_to);
    e->link(e);
    p_from->edges = e;
    e = e->reverse;
    e->link(e);
    p_to->edges = e;
}

// --- Lattice set-up -------------------------------------------------------------------------------

void ConvexHullInternal::compute(const Vector3* p_coords, int32_t p_count) {
    Vector3 min = p_coords[0];
    Vector3 max = p_coords[0];
    for (int32_t i = 1; i < p_count; i++) {
        for (int axis = 0; axis < 3; axis++) {
            if (p_coords[i][axis] < min[axis]) min[axis] = p_coords[i][axis];
            if (p_coords[i][axis] > max[axis]) max[axis] = p_coords[i][axis];
        }
    }
    const Vector3 size = max - min;
    // Strict comparisons: equal extents go as written.
    max_axis = size.x < size.y ? (size.y < size.z ? 2 : 1) : (size.x < size.z ? 2 : 0);
    min_axis = size.x < size.y ? (size.x < size.z ? 0 : 2) : (size.y < size.z ? 1 : 2);
    if (min_axis == max_axis) min_axis = (max_axis + 1) % 3;
    med_axis = 3 - max_axis - min_axis;

    Vector3 step = size / LATTICE_STEPS;
    // Keeps the lattice frame (middle, longest, shortest axis) as right-handed as the input's.
    if ((med_axis + 1) % 3 != max_axis) step = -step;
    scaling = step;
    for (int axis = 0; axis < 3; axis++) {
        if (step[axis] == 0) continue;
        step[axis] = 1.0f / step[axis];
        // An extent so small that its step's reciprocal overflows is no
        // extent at all: the axis collapses as a zero extent would.
        if (!std::isfinite(step[axis])) step[axis] = 0;
    }
    center = min;

    LocalVector<Point32> points;
    points.resize(uint32_t(p_count));
    for (int32_t i = 0; i < p_count; i++) {
        const Vector3 p = (p_coords[i] - center) * step;
        // Float to integer conversion truncates toward zero.
        points[uint32_t(i)] = Point32(int32_t(p[med_axis]), int32_t(p[max_axis]), int32_t(p[min_axis]));
        points[uint32_t(i)].index = i;
    }
    SortArray<Point32, PointComparator> sorter;
    sorter.sort(points.ptr(), p_count);

    vertex_pool.reset();
    sorted_vertices.resize(uint32_t(p_count));
    for (int32_t i = 0; i < p_count; i++) {
        Vertex* v = vertex_pool.alloc();
        v->point = points[uint32_t(i)];
        sorted_vertices[uint32_t(i)] = v;
    }

    edge_pool.reset();
    merge_stamp = -3;
    IntermediateHull hull;
    compute_internal(0, p_count, hull);
    vertex_list = hull.min_xy;
}

// --- Back to floats -------------------------------------------------------------------------------

Vector3 ConvexHullInternal::to_ov_vector(const Point32& p_v) const {
    Vector3 p;
    p[med_axis] = float(p_v.x);
    p[max_axis] = float(p_v.y);
    p[min_axis] = float(p_v.z);
    return p * scaling;
}

Vector3 ConvexHullInternal::get_coordinates(const Vertex* p_v) const {
    Vector3 p;
    p[med_axis] = p_v->coordinate(0);
    p[max_axis] = p_v->coordinate(1);
    p[min_axis] = p_v->coordinate(2);
    return p * scaling + center;
}

Vector3 ConvexHullInternal::get_ov_normal(const Face* p_face) const {
    Vector3 normal = to_ov_vector(p_face->dir0).cross(to_ov_vector(p_face->dir1));
    normal.normalize();
    return normal;
}
