// Exact convex hulls: the number types, the lattice set-up, the exported
// mesh on the edge cases, properties over random and degenerate point
// sets, qhull as the oracle on the same lattice-snapped points, and
// shrinking.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/math/convex_hull.h"
#include "core/math/convex_hull_internal.h"
#include "core/math/geometry.h"
#include "core/paged_allocator.h"
#include "tests/core/report_catcher.h"
#include "tests/support/qhull_oracle.h"

namespace {

using orvik::test::ReportCatcher;
using CHI = ConvexHullInternal;

typedef std::array<float, 3> Key;

Key key_of(const Vector3& p_v) {
    return {p_v.x, p_v.y, p_v.z};
}

std::vector<Vector3> random_points(std::mt19937& p_rng, int p_count, bool p_on_sphere) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Vector3> points;
    while (int(points.size()) < p_count) {
        Vector3 p(unit(p_rng), unit(p_rng), unit(p_rng));
        if (p_on_sphere) {
            if (p.length_squared() < 0.01f) continue;
            p.normalize();
        }
        points.push_back(p * 3.0f + Vector3(1, -2, 0.5f));
    }
    return points;
}

// The lattice-snapped position of every input point, as the builder has it.
std::vector<Vector3> snapped_points(const std::vector<Vector3>& p_points) {
    CHI hull;
    hull.compute(p_points.data(), int32_t(p_points.size()));
    std::vector<Vector3> snapped(p_points.size());
    for (uint32_t i = 0; i < hull.get_sorted_vertices().size(); i++) {
        const CHI::Vertex* v = hull.get_sorted_vertices()[i];
        snapped[size_t(v->point.index)] = hull.get_coordinates(v);
    }
    return snapped;
}

Geometry::MeshData hull_mesh(const std::vector<Vector3>& p_points, Error* r_error = nullptr) {
    Geometry::MeshData mesh;
    const Error err = ConvexHullComputer::convex_hull(p_points.data(), int32_t(p_points.size()), mesh);
    if (r_error) *r_error = err;
    return mesh;
}

// The mesh in a form that does not depend on vertex numbering.
struct MeshShape {
    std::set<Key> vertices;
    std::set<std::pair<Key, Key>> edges;
    std::set<std::set<Key>> faces;
    bool operator==(const MeshShape&) const = default;
};

MeshShape shape_of(const Geometry::MeshData& p_mesh) {
    MeshShape shape;
    for (int i = 0; i < p_mesh.vertices.size(); i++) shape.vertices.insert(key_of(p_mesh.vertices[i]));
    for (int i = 0; i < p_mesh.edges.size(); i++) {
        Key a = key_of(p_mesh.vertices[p_mesh.edges[i].vertex_a]);
        Key b = key_of(p_mesh.vertices[p_mesh.edges[i].vertex_b]);
        shape.edges.insert(std::minmax(a, b));
    }
    for (int i = 0; i < p_mesh.faces.size(); i++) {
        std::set<Key> face;
        for (int k = 0; k < p_mesh.faces[i].indices.size(); k++) {
            face.insert(key_of(p_mesh.vertices[p_mesh.faces[i].indices[k]]));
        }
        shape.faces.insert(face);
    }
    return shape;
}

// --- Exact numbers ----------------------------------------------------------------------------------

TEST(ConvexHullNumbers, Int128ArithmeticIsExact) {
    const CHI::Int128 big = CHI::Int128::mul(int64_t(INT64_MAX), int64_t(-3));
    const __int128 expected = static_cast<__int128>(INT64_MAX) * -3;
    EXPECT_EQ(big.low, uint64_t(expected));
    EXPECT_EQ(big.high, uint64_t(static_cast<unsigned __int128>(expected) >> 64));
    EXPECT_EQ(big.get_sign(), -1);
    EXPECT_EQ((-big).get_sign(), 1);
    EXPECT_EQ((big + -big).get_sign(), 0);
    // A product by a negative factor through the magnitudes.
    const CHI::Int128 scaled = CHI::Int128(int64_t(-7)) * int64_t(-6);
    EXPECT_EQ(scaled.low, 42u);
    EXPECT_EQ(scaled.high, 0u);
    const CHI::Int128 wide = CHI::Int128(uint64_t(5), uint64_t(1)) * int64_t(-2);
    EXPECT_EQ((-wide).low, 10u);
    EXPECT_EQ((-wide).high, 2u);
    EXPECT_FLOAT_EQ(CHI::Int128(uint64_t(0), uint64_t(1)).to_scalar(), 18446744073709551616.0f);
    EXPECT_FLOAT_EQ(CHI::Int128(int64_t(-12345)).to_scalar(), -12345.0f);
    EXPECT_LT(CHI::Int128(uint64_t(5), uint64_t(1)).ucmp(CHI::Int128(uint64_t(0), uint64_t(2))), 0);
}

