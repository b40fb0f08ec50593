// Built-in method calls by name against calling the operation directly:
// String.length and Array.push_back through call_ptr, Vector2 construction,
// Array.sort against std::sort with the same less-than, and Dictionary.get
// and has against std::unordered_map with the engine's hash. Each call
// benchmark reports the heap allocations per call ("allocs").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <random>
#include <unordered_map>
#include <vector>

#include "core/pool_vector.h"
#include "core/variant_call.h"

#include "bench/core/malloc_counter.h"

namespace {
std::atomic<int64_t>& call_bench_mallocs = bench_core_mallocs;
}

namespace {

void ensure_methods() {
    static bool done = [] {
        // Other benchmarks of this program may have built the pool table already.
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup();
        register_variant_methods();
        return true;
    }();
    (void)done;
}

void report_allocations(benchmark::State& state, int64_t p_before) {
    state.counters["allocs"] =
        benchmark::Counter(double(call_bench_mallocs.load() - p_before), benchmark::Counter::kAvgIterations);
}

void BM_call_ptr_String_length(benchmark::State& state) {
    ensure_methods();
    Variant s = "a text of some length";
    const StringName name = "length";
    Variant result;
    Variant::CallError err;
    const int64_t before = call_bench_mallocs.load();
    for (auto _ : state) {
        s.call_ptr(name, nullptr, 0, &result, err);
        benchmark::DoNotOptimize(result);
    }
    report_allocations(state, before);
}

void BM_direct_String_length(benchmark::State& state) {
    ensure_methods();
    String s = "a text of some length";
    Variant result;
    const int64_t before = call_bench_mallocs.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s);
        result = s.length();
        benchmark::DoNotOptimize(result);
    }
    report_allocations(state, before);
}

// The array is emptied every 4096 pushes (untimed), so both loops measure
// appends into a buffer of the same sizes.
constexpr int PUSH_BATCH = 4096;

void BM_call_ptr_Array_push_back(benchmark::State& state) {
    ensure_methods();
    Array array;
    Variant self = array;
    const StringName name = "push_back";
    const Variant value = 7;
    const Variant* args[1] = {&value};
    Variant result;
    Variant::CallError err;
    int n = 0;
    const int64_t before = call_bench_mallocs.load();
    for (auto _ : state) {
        self.call_ptr(name, args, 1, &result, err);
        if (++n == PUSH_BATCH) {
            state.PauseTiming();
            array.clear();
            n = 0;
            state.ResumeTiming();
        }
    }
    report_allocations(state, before);
}

void BM_direct_Array_push_back(benchmark::State& state) {
    ensure_methods();
    Array array;
    const Variant value = 7;
    int n = 0;
    const int64_t before = call_bench_mallocs.load();
    for (auto _ : state) {
        array.push_back(value);
        if (++n == PUSH_BATCH) {
            state.PauseTiming();
            array.clear();
            n = 0;
            state.ResumeTiming();
        }
    }
    report_allocations(state, before);
}

void BM_construct_Vector2(benchmark::State& state) {
    ensure_methods();
    const Variant x = 1.5, y = 2.5;
    const Variant* args[2] = {&x, &y};
    Variant::CallError err;
    const int64_t before = call_bench_mallocs.load();
    for (auto _ : state) {
        Variant v = Variant::construct(Variant::VECTOR2, args, 2, err);
        benchmark::DoNotOptimize(v);
    }
    report_allocations(state, before);
}

void BM_direct_Vector2(benchmark::State& state) {
    ensure_methods();
    const Variant x = 1.5, y = 2.5;
    const int64_t before = call_bench_mallocs.load();
    for (auto _ : state) {
        Variant v = Vector2(float(x), float(y));
        benchmark::DoNotOptimize(v);
    }
    report_allocations(state, before);
}

std::vector<int64_t> random_sort_ints(int p_n) {
    std::mt19937_64 rng(42);
    std::vector<int64_t> data(p_n);
    for (int64_t& v : data) v = int64_t(rng() % 1000000000);
    return data;
}

bool variant_less(const Variant& p_a, const Variant& p_b) {
    bool valid = false;
    Variant res;
    Variant::evaluate(Variant::OP_LESS, p_a, p_b, res, valid);
    return valid && bool(res);
}

void BM_call_Array_sort(benchmark::State& state) {
    ensure_methods();
    const std::vector<int64_t> source = random_sort_ints(int(state.range(0)));
    const StringName name = "sort";
    Variant::CallError err;
    for (auto _ : state) {
        state.PauseTiming();
        Array work;
        work.resize(int(source.size()));
        for (size_t i = 0; i < source.size(); i++) work[int(i)] = source[i];
        Variant self = work;
        state.ResumeTiming();
        self.call_ptr(name, nullptr, 0, nullptr, err);
        benchmark::DoNotOptimize(work.id());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_std_sort_Variant_less(benchmark::State& state) {
    ensure_methods();
    const std::vector<int64_t> source = random_sort_ints(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Variant> work(source.begin(), source.end());
        state.ResumeTiming();
        std::sort(work.begin(), work.end(), variant_less);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

struct StdValueHash {
    size_t operator()(const Variant& p_v) const { return p_v.hash(); }
};

struct StdValueEqual {
    bool operator()(const Variant& p_a, const Variant& p_b) const { return p_a.hash_compare(p_b); }
};

// Lookups of keys that are present (even) and absent (odd), alternating.
void BM_call_Dictionary_get_has(benchmark::State& state) {
    ensure_methods();
    const int n = int(state.range(0));
    Dictionary d;
    for (int i = 0; i < n; i++) d[i * 2] = i;
    Variant self = d;
    const StringName get = "get", has = "has";
    Variant::CallError err;
    Variant result;
    int64_t k = 0;
    for (auto _ : state) {
        const Variant key = k;
        const Variant* args[1] = {&key};
        self.call_ptr(get, args, 1, &result, err);
        benchmark::DoNotOptimize(result);
        self.call_ptr(has, args, 1, &result, err);
        benchmark::DoNotOptimize(result);
        k = (k + 7) % (2 * n);
    }
}

void BM_std_unordered_map_get_has(benchmark::State& state) {
    ensure_methods();
    const int n = int(state.range(0));
    std::unordered_map<Variant, Variant, StdValueHash, StdValueEqual> map;
    for (int i = 0; i < n; i++) map[int64_t(i) * 2] = i;
    Variant result;
    int64_t k = 0;
    for (auto _ : state) {
        const Variant key = k;
        auto it = map.find(key);
        result = it == map.end() ? Variant() : it->second;
        benchmark::DoNotOptimize(result);
        result = map.count(key) != 0;
        benchmark::DoNotOptimize(result);
        k = (k + 7) % (2 * n);
    }
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
constexpr int CALL_SORT_COUNT = 10000;
#else
constexpr int CALL_SORT_COUNT = 1000000;
#endif

BENCHMARK(BM_call_ptr_String_length);
BENCHMARK(BM_direct_String_length);
BENCHMARK(BM_call_ptr_Array_push_back);
BENCHMARK(BM_direct_Array_push_back);
BENCHMARK(BM_construct_Vector2);
BENCHMARK(BM_direct_Vector2);
BENCHMARK(BM_call_Array_sort)->Arg(CALL_SORT_COUNT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_std_sort_Variant_less)->Arg(CALL_SORT_COUNT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_call_Dictionary_get_has)->Arg(10000);
BENCHMARK(BM_std_unordered_map_get_has)->Arg(10000);
