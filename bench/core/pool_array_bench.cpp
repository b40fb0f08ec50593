// PoolByteArray's append_array, insert, remove and subarray through the
// method call on 64 MiB, each beside memcpy of the same 64 MiB; and
// Transform.xform of a million-point PoolVector3Array beside a plain loop
// over a std::vector that also makes its output array each time.
//
// Large blocks are kept in the heap (no mmap, no trimming) for every
// benchmark here, peers included, so that all of them reuse warm pages and
// the figures compare copying, not the kernel's zeroing of fresh pages.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/math/transform.h"
#include "core/pool_vector.h"
#include "core/variant_call.h"

namespace {

constexpr int POOL_BENCH_BYTES = 64 << 20;
constexpr int POOL_BENCH_POINTS = 1000000;

void pool_bench_setup() {
    static bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        // Other benchmarks of this program may have set these up already.
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        if (!variant_call::tables) {
            StringName::setup();
            register_variant_methods();
        }
        return true;
    }();
    (void)done;
}

PoolVector<uint8_t> pool_bench_bytes() {
    PoolVector<uint8_t> bytes;
    bytes.resize(POOL_BENCH_BYTES);
    PoolVector<uint8_t>::Write w = bytes.write();
    for (int i = 0; i < POOL_BENCH_BYTES; i++) w[i] = uint8_t(i * 7);
    return bytes;
}

Variant pool_bench_call(Variant& p_self, const StringName& p_method, std::initializer_list<Variant> p_args) {
    const Variant* ptrs[4];
    int n = 0;
    for (const Variant& a : p_args) ptrs[n++] = &a;
    Variant::CallError err;
    Variant ret;
    p_self.call_ptr(p_method, ptrs, n, &ret, err);
    return ret;
}

void pool_bench_bandwidth(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * POOL_BENCH_BYTES);
}

void BM_memcpy_64MiB(benchmark::State& state) {
    pool_bench_setup();
    std::vector<uint8_t> src(POOL_BENCH_BYTES, 3), dst(POOL_BENCH_BYTES, 0);
    for (auto _ : state) {
        memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    pool_bench_bandwidth(state);
}

void BM_PoolByteArray_append_array(benchmark::State& state) {
    pool_bench_setup();
    const Variant source = pool_bench_bytes();
    const StringName method = "append_array";
    for (auto _ : state) {
        Variant target = PoolVector<uint8_t>();
        pool_bench_call(target, method, {source});
        benchmark::DoNotOptimize(target);
    }
    pool_bench_bandwidth(state);
}

void BM_PoolByteArray_insert(benchmark::State& state) {
    pool_bench_setup();
    Variant target = pool_bench_bytes();
    const StringName method = "insert";
    for (auto _ : state) pool_bench_call(target, method, {0, 9});
    pool_bench_bandwidth(state);
}

void BM_PoolByteArray_remove(benchmark::State& state) {
    pool_bench_setup();
    Variant target = pool_bench_bytes();
    const StringName method = "remove";
    // Each removal takes one byte: now and then, untimed, the array is
    // given its bytes back.
    constexpr int REFILL = 4096;
    int removed = REFILL;
    for (auto _ : state) {
        if (removed == REFILL) {
            state.PauseTiming();
            pool_bench_call(target, "resize", {POOL_BENCH_BYTES + REFILL});
            removed = 0;
            state.ResumeTiming();
        }
        pool_bench_call(target, method, {0});
        removed++;
    }
    pool_bench_bandwidth(state);
}

void BM_PoolByteArray_subarray(benchmark::State& state) {
    pool_bench_setup();
    Variant source = pool_bench_bytes();
    const StringName method = "subarray";
    for (auto _ : state) {
        Variant copy = pool_bench_call(source, method, {0, -1});
        benchmark::DoNotOptimize(copy);
    }
    pool_bench_bandwidth(state);
}

std::vector<Vector3> pool_bench_points() {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-100, 100);
    std::vector<Vector3> points(POOL_BENCH_POINTS);
    for (Vector3& p : points) p = Vector3(d(rng), d(rng), d(rng));
    return points;
}

Transform pool_bench_transform() {
    return Transform(Basis(Vector3(1, 2, 3).normalized(), 0.7f, Vector3(1, 2, 0.5f)), Vector3(4, -2, 9));
}

void BM_call_Transform_xform_PoolVector3Array(benchmark::State& state) {
    pool_bench_setup();
    const std::vector<Vector3> points = pool_bench_points();
    PoolVector<Vector3> pool;
    pool.resize(POOL_BENCH_POINTS);
    memcpy(static_cast<void*>(pool.write().ptr()), points.data(), points.size() * sizeof(Vector3));
    const Variant arg = pool;
    Variant t = pool_bench_transform();
    const StringName method = "xform";
    for (auto _ : state) {
        Variant mapped = pool_bench_call(t, method, {arg});
        benchmark::DoNotOptimize(mapped);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * POOL_BENCH_POINTS);
}

void BM_plain_loop_xform_std_vector(benchmark::State& state) {
    pool_bench_setup();
    const std::vector<Vector3> points = pool_bench_points();
    const Transform t = pool_bench_transform();
    for (auto _ : state) {
        std::vector<Vector3> mapped(points.size());
        for (size_t i = 0; i < points.size(); i++) mapped[i] = t.xform(points[i]);
        benchmark::DoNotOptimize(mapped.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * POOL_BENCH_POINTS);
}

} // namespace

BENCHMARK(BM_memcpy_64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoolByteArray_append_array)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoolByteArray_insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoolByteArray_remove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoolByteArray_subarray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_call_Transform_xform_PoolVector3Array)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_loop_xform_std_vector)->Unit(benchmark::kMillisecond);
