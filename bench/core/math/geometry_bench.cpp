// Geometry toolbox speed: the triangle mesh's tree against a brute-force loop
// over the same faces; the polygon wrappers against calling the clipping
// library directly on the same integer paths; ear clipping of stars of two
// sizes to show its growth.

#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "core/math/geometry.h"
#include "core/math/triangle_mesh.h"
#include "core/math/triangulate.h"
#include "core/pool_vector.h"
#include "core/string_name.h"

namespace {

constexpr int MESH_GRID = 224;  // 2 x 224 x 224 = 100,352 triangles.
constexpr int RAY_COUNT = 256;

void geometry_bench_pool() {
    static bool ready = [] {
        // Other benchmarks of this program may have set them up already.
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup();
        return true;
    }();
    (void)ready;
}

// A bumpy height field of unit cells, two triangles per cell.
PoolVector<Vector3> bench_terrain() {
    PoolVector<Vector3> points;
    points.resize(MESH_GRID * MESH_GRID * 6);
    PoolVector<Vector3>::Write w = points.write();
    auto h = [](int x, int y) { return std::sin(x * 0.3f) * std::cos(y * 0.2f) * 3.0f; };
    int k = 0;
    for (int y = 0; y < MESH_GRID; y++) {
        for (int x = 0; x < MESH_GRID; x++) {
            const Vector3 a(x, h(x, y), y), b(x + 1, h(x + 1, y), y), c(x, h(x, y + 1), y + 1),
                d(x + 1, h(x + 1, y + 1), y + 1);
            w[k++] = a, w[k++] = b, w[k++] = c;
            w[k++] = b, w[k++] = d, w[k++] = c;
        }
    }
    return points;
}

std::vector<std::pair<Vector3, Vector3>> bench_rays() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(0, MESH_GRID), tilt(-0.3f, 0.3f);
    std::vector<std::pair<Vector3, Vector3>> rays;
    for (int i = 0; i < RAY_COUNT; i++) rays.push_back({Vector3(pos(rng), 20, pos(rng)), Vector3(tilt(rng), -1, tilt(rng))});
    return rays;
}

void BM_TriangleMesh_intersect_ray(benchmark::State& state) {
    geometry_bench_pool();
    Ref<TriangleMesh> mesh;
    mesh.instance();
    mesh->create(bench_terrain());
    const auto rays = bench_rays();
    size_t i = 0;
    for (auto _ : state) {
        Vector3 p, n;
        const auto& r = rays[i++ % rays.size()];
        benchmark::DoNotOptimize(mesh->intersect_ray(r.first, r.second, p, n));
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_TriangleMesh_intersect_ray);

// Peer: every face tested, keeping the nearest hit.
void BM_Face3_brute_force_ray(benchmark::State& state) {
    geometry_bench_pool();
    const PoolVector<Vector3> points = bench_terrain();
    std::vector<Face3> faces;
    PoolVector<Vector3>::Read r = points.read();
    for (int i = 0; i < points.size(); i += 3) faces.push_back(Face3(r[i], r[i + 1], r[i + 2]));
    const auto rays = bench_rays();
    size_t i = 0;
    for (auto _ : state) {
        const auto& ray = rays[i++ % rays.size()];
        real_t best = 1e20f;
        Vector3 best_p;
        for (const Face3& f : faces) {
            Vector3 p;
            if (f.intersects_ray(ray.first, ray.second, &p) && ray.second.dot(p) < best) {
                best = ray.second.dot(p);
                best_p = p;
            }
        }
        benchmark::DoNotOptimize(best_p);
    }
}
BENCHMARK(BM_Face3_brute_force_ray)->Unit(benchmark::kMillisecond);

// Two wavy rings of many corners that overlap, given exactly on the 1e-5 grid.
Vector<Vector2> bench_ring(float p_cx, int p_corners) {
    Vector<Vector2> ring;
    for (int i = 0; i < p_corners; i++) {
        const float a = float(i) * 6.2831855f / float(p_corners);
        const float r = 10 + std::sin(a * 7) * 2;
        ring.push_back(Vector2(std::round((p_cx + std::cos(a) * r) * 1000) / 1000, std::round(std::sin(a) * r * 1000) / 1000));
    }
    return ring;
}

ClipperLib::Path bench_to_path(const Vector<Vector2>& p_ring) {
    ClipperLib::Path path;
    for (int i = 0; i < p_ring.size(); i++)
        path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(p_ring[i].x * 100000.0f), ClipperLib::cInt(p_ring[i].y * 100000.0f)));
    return path;
}

