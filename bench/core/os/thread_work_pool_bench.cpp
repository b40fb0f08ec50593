// Overhead per item of a ThreadWorkPool batch of trivial items, beside the
// same items in a plain loop on one thread.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/os/thread_work_pool.h"

namespace {

struct Items {
    std::vector<uint32_t> out;
    void work(uint32_t p_index, uint32_t p_salt) { out[p_index] = p_index ^ p_salt; }
};

void BM_ThreadWorkPool_trivial_items(benchmark::State& state) {
    const uint32_t count = uint32_t(state.range(0));
    ThreadWorkPool pool;
    pool.init(4);
    Items items;
    items.out.resize(count);
    for (auto _ : state) {
        pool.run_batch(count, &items, &Items::work, 5u);
        benchmark::DoNotOptimize(items.out.data());
    }
    pool.finish();
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

void BM_plain_loop_trivial_items(benchmark::State& state) {
    const uint32_t count = uint32_t(state.range(0));
    Items items;
    items.out.resize(count);
    for (auto _ : state) {
        for (uint32_t i = 0; i < count; i++) items.work(i, 5u);
        benchmark::DoNotOptimize(items.out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

} // namespace

BENCHMARK(BM_ThreadWorkPool_trivial_items)->Arg(1 << 16)->Arg(1000000)->UseRealTime();
BENCHMARK(BM_plain_loop_trivial_items)->Arg(1 << 16)->Arg(1000000);
