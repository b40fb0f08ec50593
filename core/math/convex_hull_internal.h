#pragma once

// The exact 3D convex hull builder behind ConvexHullComputer. The input
// points are snapped to an integer lattice of at most 10216 steps per axis;
// every decision after that (which points lie on the hull, where faces
// meet, which way an edge turns) is taken with integer and rational
// arithmetic. The hull is a half-edge structure whose records come from
// three paged pools that the builder releases wholesale.
//
// convex_hull_setup.cpp: number types, records and the lattice set-up;
// convex_hull_merge.cpp: construction by divide and conquer;
// convex_hull_shrink.cpp: moving the faces inward with exact cuts.

#include <cstdint>

#include "core/local_vector.h"
#include "core/math/vector3.h"
#include "core/paged_allocator.h"

class ConvexHullInternal {
public:
    // --- Exact numbers ------------------------------------------------------------------

    // A two's-complement 128-bit integer in two unsigned words.
    class Int128 {
    public:
        uint64_t low = 0;
        uint64_t high = 0;

        Int128() = default;
        Int128(uint64_t p_low, uint64_t p_high) : low(p_low), high(p_high) {}
        explicit Int128(uint64_t p_low) : low(p_low), high(0) {}
        // Sign-extended.
        explicit Int128(int64_t p_value) : low(uint64_t(p_value)), high(p_value >= 0 ? 0 : ~uint64_t(0)) {}

        static Int128 mul(int64_t p_a, int64_t p_b);
        static Int128 mul(uint64_t p_a, uint64_t p_b);

        Int128 operator-() const { return Int128(~low + 1, ~high + (low == 0 ? 1 : 0)); }
        Int128 operator+(const Int128& p_b) const {
            const uint64_t lo = low + p_b.low;
            return Int128(lo, high + p_b.high + (lo < low ? 1 : 0));
        }
        Int128 operator-(const Int128& p_b) const { return *this + -p_b; }
        Int128& operator+=(const Int128& p_b) { return *this = *this + p_b; }
        // The product with a 64-bit number; what overflows 128 bits is lost.
        Int128 operator*(int64_t p_b) const;

        int get_sign() const { return int64_t(high) < 0 ? -1 : ((high || low) ? 1 : 0); }
        // Both values read as unsigned: high words first, then low words.
        int ucmp(const Int128& p_b) const {
            if (high != p_b.high) return high < p_b.high ? -1 : 1;
            if (low != p_b.low) return low < p_b.low ? -1 : 1;
            return 0;
        }
        float to_scalar() const;
    };

    // A ratio of two unsigned 64-bit magnitudes with a sign. Sign 0 with
    // denominator 0 is not a number; sign -1 with denominator 0 is negative
    // infinity.
    class Rational64 {
    public:
        uint64_t numerator = 0;
        uint64_t denominator = 0;
        int sign = 0;

        Rational64(int64_t p_numerator, int64_t p_denominator);
        bool is_negative_infinity() const { return sign < 0 && denominator == 0; }
        bool is_nan() const { return sign == 0 && denominator == 0; }
        int compare(const Rational64& p_b) const;
    };

    // A ratio of two 128-bit magnitudes with a sign, or a 64-bit integer.
    class Rational128 {
    public:
        Int128 numerator;
        Int128 denominator;
        int sign = 0;
        bool is_int64 = false;

        explicit Rational128(int64_t p_value);
        Rational128(const Int128& p_numerator, const Int128& p_denominator);
        int compare(const Rational128& p_b) const;
        int compare(int64_t p_b) const;
    };

    // --- Lattice points ---------------------------------------------------------------

    class Point64 {
    public:
        int64_t x = 0;
        int64_t y = 0;
        int64_t z = 0;

        Point64() = default;
        Point64(int64_t p_x, int64_t p_y, int64_t p_z) : x(p_x), y(p_y), z(p_z) {}
        bool is_zero() const { return x == 0 && y == 0 && z == 0; }
        int64_t dot(const Point64& p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
    };

    class Point32 {
    public:
        int32_t x = 0;
        int32_t y = 0;
        int32_t z = 0;
        // The input point this lattice point came from; -1 for one made by arithmetic.
        int32_t index = -1;

