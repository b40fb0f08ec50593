// Copying a counted reference beside copying a std::shared_ptr: both come
// down to one atomic increment and one atomic decrement per copy.

#include <benchmark/benchmark.h>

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

} // namespace