TEST(ConvexHullNumbers, RationalsCompareBySignThenExactProducts) {
    struct Case {
        int64_t an, ad, bn, bd;
        int sign; // of a compared with b
    };
    const Case cases[] = {
        {1, 0, -1, 0, 1},             // +inf and -inf: the signs decide
        {0, 0, 0, 1, 0},              // not a number equals zero
        {1, 3, 2, 6, 0},
        {-1, 2, 1, 3, -1},
        {1, -2, -1, 2, 0},            // a negative denominator flips the sign
        {INT64_MAX, INT64_MAX - 1, INT64_MAX - 1, INT64_MAX - 2, -1},
        {-5, 0, -7, 3, -1},           // negative infinity is below everything
    };
    for (const Case& c : cases) {
        const int cmp = CHI::Rational64(c.an, c.ad).compare(CHI::Rational64(c.bn, c.bd));
        EXPECT_EQ((cmp > 0) - (cmp < 0), c.sign) << c.an << "/" << c.ad << " vs " << c.bn << "/" << c.bd;
    }
    EXPECT_TRUE(CHI::Rational64(-1, 0).is_negative_infinity());
    EXPECT_TRUE(CHI::Rational64(0, 0).is_nan());

    // Ratios of magnitudes beyond 64 bits take the 256-bit products.
    const CHI::Int128 x = CHI::Int128::mul(int64_t(1) << 62, int64_t(7) << 40);
    const CHI::Int128 y = CHI::Int128::mul(int64_t(1) << 61, int64_t(5) << 41);
    const CHI::Rational128 ratio(x, y);
    EXPECT_EQ(CHI::Rational128(x * int64_t(3), y * int64_t(3)).compare(ratio), 0);
    EXPECT_GT(CHI::Rational128(x * int64_t(3) + CHI::Int128(int64_t(1)), y * int64_t(3)).compare(ratio), 0);
    EXPECT_LT(CHI::Rational128(-x, y).compare(ratio), 0);
    // Against 64-bit integers, and an integer against a ratio.
    EXPECT_EQ(CHI::Rational128(CHI::Int128(int64_t(21)), CHI::Int128(int64_t(-7))).compare(int64_t(-3)), 0);
    EXPECT_GT(CHI::Rational128(CHI::Int128(int64_t(22)), CHI::Int128(int64_t(7))).compare(int64_t(3)), 0);
    EXPECT_LT(CHI::Rational128(int64_t(3)).compare(CHI::Rational128(CHI::Int128(int64_t(22)), CHI::Int128(int64_t(7)))), 0);
}

// --- Lattice set-up -----------------------------------------------------------------------------------

TEST(ConvexHullLattice, AxesAndStepSignFollowTheExtents) {
    struct Case {
        Vector3 extent;
        int max_axis, min_axis, med_axis;
        bool negated;
    };
    const Case cases[] = {
        {Vector3(1, 2, 3), 2, 0, 1, false},
        {Vector3(3, 2, 1), 0, 2, 1, true},
        {Vector3(2, 2, 2), 0, 2, 1, true},
        {Vector3(5, 0, 2), 0, 1, 2, false},
    };
    for (const Case& c : cases) {
        const std::vector<Vector3> points = {Vector3(1, 1, 1), Vector3(1, 1, 1) + c.extent,
                                             Vector3(1, 1, 1) + c.extent * 0.5f};
        CHI hull;
        hull.compute(points.data(), int32_t(points.size()));
        EXPECT_EQ(hull.get_max_axis(), c.max_axis);
        EXPECT_EQ(hull.get_min_axis(), c.min_axis);
        EXPECT_EQ(hull.get_med_axis(), c.med_axis);
        EXPECT_EQ(hull.get_center(), Vector3(1, 1, 1));
        for (uint32_t i = 0; i < hull.get_sorted_vertices().size(); i++) {
            const CHI::Point32& p = hull.get_sorted_vertices()[i]->point;
            for (int32_t coordinate : {p.x, p.y, p.z}) {
                EXPECT_LE(std::abs(coordinate), 10216);
                if (coordinate != 0) EXPECT_EQ(coordinate < 0, c.negated);
            }
            // A zero extent lies in lattice z.
            if (c.extent.y == 0) EXPECT_EQ(p.z, 0);
        }
    }
}

