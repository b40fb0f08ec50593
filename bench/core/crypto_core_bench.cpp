// The crypto core's digests against the same mbedTLS calls made directly:
// the adapter must add nothing measurable.

#include <benchmark/benchmark.h>

#include <mbedtls/md5.h>
#include <mbedtls/sha256.h>

#include <vector>

#include "core/crypto/crypto_core.h"

namespace {

std::vector<uint8_t> payload(size_t p_size) {
    std::vector<uint8_t> data(p_size);
    for (size_t i = 0; i < p_size; i++) data[i] = uint8_t(i * 131 + (i >> 9));
    return data;
}

void BM_CryptoCore_md5(benchmark::State& state) {
    std::vector<uint8_t> data = payload(size_t(state.range(0)));
    unsigned char out[16];
    for (auto _ : state) {
        CryptoCore::md5(data.data(), int(data.size()), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_mbedtls_md5(benchmark::State& state) {
    std::vector<uint8_t> data = payload(size_t(state.range(0)));
    unsigned char out[16];
    for (auto _ : state) {
        mbedtls_md5_ret(data.data(), data.size(), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_CryptoCore_sha256(benchmark::State& state) {
    std::vector<uint8_t> data = payload(size_t(state.range(0)));
    unsigned char out[32];
    for (auto _ : state) {
        CryptoCore::sha256(data.data(), int(data.size()), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_mbedtls_sha256(benchmark::State& state) {
    std::vector<uint8_t> data = payload(size_t(state.range(0)));
    unsigned char out[32];
    for (auto _ : state) {
        mbedtls_sha256_ret(data.data(), data.size(), out, 0);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_CryptoCore_md5)->Arg(1 << 20);
BENCHMARK(BM_mbedtls_md5)->Arg(1 << 20);
BENCHMARK(BM_CryptoCore_sha256)->Arg(1 << 20);
BENCHMARK(BM_mbedtls_sha256)->Arg(1 << 20);
