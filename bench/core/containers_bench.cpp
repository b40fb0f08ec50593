// Map, HashMap and OAHashMap against their standard library peers, on the
// same keys in the same order.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

#include "core/hash_map.h"
#include "core/map.h"
#include "core/oa_hash_map.h"

namespace {

std::vector<int> shuffled_keys(int p_n) {
    std::vector<int> keys(p_n);
    for (int i = 0; i < p_n; i++) keys[i] = i * 7 + 3;
    std::mt19937 rng(17);
    std::shuffle(keys.begin(), keys.end(), rng);
    return keys;
}

// Insert every key, then find every key.
void BM_Map_insert_find(benchmark::State& state) {
    std::vector<int> keys = shuffled_keys(int(state.range(0)));
    for (auto _ : state) {
        Map<int, int> map;
        for (int k : keys) map.insert(k, k);
        int64_t sum = 0;
        for (int k : keys) sum += map.find(k)->value();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_std_map_insert_find(benchmark::State& state) {
    std::vector<int> keys = shuffled_keys(int(state.range(0)));
    for (auto _ : state) {
        std::map<int, int> map;
        for (int k : keys) map.emplace(k, k);
        int64_t sum = 0;
        for (int k : keys) sum += map.find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

std::vector<uint64_t> random_u64(int p_n, uint64_t p_seed) {
    std::mt19937_64 rng(p_seed);
    std::vector<uint64_t> v(p_n);
    for (auto& x : v) x = rng();
    return v;
}

void BM_HashMap_int_lookup(benchmark::State& state) {
    std::vector<int> keys = shuffled_keys(int(state.range(0)));
    HashMap<int, int> map;
    for (int k : keys) map[k] = k;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int k : keys) sum += *map.getptr(k);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_std_unordered_map_int_lookup(benchmark::State& state) {
    std::vector<int> keys = shuffled_keys(int(state.range(0)));
    std::unordered_map<int, int> map;
    for (int k : keys) map[k] = k;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int k : keys) sum += map.find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Half of the lookups hit, half miss.
void BM_OAHashMap_u64_insert_lookup(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<uint64_t> keys = random_u64(n, 1);
    std::vector<uint64_t> probes = random_u64(n, 2);
    for (int i = 0; i < n; i += 2) probes[i] = keys[i];
    for (auto _ : state) {
        OAHashMap<uint64_t, uint64_t> map;
        for (uint64_t k : keys) map.insert(k, k);
        uint64_t sum = 0, v = 0;
        for (uint64_t k : probes) sum += map.lookup(k, v) ? v : 1;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_std_unordered_map_u64_insert_lookup(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<uint64_t> keys = random_u64(n, 1);
    std::vector<uint64_t> probes = random_u64(n, 2);
    for (int i = 0; i < n; i += 2) probes[i] = keys[i];
    for (auto _ : state) {
        std::unordered_map<uint64_t, uint64_t> map;
        for (uint64_t k : keys) map.emplace(k, k);
        uint64_t sum = 0;
        for (uint64_t k : probes) {
            auto it = map.find(k);
            sum += it != map.end() ? it->second : 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

// 10^6 is the size the speed target names; the sanitizer smoke run keeps to
// the small size, where one pass takes seconds instead of milliseconds.
#if defined(__SANITIZE_ADDRESS__)
static constexpr int MAP_BENCH_LARGE = 1 << 12;
#else
static constexpr int MAP_BENCH_LARGE = 1000000;
#endif
BENCHMARK(BM_Map_insert_find)->Arg(1 << 12)->Arg(MAP_BENCH_LARGE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_std_map_insert_find)->Arg(1 << 12)->Arg(MAP_BENCH_LARGE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashMap_int_lookup)->Arg(1 << 16);
BENCHMARK(BM_std_unordered_map_int_lookup)->Arg(1 << 16);
BENCHMARK(BM_OAHashMap_u64_insert_lookup)->Arg(1 << 16);
BENCHMARK(BM_std_unordered_map_u64_insert_lookup)->Arg(1 << 16);
