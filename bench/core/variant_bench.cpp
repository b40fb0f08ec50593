// Variant copies and operators, Array.sort against std::sort over
// std::vector<Variant>, and Dictionary lookups against
// std::unordered_map<Variant, Variant>.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "core/variant.h"

namespace {

void ensure_pool_setup() {
    static bool done = [] {
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        return true;
    }();
    (void)done;
}

void copy_loop(benchmark::State& state, const Variant& p_source) {
    for (auto _ : state) {
        Variant copy = p_source;
        benchmark::DoNotOptimize(copy);
    }
}

void BM_Variant_copy_int(benchmark::State& state) { copy_loop(state, Variant(42)); }
void BM_Variant_copy_float(benchmark::State& state) { copy_loop(state, Variant(4.2)); }
void BM_Variant_copy_String(benchmark::State& state) { copy_loop(state, Variant("a text of some length")); }

void evaluate_loop(benchmark::State& state, Variant::Operator p_op, const Variant& p_a, const Variant& p_b) {
    Variant result;
    bool valid = false;
    for (auto _ : state) {
        Variant::evaluate(p_op, p_a, p_b, result, valid);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(valid);
    }
}

void BM_Variant_evaluate_less_int(benchmark::State& state) { evaluate_loop(state, Variant::OP_LESS, 3, 4); }
void BM_Variant_evaluate_less_float(benchmark::State& state) { evaluate_loop(state, Variant::OP_LESS, 3.5, 4); }
void BM_Variant_evaluate_equal_int(benchmark::State& state) { evaluate_loop(state, Variant::OP_EQUAL, 3, 3); }
void BM_Variant_evaluate_add_int(benchmark::State& state) { evaluate_loop(state, Variant::OP_ADD, 3, 4); }
void BM_Variant_evaluate_multiply_float(benchmark::State& state) { evaluate_loop(state, Variant::OP_MULTIPLY, 3.5, 4.25); }
void BM_Variant_evaluate_divide_int_float(benchmark::State& state) { evaluate_loop(state, Variant::OP_DIVIDE, 7, 2.5); }

std::vector<int64_t> random_ints(int p_n) {
    std::mt19937_64 rng(42);
    std::vector<int64_t> data(p_n);
    for (int64_t& v : data) v = int64_t(rng() % 1000000000);
    return data;
}

void BM_Array_sort_int(benchmark::State& state) {
    ensure_pool_setup();
    const std::vector<int64_t> source = random_ints(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Array work;
        work.resize(int(source.size()));
        for (size_t i = 0; i < source.size(); i++) work[int(i)] = source[i];
        state.ResumeTiming();
        work.sort();
        benchmark::DoNotOptimize(work.id());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_std_sort_Variant_int(benchmark::State& state) {
    ensure_pool_setup();
    const std::vector<int64_t> source = random_ints(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Variant> work(source.begin(), source.end());
        state.ResumeTiming();
        std::sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

struct StdVariantHash {
    size_t operator()(const Variant& p_v) const { return p_v.hash(); }
};

struct StdVariantEqual {
    bool operator()(const Variant& p_a, const Variant& p_b) const { return p_a.hash_compare(p_b); }
};

// Lookups of keys that are present (even) and absent (odd), alternating.
void BM_Dictionary_get_has(benchmark::State& state) {
    ensure_pool_setup();
    const int n = int(state.range(0));
    Dictionary d;
    for (int i = 0; i < n; i++) d[i * 2] = i;
    int64_t k = 0;
    for (auto _ : state) {
        const Variant key = k;
        benchmark::DoNotOptimize(d.get(key, Variant()));
        benchmark::DoNotOptimize(d.has(key));
        k = (k + 7) % (2 * n);
    }
}

void BM_std_unordered_map_Variant_get_has(benchmark::State& state) {
    ensure_pool_setup();
    const int n = int(state.range(0));
    std::unordered_map<Variant, Variant, StdVariantHash, StdVariantEqual> map;
    for (int i = 0; i < n; i++) map[int64_t(i) * 2] = i;
    int64_t k = 0;
    for (auto _ : state) {
        const Variant key = k;
        auto it = map.find(key);
        benchmark::DoNotOptimize(it == map.end() ? Variant() : it->second);
        benchmark::DoNotOptimize(map.count(key) != 0);
        k = (k + 7) % (2 * n);
    }
}

} // namespace

// Release runs use the full sizes; the sanitizer smoke run only checks that they work.
#if defined(__SANITIZE_ADDRESS__)
constexpr int VARIANT_SORT_COUNT = 10000;
#else
constexpr int VARIANT_SORT_COUNT = 1000000;
#endif
constexpr int MAP_COUNT = 10000;

BENCHMARK(BM_Variant_copy_int);
BENCHMARK(BM_Variant_copy_float);
BENCHMARK(BM_Variant_copy_String);
BENCHMARK(BM_Variant_evaluate_less_int);
BENCHMARK(BM_Variant_evaluate_less_float);
BENCHMARK(BM_Variant_evaluate_equal_int);
BENCHMARK(BM_Variant_evaluate_add_int);
BENCHMARK(BM_Variant_evaluate_multiply_float);
BENCHMARK(BM_Variant_evaluate_divide_int_float);
BENCHMARK(BM_Array_sort_int)->Arg(VARIANT_SORT_COUNT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_std_sort_Variant_int)->Arg(VARIANT_SORT_COUNT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dictionary_get_has)->Arg(MAP_COUNT);
BENCHMARK(BM_std_unordered_map_Variant_get_has)->Arg(MAP_COUNT);
