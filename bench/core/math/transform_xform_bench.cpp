// Transform applied to a million points, beside a hand-written loop over
// plain structs doing the same arithmetic.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/math/transform.h"

namespace {

constexpr int POINT_COUNT = 1000000;

struct PlainVec {
    float x, y, z;
};

struct PlainXform {
    float m[3][3];
    float o[3];
};

std::vector<Vector3> make_points() {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-100, 100);
    std::vector<Vector3> points(POINT_COUNT);
    for (Vector3& p : points) p = Vector3(d(rng), d(rng), d(rng));
    return points;
}

Transform make_transform() {
    return Transform(Basis(Vector3(1, 2, 3).normalized(), 0.7f, Vector3(1, 2, 0.5f)), Vector3(4, -2, 9));
}

void BM_Transform_xform(benchmark::State& state) {
    std::vector<Vector3> in = make_points();
    std::vector<Vector3> out(in.size());
    Transform t = make_transform();
    for (auto _ : state) {
        for (size_t i = 0; i < in.size(); i++) out[i] = t.xform(in[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * POINT_COUNT);
}
BENCHMARK(BM_Transform_xform)->Unit(benchmark::kMillisecond);

void BM_plain_struct_xform(benchmark::State& state) {
    std::vector<Vector3> points = make_points();
    std::vector<PlainVec> in(points.size()), out(points.size());
    for (size_t i = 0; i < points.size(); i++) in[i] = {points[i].x, points[i].y, points[i].z};
    Transform t = make_transform();
    PlainXform px;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) px.m[r][c] = t.basis[r][c];
        px.o[r] = t.origin[r];
    }
    for (auto _ : state) {
        for (size_t i = 0; i < in.size(); i++) {
            const PlainVec& v = in[i];
            out[i].x = px.m[0][0] * v.x + px.m[0][1] * v.y + px.m[0][2] * v.z + px.o[0];
            out[i].y = px.m[1][0] * v.x + px.m[1][1] * v.y + px.m[1][2] * v.z + px.o[1];
            out[i].z = px.m[2][0] * v.x + px.m[2][1] * v.y + px.m[2][2] * v.z + px.o[2];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * POINT_COUNT);
}
BENCHMARK(BM_plain_struct_xform)->Unit(benchmark::kMillisecond);

} // namespace
