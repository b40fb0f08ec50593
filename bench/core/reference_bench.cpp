// Copying a counted reference beside copying a std::shared_ptr and beside a
// bare atomic increment and decrement, the least a thread-safe copy costs.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

#include "core/reference.h"

namespace {

class BenchCounted : public Reference {
    ORVCLASS(BenchCounted, Reference)
};

void BM_RefCopy(benchmark::State& state) {
    static bool ready = [] {
        StringName::setup();
        return true;
    }();
    (void)ready;
    Ref<BenchCounted> shared;
    shared.instance();
    for (auto _ : state) {
        Ref<BenchCounted> copy = shared;
        benchmark::DoNotOptimize(copy.ptr());
    }
}
BENCHMARK(BM_RefCopy);

void BM_SharedPtrCopy(benchmark::State& state) {
    auto shared = std::make_shared<int>(7);
    for (auto _ : state) {
        std::shared_ptr<int> copy = shared;
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_SharedPtrCopy);

// The floor of any thread-safe count: one atomic increment and one atomic
// decrement. (A shared_ptr in a process that has not started a thread yet
// counts without atomics, so it can come out below this.)
void BM_AtomicIncrementDecrement(benchmark::State& state) {
    std::atomic<uint32_t> count{1};
    for (auto _ : state) {
        count.fetch_add(1);
        benchmark::DoNotOptimize(count.fetch_sub(1));
    }
}
BENCHMARK(BM_AtomicIncrementDecrement);

} // namespace
