// Basis orthonormalisation and quaternion slerp, beside Eigen's equivalents
// (Gram-Schmidt written with Eigen column operations, Quaternionf::slerp).

#include <benchmark/benchmark.h>

#include <eigen3/Eigen/Dense>
#include <eigen3/Eigen/Geometry>
#include <random>
#include <vector>

#include "core/math/basis.h"
#include "core/math/quat.h"

namespace {

// Enough distinct inputs that the loop is not one cached value.
constexpr int INPUT_COUNT = 1024;

std::vector<Basis> make_bases() {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<Basis> bases(INPUT_COUNT);
    for (Basis& b : bases) {
        b = Basis(Vector3(d(rng), d(rng), d(rng)) + Vector3(2, 0, 0),
                  Vector3(d(rng), d(rng), d(rng)) + Vector3(0, 2, 0),
                  Vector3(d(rng), d(rng), d(rng)) + Vector3(0, 0, 2));
    }
    return bases;
}

std::vector<Quat> make_quats() {
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> d(-3, 3);
    std::vector<Quat> quats(INPUT_COUNT);
    for (Quat& q : quats) q = Quat(Vector3(d(rng), d(rng), d(rng)));
    return quats;
}

void BM_Basis_orthonormalize(benchmark::State& state) {
    std::vector<Basis> bases = make_bases();
    size_t i = 0;
    for (auto _ : state) {
        Basis b = bases[i++ & (INPUT_COUNT - 1)];
        b.orthonormalize();
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_Basis_orthonormalize);

void BM_Eigen_gram_schmidt(benchmark::State& state) {
    std::vector<Basis> bases = make_bases();
    std::vector<Eigen::Matrix3f> mats(bases.size());
    for (size_t k = 0; k < bases.size(); k++) {
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) mats[k](r, c) = bases[k][r][c];
        }
    }
    size_t i = 0;
    for (auto _ : state) {
        Eigen::Matrix3f m = mats[i++ & (INPUT_COUNT - 1)];
        m.col(0).normalize();
        m.col(1) -= m.col(0) * m.col(0).dot(m.col(1));
        m.col(1).normalize();
        m.col(2) -= m.col(0) * m.col(0).dot(m.col(2)) + m.col(1) * m.col(1).dot(m.col(2));
        m.col(2).normalize();
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_Eigen_gram_schmidt);

void BM_Quat_slerp(benchmark::State& state) {
    std::vector<Quat> quats = make_quats();
    size_t i = 0;
    for (auto _ : state) {
        const Quat& a = quats[i & (INPUT_COUNT - 1)];
        const Quat& b = quats[(i + 1) & (INPUT_COUNT - 1)];
        Quat r = a.slerp(b, 0.37f);
        benchmark::DoNotOptimize(r);
        i++;
    }
}
BENCHMARK(BM_Quat_slerp);

void BM_Eigen_slerp(benchmark::State& state) {
    std::vector<Quat> quats = make_quats();
    std::vector<Eigen::Quaternionf> eq(quats.size());
    for (size_t k = 0; k < quats.size(); k++)
        eq[k] = Eigen::Quaternionf(quats[k].w, quats[k].x, quats[k].y, quats[k].z);
    size_t i = 0;
    for (auto _ : state) {
        const Eigen::Quaternionf& a = eq[i & (INPUT_COUNT - 1)];
        const Eigen::Quaternionf& b = eq[(i + 1) & (INPUT_COUNT - 1)];
        Eigen::Quaternionf r = a.slerp(0.37f, b);
        benchmark::DoNotOptimize(r);
        i++;
    }
}
BENCHMARK(BM_Eigen_slerp);

} // namespace
