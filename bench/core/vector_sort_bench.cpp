// Vector growth and SortArray against their standard library peers.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/sort_array.h"
#include "core/vector.h"

namespace {

void BM_Vector_push_back(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        Vector<int> v;
        for (int i = 0; i < n; i++) v.push_back(i);
        benchmark::DoNotOptimize(v.ptr());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_std_vector_push_back(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        std::vector<int> v;
        for (int i = 0; i < n; i++) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

std::vector<int64_t> random_int64(int p_n) {
    std::mt19937_64 rng(42);
    std::vector<int64_t> data(p_n);
    for (int64_t& v : data) v = int64_t(rng());
    return data;
}

void BM_SortArray_int64(benchmark::State& state) {
    const std::vector<int64_t> source = random_int64(int(state.range(0)));
    std::vector<int64_t> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = source;
        state.ResumeTiming();
        SortArray<int64_t>().sort(work.data(), int(work.size()));
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_std_sort_int64(benchmark::State& state) {
    const std::vector<int64_t> source = random_int64(int(state.range(0)));
    std::vector<int64_t> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = source;
        state.ResumeTiming();
        std::sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Release runs use the full sizes; the sanitizer smoke run only checks that they work.
#if defined(__SANITIZE_ADDRESS__)
constexpr int PUSH_COUNT = 100000;
constexpr int VECTOR_SORT_COUNT = 10000;
#else
constexpr int PUSH_COUNT = 10000000;
constexpr int VECTOR_SORT_COUNT = 1000000;
#endif

BENCHMARK(BM_Vector_push_back)->Arg(PUSH_COUNT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_std_vector_push_back)->Arg(PUSH_COUNT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortArray_int64)->Arg(VECTOR_SORT_COUNT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_std_sort_int64)->Arg(VECTOR_SORT_COUNT)->Unit(benchmark::kMillisecond);