void BM_Geometry_clip_polygons(benchmark::State& state) {
    const Vector<Vector2> a = bench_ring(0, 2000), b = bench_ring(5, 2000);
    for (auto _ : state) benchmark::DoNotOptimize(Geometry::clip_polygons_2d(a, b));
}
BENCHMARK(BM_Geometry_clip_polygons)->Unit(benchmark::kMicrosecond);

// Peer: the library directly on the same integer paths, converting the
// result back to floats as any caller would.
void BM_ClipperLib_difference(benchmark::State& state) {
    const Vector<Vector2> a = bench_ring(0, 2000), b = bench_ring(5, 2000);
    for (auto _ : state) {
        const ClipperLib::Path pa = bench_to_path(a), pb = bench_to_path(b);
        ClipperLib::Clipper clp;
        clp.AddPath(pa, ClipperLib::ptSubject, true);
        clp.AddPath(pb, ClipperLib::ptClip, true);
        ClipperLib::Paths out;
        clp.Execute(ClipperLib::ctDifference, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        std::vector<std::vector<Vector2>> result;
        for (const auto& path : out) {
            std::vector<Vector2> v;
            for (const auto& pt : path) v.push_back(Vector2(float(pt.X) / 100000.0f, float(pt.Y) / 100000.0f));
            result.push_back(std::move(v));
        }
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ClipperLib_difference)->Unit(benchmark::kMicrosecond);

void BM_Geometry_offset_polygon(benchmark::State& state) {
    const Vector<Vector2> a = bench_ring(0, 2000);
    for (auto _ : state) benchmark::DoNotOptimize(Geometry::offset_polygon_2d(a, 0.5f, Geometry::JOIN_ROUND));
}
BENCHMARK(BM_Geometry_offset_polygon)->Unit(benchmark::kMicrosecond);

void BM_ClipperOffset_direct(benchmark::State& state) {
    const Vector<Vector2> a = bench_ring(0, 2000);
    for (auto _ : state) {
        const ClipperLib::Path pa = bench_to_path(a);
        ClipperLib::ClipperOffset co(2.0, 25000.0);
        co.AddPath(pa, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        co.Execute(out, 0.5f * 100000.0f);
        std::vector<std::vector<Vector2>> result;
        for (const auto& path : out) {
            std::vector<Vector2> v;
            for (const auto& pt : path) v.push_back(Vector2(float(pt.X) / 100000.0f, float(pt.Y) / 100000.0f));
            result.push_back(std::move(v));
        }
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ClipperOffset_direct)->Unit(benchmark::kMicrosecond);

Vector<Vector2> bench_star(int p_corners) {
    Vector<Vector2> star;
    for (int i = 0; i < p_corners; i++) {
        const float a = float(i) * 6.2831855f / float(p_corners);
        const float r = (i & 1) ? 5.0f : 10.0f;
        star.push_back(Vector2(std::cos(a) * r, std::sin(a) * r));
    }
    return star;
}

void BM_Triangulate_star(benchmark::State& state) {
    const Vector<Vector2> star = bench_star(int(state.range(0)));
    for (auto _ : state) {
        Vector<int> out;
        benchmark::DoNotOptimize(Triangulate::triangulate(star, out));
    }
}
BENCHMARK(BM_Triangulate_star)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