TEST(ConvexHullLattice, VerticesAreLatticeSnappedPositions) {
    const std::vector<Vector3> points = {Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(0.123456f, 0.5f, 0.77777f)};
    const std::vector<Vector3> snapped = snapped_points(points);
    EXPECT_EQ(snapped[0], points[0]);
    EXPECT_EQ(snapped[1], points[1]);
    EXPECT_NE(snapped[2], points[2]);
    EXPECT_NEAR(snapped[2].x, points[2].x, 1.0f / 10216);
    EXPECT_NEAR(snapped[2].z, points[2].z, 1.0f / 10216);
}

// --- The exported mesh on the edge cases ----------------------------------------------------------------

TEST(ConvexHullMesh, CountsOfDegenerateAndSimpleSets) {
    const Vector3 a(1, 2, 3);
    const Vector3 b(4, 2, 3);
    const std::vector<Vector3> tetra = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    std::vector<Vector3> tetra_inside = tetra;
    for (float t : {0.1f, 0.15f, 0.2f}) tetra_inside.push_back(Vector3(t, t, t));
    std::vector<Vector3> copies(50, a);
    std::vector<Vector3> segment = {a, b, (a + b) * 0.5f, a, b};
    // Many points within one lattice cell of a corner.
    std::vector<Vector3> cell = tetra;
    for (int i = 0; i < 20; i++) cell.push_back(Vector3(1e-6f * float(i % 3), 1e-6f * float(i % 5), 0));
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        int vertices, edges, faces;
        int warnings; // "Too few vertices per face."
    };
    const std::vector<Case> cases = {
        {"one point", {a}, 1, 0, 0, 0},
        {"copies of one point", copies, 1, 0, 0, 0},
        {"two points", {a, b}, 2, 1, 1, 1},
        {"collinear", segment, 2, 1, 1, 1},
        {"tetrahedron", tetra, 4, 6, 4, 0},
        {"tetrahedron with inner points", tetra_inside, 4, 6, 4, 0},
        {"points in one lattice cell", cell, 4, 6, 4, 0},
        {"stacked in z", {Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1)}, 2, 1, 1, 1},
        // Copies of the left half's last point are skipped at the split.
        {"p p q", {a, a, b}, 2, 1, 1, 1},
        {"p p p q", {a, a, a, b}, 2, 1, 1, 1},
    };
    for (const Case& c : cases) {
        ReportCatcher catcher;
        Error err = FAILED;
        const Geometry::MeshData mesh = hull_mesh(c.points, &err);
        EXPECT_EQ(err, OK) << c.name;
        EXPECT_EQ(mesh.vertices.size(), c.vertices) << c.name;
        EXPECT_EQ(mesh.edges.size(), c.edges) << c.name;
        EXPECT_EQ(mesh.faces.size(), c.faces) << c.name;
        int warnings = 0;
        for (const auto& report : catcher.reports()) {
            EXPECT_EQ(report.message.empty() ? report.error : report.message, "Too few vertices per face.") << c.name;
            warnings++;
        }
        EXPECT_EQ(warnings, c.warnings) << c.name;
    }
}

