// Expanding a 512x384 indexed screen to RGBA, beside memcpy of the same
// number of output bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/vk/palette.h"

namespace {

constexpr size_t kPixels = 512 * 384;

void BM_IndexedRGBA(benchmark::State& state) {
    std::vector<uint8_t> idx(kPixels), rgba(kPixels * 4), raw(2048);
    for (size_t i = 0; i < kPixels; ++i) idx[i] = static_cast<uint8_t>(i * 31);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i);
    const vk::PaletteTable table = vk::PaletteRGBA(raw, 256);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vk::IndexedRGBA(idx, table, rgba));
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetBytesProcessed(state.iterations() * kPixels * 4);
}
BENCHMARK(BM_IndexedRGBA);

void BM_MemcpyRGBA(benchmark::State& state) {
    std::vector<uint8_t> src(kPixels * 4, 1), dst(kPixels * 4);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), dst.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPixels * 4);
}
BENCHMARK(BM_MemcpyRGBA);

void BM_PaletteRGBA(benchmark::State& state) {
    std::vector<uint8_t> raw(2048, 9);
    for (auto _ : state) benchmark::DoNotOptimize(vk::PaletteRGBA(raw, 256));
}
BENCHMARK(BM_PaletteRGBA);

} // namespace
