// Encoding and decoding a 64 MiB pool array, beside a plain memcpy of the
// same bytes: the encoder writes straight into the caller's buffer and the
// decoder sizes the array once, so both should run near copy speed.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/io/marshalls.h"
#include "core/pool_vector.h"

namespace {

constexpr int PAYLOAD_BYTES = 64 << 20;

void ensure_marshalls_setup() {
    static bool done = [] {
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        return true;
    }();
    (void)done;
}

template <class T> Variant make_pool() {
    ensure_marshalls_setup();
    PoolVector<T> pool;
    int count = PAYLOAD_BYTES / int(sizeof(T));
    pool.resize(count);
    typename PoolVector<T>::Write w = pool.write();
    for (int i = 0; i < count; i++) w[i] = T(i & 0x7F);
    return pool;
}

std::vector<uint8_t> encoded(const Variant& p_value) {
    int len = 0;
    encode_variant(p_value, nullptr, len);
    std::vector<uint8_t> out(static_cast<size_t>(len), 0);
    encode_variant(p_value, out.data(), len);
    return out;
}

void BM_Marshalls_memcpy(benchmark::State& state) {
    std::vector<uint8_t> src(PAYLOAD_BYTES, 7), dst(PAYLOAD_BYTES);
    for (auto _ : state) {
        memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PAYLOAD_BYTES);
}

template <class T> void BM_Marshalls_encode(benchmark::State& state) {
    const Variant value = make_pool<T>();
    std::vector<uint8_t> out(size_t(PAYLOAD_BYTES) + 8);
    for (auto _ : state) {
        int len = 0;
        encode_variant(value, nullptr, len);
        encode_variant(value, out.data(), len);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PAYLOAD_BYTES);
}

template <class T> void BM_Marshalls_decode(benchmark::State& state) {
    const std::vector<uint8_t> bytes = encoded(make_pool<T>());
    for (auto _ : state) {
        Variant value;
        decode_variant(value, bytes.data(), int(bytes.size()));
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PAYLOAD_BYTES);
}

BENCHMARK(BM_Marshalls_memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Marshalls_encode, uint8_t)
    ->Name("BM_Marshalls_encode/PoolByteArray")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Marshalls_decode, uint8_t)
    ->Name("BM_Marshalls_decode/PoolByteArray")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Marshalls_encode, float)
    ->Name("BM_Marshalls_encode/PoolRealArray")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Marshalls_decode, float)
    ->Name("BM_Marshalls_decode/PoolRealArray")
    ->Unit(benchmark::kMillisecond);

} // namespace