        Point32() = default;
        Point32(int32_t p_x, int32_t p_y, int32_t p_z) : x(p_x), y(p_y), z(p_z) {}

        bool operator==(const Point32& p_b) const { return x == p_b.x && y == p_b.y && z == p_b.z; }
        bool operator!=(const Point32& p_b) const { return !(*this == p_b); }
        bool is_zero() const { return x == 0 && y == 0 && z == 0; }
        Point32 operator+(const Point32& p_b) const { return Point32(x + p_b.x, y + p_b.y, z + p_b.z); }
        Point32 operator-(const Point32& p_b) const { return Point32(x - p_b.x, y - p_b.y, z - p_b.z); }

        Point64 cross(const Point32& p_b) const {
            return Point64(int64_t(y) * p_b.z - int64_t(z) * p_b.y, int64_t(z) * p_b.x - int64_t(x) * p_b.z,
                           int64_t(x) * p_b.y - int64_t(y) * p_b.x);
        }
        Point64 cross(const Point64& p_b) const {
            return Point64(y * p_b.z - z * p_b.y, z * p_b.x - x * p_b.z, x * p_b.y - y * p_b.x);
        }
        int64_t dot(const Point32& p_b) const { return int64_t(x) * p_b.x + int64_t(y) * p_b.y + int64_t(z) * p_b.z; }
        int64_t dot(const Point64& p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
    };

    // The point (x, y, z) / denominator; only vertices made by shrinking have one.
    class RationalPoint {
    public:
        Int128 x;
        Int128 y;
        Int128 z;
        Int128 denominator;
    };

    // Lattice points in order of y, then x, then z.
    struct PointComparator {
        bool operator()(const Point32& p_a, const Point32& p_b) const {
            if (p_a.y != p_b.y) return p_a.y < p_b.y;
            if (p_a.x != p_b.x) return p_a.x < p_b.x;
            return p_a.z < p_b.z;
        }
    };

    // --- Half-edge records ------------------------------------------------------------

    class Edge;
    class Face;

    class Vertex {
    public:
        // The vertex's place in the outline ring of an intermediate hull's projection.
        Vertex* next = nullptr;
        Vertex* prev = nullptr;
        // One outgoing half-edge; null when the vertex has none.
        Edge* edges = nullptr;
        // The faces that name this vertex as the place their searches start.
        Face* first_nearby_face = nullptr;
        Face* last_nearby_face = nullptr;
        RationalPoint point128;
        Point32 point;
        // -1 at first, a stamp while shrinking, the output index while exporting.
        int32_t mark = -1;

        // The exact dot product of the vertex's position with p_b.
        Rational128 dot(const Point64& p_b) const;
        // One coordinate of the position, for the conversion back to floats.
        float coordinate(int p_lattice_axis) const;
        // Takes over p_from's nearby faces.
        void receive_nearby_faces(Vertex* p_from);
    };

    class Edge {
    public:
        // The ring of the half-edges that leave the same vertex.
        Edge* next = nullptr;
        Edge* prev = nullptr;
        Edge* reverse = nullptr;
        Vertex* target = nullptr;
        // The face on this half-edge's side; set only while shrinking.
        Face* face = nullptr;
        // The stamp of the merge that made it, later a shrink stamp, finally the output index.
        int32_t mark = 0;

        void link(Edge* p_next) {
            next = p_next;
            p_next->prev = this;
        }
    };

    class Face {
    public:
        Vertex* nearby_vertex = nullptr;
        Face* next_nearby = nullptr;
        Point32 origin;
        Point32 dir0;
        Point32 dir1;

        // The face through p_a, p_b and p_c, listed among p_a's nearby faces.
        void init(Vertex* p_a, const Vertex* p_b, const Vertex* p_c);
        // Points out of the hull.
        Point64 get_normal() const { return dir0.cross(dir1); }
    };

