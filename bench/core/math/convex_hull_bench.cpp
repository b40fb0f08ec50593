// Exact convex hulls of 100,000 random points in a cube and on a sphere
// against qhull (qh_new_qhull) on the same points, and the heap
// allocations one hull costs: the records come from paged pools, so the
// count stays far below the number of points.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/core/malloc_counter.h"
#include "core/math/convex_hull.h"
#include "tests/support/qhull_oracle.h"

namespace {

constexpr int HULL_BENCH_POINTS = 100000;

std::vector<Vector3> hull_bench_points(bool p_on_sphere) {
    std::mt19937 rng(p_on_sphere ? 7 : 3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Vector3> points;
    points.reserve(HULL_BENCH_POINTS);
    while (int(points.size()) < HULL_BENCH_POINTS) {
        Vector3 p(unit(rng), unit(rng), unit(rng));
        if (p_on_sphere) {
            if (p.length_squared() < 0.01f) continue;
            p.normalize();
        }
        points.push_back(p * 10.0f);
    }
    return points;
}

void run_hull(benchmark::State& state, bool p_on_sphere) {
    const std::vector<Vector3> points = hull_bench_points(p_on_sphere);
    int64_t allocations = 0;
    for (auto _ : state) {
        Geometry::MeshData mesh;
        const int64_t before = bench_core_mallocs.load(std::memory_order_relaxed);
        ConvexHullComputer::convex_hull(points.data(), int32_t(points.size()), mesh);
        allocations = bench_core_mallocs.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(mesh.vertices.size());
    }
    // Heap allocations of one hull, the mesh's index array of every face included.
    if (BENCH_CORE_COUNTS_MALLOCS) state.counters["allocations"] = double(allocations);
    state.SetItemsProcessed(state.iterations() * HULL_BENCH_POINTS);
}

void run_qhull(benchmark::State& state, bool p_on_sphere) {
    const std::vector<Vector3> points = hull_bench_points(p_on_sphere);
    std::vector<double> xyz;
    for (const Vector3& p : points) xyz.insert(xyz.end(), {double(p.x), double(p.y), double(p.z)});
    for (auto _ : state) {
        const orvik::test::QhullHull hull = orvik::test::qhull_hull(xyz, false);
        benchmark::DoNotOptimize(hull.facets);
    }
    state.SetItemsProcessed(state.iterations() * HULL_BENCH_POINTS);
}

// Target: at most 3 times qhull on the same points.
void BM_ConvexHull_cube_100k(benchmark::State& state) {
    run_hull(state, false);
}
void BM_ConvexHull_cube_100k_qhull(benchmark::State& state) {
    run_qhull(state, false);
}
void BM_ConvexHull_sphere_100k(benchmark::State& state) {
    run_hull(state, true);
}
void BM_ConvexHull_sphere_100k_qhull(benchmark::State& state) {
    run_qhull(state, true);
}

// Construction and the export to flat arrays alone, without the mesh's
// per-face index arrays: the allocations that remain are the pools' pages
// and the arrays' amortised growth.
void BM_ConvexHull_sphere_100k_compute(benchmark::State& state) {
    const std::vector<Vector3> points = hull_bench_points(true);
    int64_t allocations = 0;
    for (auto _ : state) {
        ConvexHullComputer computer;
        const int64_t before = bench_core_mallocs.load(std::memory_order_relaxed);
        computer.compute(points.data(), int32_t(points.size()), -1.0f, -1.0f);
        allocations = bench_core_mallocs.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(computer.vertices.size());
    }
    if (BENCH_CORE_COUNTS_MALLOCS) state.counters["allocations"] = double(allocations);
    state.SetItemsProcessed(state.iterations() * HULL_BENCH_POINTS);
}

// Shrinking cuts every face of a hull with many faces.
void BM_ConvexHull_shrink_sphere_10k(benchmark::State& state) {
    std::vector<Vector3> points = hull_bench_points(true);
    points.resize(10000);
    int64_t allocations = 0;
    float applied = 0;
    for (auto _ : state) {
        ConvexHullComputer computer;
        const int64_t before = bench_core_mallocs.load(std::memory_order_relaxed);
        applied = computer.compute(points.data(), int32_t(points.size()), 0.5f, 0.0f);
        allocations = bench_core_mallocs.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(computer.vertices.size());
    }
    if (BENCH_CORE_COUNTS_MALLOCS) state.counters["allocations"] = double(allocations);
    state.counters["applied"] = applied;
}

BENCHMARK(BM_ConvexHull_cube_100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvexHull_cube_100k_qhull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvexHull_sphere_100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvexHull_sphere_100k_qhull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvexHull_sphere_100k_compute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvexHull_shrink_sphere_10k)->Unit(benchmark::kMillisecond);

} // namespace