TEST(ConvexHullMesh, TetrahedronFacesRunClockwiseWithOutwardPlanes) {
    const std::vector<Vector3> tetra = {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 3, 0), Vector3(0, 0, 4)};
    const Geometry::MeshData mesh = hull_mesh(tetra);
    ASSERT_EQ(mesh.faces.size(), 4);
    const Vector3 inside(0.2f, 0.3f, 0.4f);
    for (int i = 0; i < mesh.faces.size(); i++) {
        const Geometry::MeshData::Face& face = mesh.faces[i];
        ASSERT_EQ(face.indices.size(), 3);
        EXPECT_LT(face.plane.distance_to(inside), 0) << "face " << i;
        const Vector3 p0 = mesh.vertices[face.indices[0]];
        const Vector3 p1 = mesh.vertices[face.indices[1]];
        const Vector3 p2 = mesh.vertices[face.indices[2]];
        // Clockwise seen from outside: the counter-clockwise normal points in.
        EXPECT_LT((p1 - p0).cross(p2 - p0).dot(face.plane.normal), 0) << "face " << i;
        for (int k = 0; k < 3; k++) EXPECT_NEAR(face.plane.distance_to(mesh.vertices[face.indices[k]]), 0, 1e-5f);
    }
    EXPECT_NEAR(Geometry::calculate_convex_hull_volume(mesh), 4.0f, 1e-4f);
}

TEST(ConvexHullMesh, FlatSetGivesBothSidesOfItsOutline) {
    const std::vector<Vector3> square = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0),
                                         Vector3(0.5f, 0.5f, 0), Vector3(0.5f, 0, 0)};
    const MeshShape shape = shape_of(hull_mesh(square));
    EXPECT_EQ(shape.vertices.size(), 4u);
    EXPECT_EQ(shape.edges.size(), 4u);
    EXPECT_LE(shape.faces.size(), 2u);
}

TEST(ConvexHullMesh, CountsAndNonFinitePointsAreRefused) {
    Geometry::MeshData mesh;
    mesh.vertices.push_back(Vector3(9, 9, 9));
    const Vector3 point(1, 2, 3);
    EXPECT_EQ(ConvexHullComputer::convex_hull(&point, 0, mesh), FAILED);
    EXPECT_EQ(mesh.vertices.size(), 0);
    EXPECT_EQ(ConvexHullComputer::convex_hull(&point, -4, mesh), OK);
    EXPECT_EQ(mesh.vertices.size(), 0);
    EXPECT_EQ(ConvexHullComputer::convex_hull(PoolVector<Vector3>(), mesh), FAILED);

    const float nan = std::nanf("");
    const float inf = INFINITY;
    const std::vector<std::vector<Vector3>> bad = {
        {Vector3(0, 0, 0), Vector3(nan, 1, 1), Vector3(1, 0, 1)},
        {Vector3(inf, 0, 0), Vector3(0, 1, 1)},
        {Vector3(-3e38f, 0, 0), Vector3(3e38f, 1, 1), Vector3(0, 0, 5)}, // the extent overflows
    };
    for (const std::vector<Vector3>& points : bad) {
        ReportCatcher catcher;
        mesh.vertices.push_back(Vector3(9, 9, 9));
        EXPECT_EQ(ConvexHullComputer::convex_hull(Vector<Vector3>(), mesh), FAILED);
        EXPECT_EQ(ConvexHullComputer::convex_hull(points.data(), int32_t(points.size()), mesh), FAILED);
        EXPECT_EQ(mesh.vertices.size(), 0);
        EXPECT_EQ(catcher.count(), 1u);
        ConvexHullComputer computer;
        EXPECT_EQ(computer.compute(points.data(), int32_t(points.size()), 0.5f, 0.0f), 0.0f);
        EXPECT_EQ(computer.vertices.size(), 0);
        EXPECT_EQ(computer.edges.size(), 0u);
        EXPECT_EQ(computer.faces.size(), 0u);
    }
}

// --- Properties and the oracle -------------------------------------------------------------------------