    // The four extreme vertices of the outline of a run's hull: least and
    // greatest x (ties by y), least and greatest y (ties by x).
    struct IntermediateHull {
        Vertex* min_xy = nullptr;
        Vertex* max_xy = nullptr;
        Vertex* min_yx = nullptr;
        Vertex* max_yx = nullptr;
    };

    enum Winding {
        NONE,
        CLOCKWISE,
        COUNTER_CLOCKWISE,
    };

    // Objects per page of each record pool.
    static constexpr uint32_t POOL_PAGE_SIZE = 4096;
    // The largest lattice coordinate: small enough that cross and dot products
    // of lattice differences fit signed 64-bit arithmetic.
    static constexpr float LATTICE_STEPS = 10216.0f;

private:
    Vector3 scaling;
    Vector3 center;
    PagedAllocator<Vertex> vertex_pool{POOL_PAGE_SIZE};
    PagedAllocator<Edge> edge_pool{POOL_PAGE_SIZE};
    PagedAllocator<Face> face_pool{POOL_PAGE_SIZE};
    LocalVector<Vertex*> sorted_vertices;
    int32_t merge_stamp = 0;
    int min_axis = 0;
    int med_axis = 0;
    int max_axis = 0;

    Edge* new_edge_pair(Vertex* p_from, Vertex* p_to);
    void remove_edge_pair(Edge* p_edge);
    // The lone edge pair of two vertices, each half linked to itself.
    void add_edge_pair_alone(Vertex* p_from, Vertex* p_to);

    // --- Construction ---
    void compute_internal(int p_start, int p_end, IntermediateHull& r_result);
    void merge(IntermediateHull& p_h0, IntermediateHull& p_h1);
    bool merge_projection(IntermediateHull& p_h0, IntermediateHull& p_h1, Vertex*& r_c0, Vertex*& r_c1);
    static Winding get_orientation(const Edge* p_prev, const Edge* p_next, const Point32& p_s, const Point32& p_t);
    Edge* find_max_angle(bool p_ccw, const Vertex* p_start, const Point32& p_s, const Point64& p_rxs,
                         const Point64& p_sxrxs, Rational64& r_min_cot);
    void find_edge_for_coplanar_faces(Vertex* p_c0, Vertex* p_c1, Edge*& r_e0, Edge*& r_e1, Vertex* p_stop0,
                                      Vertex* p_stop1);
    Edge* merge_start_edge(Vertex* p_c, const Point32& p_s, const Point64& p_normal, const Point64& p_t,
                           Winding p_replace);

    // --- Shrinking ---
    bool shift_face(Face* p_face, float p_amount, LocalVector<Vertex*>& p_stack);
    void remove_cut_off(LocalVector<Vertex*>& p_stack);

public:
    // A vertex of the finished hull from which every other is reached; null for an empty hull.
    Vertex* vertex_list = nullptr;

    // Snaps the p_count (at least 1, all finite) points to the lattice and builds their hull.
    void compute(const Vector3* p_coords, int32_t p_count);
    // Moves every face inward by p_amount (limited by p_clamp_amount times
    // the least distance from the volume's centroid to a face when that is
    // positive): the distance applied, 0 when nothing was done, or the
    // negated distance when a face could not be moved.
    float shrink(float p_amount, float p_clamp_amount);

    Vector3 to_ov_vector(const Point32& p_v) const;
    Vector3 get_coordinates(const Vertex* p_v) const;
    Vector3 get_ov_normal(const Face* p_face) const;

    int32_t get_merge_stamp() const { return merge_stamp; }
    int get_min_axis() const { return min_axis; }
    int get_med_axis() const { return med_axis; }
    int get_max_axis() const { return max_axis; }
    const Vector3& get_scaling() const { return scaling; }
    const Vector3& get_center() const { return center; }
    const LocalVector<Vertex*>& get_sorted_vertices() const { return sorted_vertices; }

    ConvexHullInternal() = default;
    ConvexHullInternal(const ConvexHullInternal&) = delete;
    ConvexHullInternal& operator=(const ConvexHullInternal&) = delete;
    // The records need no destructor: every page goes at once.
    ~ConvexHullInternal() {
        vertex_pool.reset();
        edge_pool.reset();
        face_pool.reset();
    }
};