// Every exported vertex is a snapped input point, every snapped point lies
// on or inside every face plane, and the planes face out.
void expect_hull_properties(const std::vector<Vector3>& p_points, const Geometry::MeshData& p_mesh,
                            const std::string& p_name) {
    const std::vector<Vector3> snapped = snapped_points(p_points);
    std::set<Key> snapped_keys;
    Vector3 min = snapped[0];
    Vector3 max = snapped[0];
    for (const Vector3& p : snapped) {
        snapped_keys.insert(key_of(p));
        min = Vector3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = Vector3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
    const float tolerance = 1e-5f * std::max(1.0f, (max - min).length() + min.length());
    Vector3 centroid;
    for (int i = 0; i < p_mesh.vertices.size(); i++) {
        EXPECT_TRUE(snapped_keys.count(key_of(p_mesh.vertices[i]))) << p_name << " vertex " << i;
        centroid += p_mesh.vertices[i];
    }
    centroid /= float(std::max(1, p_mesh.vertices.size()));
    for (int f = 0; f < p_mesh.faces.size(); f++) {
        const Plane& plane = p_mesh.faces[f].plane;
        if (p_mesh.faces[f].indices.size() < 3) continue;
        EXPECT_LT(plane.distance_to(centroid), tolerance) << p_name << " face " << f;
        float worst = -INFINITY;
        for (const Vector3& p : snapped) worst = std::max(worst, plane.distance_to(p));
        EXPECT_LE(worst, tolerance) << p_name << " face " << f;
    }
}

TEST(ConvexHullProperties, RandomAndDegenerateSetsKeepTheHullRules) {
    std::mt19937 rng(29);
    std::vector<std::pair<std::string, std::vector<Vector3>>> sets;
    for (int round = 0; round < 12; round++) {
        sets.push_back({"cube " + std::to_string(round), random_points(rng, 8 + round * 37, false)});
        sets.push_back({"sphere " + std::to_string(round), random_points(rng, 8 + round * 23, true)});
    }
    // A grid: many coplanar and collinear points on every face.
    std::vector<Vector3> grid;
    for (int x = 0; x < 4; x++) {
        for (int y = 0; y < 4; y++) {
            for (int z = 0; z < 4; z++) grid.push_back(Vector3(float(x), float(y), float(z)));
        }
    }
    sets.push_back({"grid", grid});
    std::vector<Vector3> disc;
    for (int i = 0; i < 40; i++) disc.push_back(Vector3(std::cos(float(i)), 0.5f, std::sin(float(i))));
    sets.push_back({"flat disc", disc});

    for (const auto& [name, points] : sets) {
        const Geometry::MeshData mesh = hull_mesh(points);
        expect_hull_properties(points, mesh, name);
        // The same points in another order give the same mesh.
        std::vector<Vector3> shuffled = points;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        EXPECT_TRUE(shape_of(hull_mesh(shuffled)) == shape_of(mesh)) << name;
    }
}

TEST(ConvexHullProperties, QhullFindsTheSameVerticesFacesAndVolume) {
    std::mt19937 rng(33);
    for (int round = 0; round < 16; round++) {
        const bool sphere = round % 2 == 1;
        const std::vector<Vector3> points = random_points(rng, 20 + round * 61, sphere);
        const std::vector<Vector3> snapped = snapped_points(points);
        std::vector<double> xyz;
        for (const Vector3& p : snapped) xyz.insert(xyz.end(), {double(p.x), double(p.y), double(p.z)});
        const orvik::test::QhullHull oracle = orvik::test::qhull_hull(xyz);
        ASSERT_TRUE(oracle.ok);

        const Geometry::MeshData mesh = hull_mesh(points);
        std::set<Key> expected;
        for (int id : oracle.vertex_ids) expected.insert(key_of(snapped[size_t(id)]));
        EXPECT_EQ(shape_of(mesh).vertices, expected) << "round " << round;
        bool triangles = true;
        for (int f = 0; f < mesh.faces.size(); f++) triangles = triangles && mesh.faces[f].indices.size() == 3;
        if (triangles) EXPECT_EQ(mesh.faces.size(), oracle.facets) << "round " << round;
        EXPECT_NEAR(Geometry::calculate_convex_hull_volume(mesh), oracle.volume, 1e-3 * oracle.volume)
                << "round " << round;
    }
}

// --- Shrinking ------------------------------------------------------------------------------------------

std::vector<Vector3> box_corners(const Vector3& p_size) {
    std::vector<Vector3> corners;
    for (int i = 0; i < 8; i++) {
        corners.push_back(Vector3(i & 1 ? p_size.x : 0, i & 2 ? p_size.y : 0, i & 4 ? p_size.z : 0));
    }
    return corners;
}

TEST(ConvexHullShrink, FacesMoveInwardByTheAppliedDistance) {
    std::mt19937 rng(17);
    std::vector<std::pair<std::vector<Vector3>, float>> sets = {{box_corners(Vector3(2, 3, 4)), 0.25f}};
    for (int round = 0; round < 6; round++) sets.push_back({random_points(rng, 30 + 20 * round, round % 2), 0.1f});
    for (size_t s = 0; s < sets.size(); s++) {
        const std::vector<Vector3>& points = sets[s].first;
        const Geometry::MeshData original = hull_mesh(points);
        ConvexHullComputer computer;
        const float applied = computer.compute(points.data(), int32_t(points.size()), sets[s].second, 0.0f);
        ASSERT_EQ(applied, sets[s].second) << "set " << s;
        ASSERT_GT(computer.vertices.size(), 3);
        // No shrunk vertex lies outside any original face plane moved in by
        // the amount (allowing the lattice step), and every original plane
        // still has shrunk vertices no deeper than the amount.
        const float slack = 8.0f / 10216 * 10;
        for (int f = 0; f < original.faces.size(); f++) {
            const Plane& plane = original.faces[f].plane;
            float nearest = -INFINITY;
            for (int v = 0; v < computer.vertices.size(); v++) {
                const float d = plane.distance_to(computer.vertices[v]);
                EXPECT_LE(d, -applied + slack) << "set " << s << " face " << f;
                nearest = std::max(nearest, d);
            }
            EXPECT_GE(nearest, -applied - slack) << "set " << s << " face " << f;
        }
    }
}

TEST(ConvexHullShrink, ClampAndDegenerateHulls) {
    const std::vector<Vector3> cube = box_corners(Vector3(1, 1, 1));
    ConvexHullComputer computer;
    // The centroid is 0.5 from every face: at most half of that.
    EXPECT_NEAR(computer.compute(cube.data(), 8, 1.0f, 0.5f), 0.25f, 1e-6f);
    EXPECT_EQ(computer.vertices.size(), 8);
    for (int v = 0; v < computer.vertices.size(); v++) {
        for (int axis = 0; axis < 3; axis++) {
            EXPECT_NEAR(std::min(computer.vertices[v][axis], 1 - computer.vertices[v][axis]), 0.25f, 1e-3f);
        }
    }
    // Too small to move a face by one lattice step: nothing moves.
    EXPECT_EQ(computer.compute(cube.data(), 8, 1e-6f, 0.0f), 1e-6f);
    EXPECT_EQ(shape_of(hull_mesh(cube)).vertices.size(), size_t(computer.vertices.size()));
    // A distance that takes a face past the whole hull fails and exports nothing.
    for (float amount : {0.75f, 5.0f, 1e30f, INFINITY}) {
        EXPECT_EQ(computer.compute(cube.data(), 8, amount, 0.0f), -amount) << amount;
        EXPECT_EQ(computer.vertices.size(), 0) << amount;
        EXPECT_EQ(computer.faces.size(), 0u) << amount;
    }
    // Flat hulls and single points have no volume to shrink.
    const std::vector<Vector3> flat = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
    EXPECT_EQ(computer.compute(flat.data(), 3, 0.1f, 0.0f), 0.0f);
    EXPECT_EQ(computer.vertices.size(), 3);
    EXPECT_EQ(computer.compute(cube.data(), 1, 0.1f, 0.0f), 0.0f);
    EXPECT_EQ(computer.vertices.size(), 1);
}

TEST(PagedAllocatorReset, DropsEveryPageWithObjectsStillOut) {
    ReportCatcher catcher;
    {
        PagedAllocator<CHI::Edge> pool(16);
        for (int i = 0; i < 40; i++) pool.alloc();
        EXPECT_EQ(pool.get_pages_allocated(), 3u);
        pool.reset();
        EXPECT_EQ(pool.get_pages_allocated(), 0u);
        EXPECT_NE(pool.alloc(), nullptr);
        pool.reset();
    }
    EXPECT_EQ(catcher.count(), 0u);
}

} // namespace
